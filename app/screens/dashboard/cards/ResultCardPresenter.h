#pragma once

#include "CardPresentation.h"
#include "DashboardCardStyle.h"
#include "SubstepRowListModel.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace dashboardcards {

// One result card as QML draws it: the flip card's inputs (state, style,
// back, button), the front's status and statistic, the back's heading, rows
// and statistic. The object stays for the life of the row of cards; its
// values change in place whenever the shared dashboard state does, so the
// card's own view state (turned, hovered) lives on.
class ResultCardPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cards are made by ResultCardsPresenter")

    // "cleanup", "performance" or "security".
    Q_PROPERTY(QString area READ area CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The card state's case name ("scanCompleted").
    Q_PROPERTY(QString cardState READ cardState NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(double contentOpacity READ contentOpacity NOTIFY changed)
    Q_PROPERTY(bool isInteractive READ isInteractive NOTIFY changed)
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY changed)
    Q_PROPERTY(bool hideActionButton READ hideActionButton NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(QUrl backgroundSource READ backgroundSource NOTIFY changed)
    Q_PROPERTY(QUrl hoverSource READ hoverSource NOTIFY changed)
    // The card's step progress in 0…1 and in whole percent.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(int progressPercent READ progressPercent NOTIFY changed)

    // The front: nothing is drawn on it without a front.
    Q_PROPERTY(bool hasFront READ hasFront NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // A DSColor.Text role.
    Q_PROPERTY(int statusColorRole READ statusColorRole NOTIFY changed)
    Q_PROPERTY(QUrl statusIconSource READ statusIconSource NOTIFY changed)
    // The statistic: number and unit (split at the first space), shown only when not blank.
    Q_PROPERTY(bool showsStatValue READ showsStatValue NOTIFY changed)
    Q_PROPERTY(QString statNumber READ statNumber NOTIFY changed)
    Q_PROPERTY(QString statUnit READ statUnit NOTIFY changed)
    Q_PROPERTY(QString statDescription READ statDescription NOTIFY changed)
    Q_PROPERTY(bool hasHighlightedWord READ hasHighlightedWord NOTIFY changed)
    Q_PROPERTY(QString highlightedWord READ highlightedWord NOTIFY changed)
    Q_PROPERTY(int highlightedColorRole READ highlightedColorRole NOTIFY changed)

    // The back.
    Q_PROPERTY(QString backTitle READ backTitle NOTIFY changed)
    Q_PROPERTY(dashboardcards::SubstepRowListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool hasBackStat READ hasBackStat NOTIFY changed)
    Q_PROPERTY(bool showsBackStatValue READ showsBackStatValue NOTIFY changed)
    Q_PROPERTY(QString backStatNumber READ backStatNumber NOTIFY changed)
    Q_PROPERTY(QString backStatUnit READ backStatUnit NOTIFY changed)
    Q_PROPERTY(QString backStatDescription READ backStatDescription NOTIFY changed)

public:
    explicit ResultCardPresenter(DashboardMainStep area, QObject* parent = nullptr);

    const CardPresentation& presentation() const { return m_presentation; }
    void setPresentation(CardPresentation presentation);

    QString area() const;
    QString title() const { return m_presentation.title; }
    QString cardState() const;
    QColor borderColor() const { return style(m_presentation.state).borderColor; }
    QColor backgroundColor() const { return style(m_presentation.state).backgroundColor; }
    double contentOpacity() const { return style(m_presentation.state).contentOpacity; }
    bool isInteractive() const { return style(m_presentation.state).isInteractive; }
    bool hasBack() const { return m_presentation.hasBack; }
    bool hideActionButton() const { return m_presentation.hideActionButton; }
    QString buttonTitle() const { return m_presentation.buttonTitle; }
    QUrl backgroundSource() const;
    QUrl hoverSource() const;
    double progress() const { return m_presentation.progress; }
    int progressPercent() const;

    bool hasFront() const { return m_presentation.front.has_value(); }
    QString statusText() const { return frontValue().statusText; }
    int statusColorRole() const { return int(frontValue().statusColor); }
    QUrl statusIconSource() const;
    bool showsStatValue() const { return showsValueLine(frontValue().statValue); }
    QString statNumber() const { return splitValueAndUnit(frontValue().statValue.value_or(QString())).number; }
    QString statUnit() const { return splitValueAndUnit(frontValue().statValue.value_or(QString())).unit; }
    QString statDescription() const { return frontValue().description; }
    bool hasHighlightedWord() const { return frontValue().highlightedWord.has_value(); }
    QString highlightedWord() const { return frontValue().highlightedWord.value_or(QString()); }
    int highlightedColorRole() const { return int(frontValue().highlightedColor.value_or(DSColor::Text::Text90)); }

    QString backTitle() const { return m_presentation.backTitle; }
    SubstepRowListModel* rows() const { return m_rows; }
    bool hasBackStat() const { return m_presentation.backStat.has_value(); }
    bool showsBackStatValue() const { return m_presentation.backStat && showsValueLine(m_presentation.backStat->value); }
    QString backStatNumber() const;
    QString backStatUnit() const;
    QString backStatDescription() const
    {
        return m_presentation.backStat ? m_presentation.backStat->description : QString();
    }

    // The action button was pressed, or the card was turned to its back.
    Q_INVOKABLE void flip();

signals:
    void changed();
    // The card's onFlip, handled by the row of cards.
    void flipped();

private:
    const CardFront& frontValue() const;

    CardPresentation m_presentation;
    SubstepRowListModel* m_rows;
};

} // namespace dashboardcards
