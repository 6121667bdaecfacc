#pragma once

#include "design/DSColor.h"
#include "design/DashboardComponentStatus.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What a details popover explains: a title that the screen builds around a
// highlight colour (as styled text), and a message. The screen builds one per
// finding; the popover asks for the title again at each layout, so a change of
// colour scheme recolours it.
class DetailsPopoverVM : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Details are built by the screens")

    // The status of the finding described; carried for the screens.
    Q_PROPERTY(DashboardComponentStatus::Value status READ status CONSTANT)
    // The explanatory text, already localised.
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    // Returns the title as Qt styled text (a subset of HTML), given the highlight colour.
    using TitleBuilder = std::function<QString(const QColor& highlight)>;
    using HighlightColor = std::function<QColor(DSColor::ColorScheme scheme)>;

    DetailsPopoverVM(DashboardComponentStatus::Value status, QString message, TitleBuilder titleBuilder,
                     HighlightColor highlightColor, QObject* parent = nullptr);

    DashboardComponentStatus::Value status() const { return m_status; }
    QString message() const { return m_message; }

    // The title built with the highlight colour of the given scheme.
    Q_INVOKABLE QString title(DSColor::ColorScheme scheme = DSColor::ColorScheme::Dark) const;

private:
    DashboardComponentStatus::Value m_status;
    QString m_message;
    TitleBuilder m_titleBuilder;
    HighlightColor m_highlightColor;
};
