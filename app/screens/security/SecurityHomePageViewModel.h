#pragma once

#include "screens/security/SecurityViewModel.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The Security home page as it stands: the summary state with its texts,
// circle and cards, always read afresh from the section's view model, and the
// page's controls. The section decides where the review links go.
class SecurityHomePageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Security section builds its pages")

    Q_PROPERTY(SecurityViewModel::ViewState viewState READ viewStateKind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString actionButtonTitle READ actionButtonTitle NOTIFY changed)
    // Empty when the definitions have never been updated.
    Q_PROPERTY(QString databaseUpdateText READ databaseUpdateText NOTIFY changed)
    Q_PROPERTY(QString circleImageName READ circleImageName NOTIFY changed)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY changed)
    Q_PROPERTY(bool showsRing READ showsRing NOTIFY changed)
    // The threats card: the count of `warning`, else 0.
    Q_PROPERTY(int threatsCount READ threatsCount NOTIFY changed)
    Q_PROPERTY(QString threatsIcon READ threatsIcon NOTIFY changed)
    // 0 the review link, 1 the last-scan line, 2 "New threats found...".
    Q_PROPERTY(int threatsSubtitle READ threatsSubtitle NOTIFY changed)
    Q_PROPERTY(QString lastScanText READ lastScanText NOTIFY changed)
    Q_PROPERTY(bool threatsCardOpens READ threatsCardOpens NOTIFY changed)
    // The quarantine card: entries in state quarantined.
    Q_PROPERTY(int quarantineCount READ quarantineCount NOTIFY changed)
    Q_PROPERTY(QString quarantineIcon READ quarantineIcon NOTIFY changed)
    Q_PROPERTY(bool quarantineLinkActive READ quarantineLinkActive NOTIFY changed)
    Q_PROPERTY(bool quarantineCardOpens READ quarantineCardOpens NOTIFY changed)
    // The cancel-scan confirmation is on screen.
    // The threats card's information text, in this platform's words.
    Q_PROPERTY(QString threatsTooltipText READ threatsTooltipText CONSTANT)
    Q_PROPERTY(bool showCancelScanConfirm READ showCancelScanConfirm NOTIFY changed)

public:
    SecurityHomePageViewModel(SecurityViewModel* securityViewModel, QObject* parent = nullptr);

    SecurityViewState viewState() const { return m_securityViewModel->viewState(); }
    SecurityViewModel::ViewState viewStateKind() const;
    std::optional<QString> errorMessage() const;
    // When the scan behind the results completed; with no results, the newest
    // quarantined entry's date; else none. Never the moment of drawing.
    std::optional<Date> lastScanDate() const;
    QString title() const;
    QString subtitle() const;
    QString actionButtonTitle() const;
    QString databaseUpdateText() const;
    QString circleImageName() const;
    QColor glowColor() const;
    bool showsRing() const;
    int threatsCount() const;
    QString threatsIcon() const;
    int threatsSubtitle() const;
    QString lastScanText() const;
    bool threatsCardOpens() const;
    int quarantineCount() const;
    QString quarantineIcon() const;
    bool quarantineLinkActive() const;
    bool quarantineCardOpens() const;
    bool showCancelScanConfirm() const { return m_showCancelScanConfirm; }
    static QString threatsTooltipText();

    // The main button: start (or restart) a scan, or ask to cancel the running one.
    Q_INVOKABLE void mainButtonClicked();
    Q_INVOKABLE void confirmCancelScan();
    Q_INVOKABLE void dismissCancelScan();
    Q_INVOKABLE void openThreats();
    Q_INVOKABLE void openQuarantine();
    Q_INVOKABLE void openDiagnostics();
    // "Copy Error Details": the subtitle on screen, as plain text.
    Q_INVOKABLE void copyErrorDetails() const;

    std::function<void()> onThreatsReviewTapped;
    std::function<void()> onQuarantineReviewTapped;
    std::function<void()> onDiagnosticsTapped;

signals:
    void changed();

private:
    SecurityViewModel* m_securityViewModel;
    bool m_showCancelScanConfirm = false;
};
