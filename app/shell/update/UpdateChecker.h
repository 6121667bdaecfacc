#pragma once

#include "shared/configuration/AppConfiguration.h"
#include "shared/logging/UnifiedLogger.h"
#include "shell/update/AppcastItem.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// "Check for Updates…": reads the update feed over https, compares the
// newest release with this version, and tells the user; the download page
// opens in the browser only when the user asks. Nothing downloaded is run.
class UpdateChecker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the update check")
    // False while a check runs or when no usable feed is configured.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    // What the last check found, for the dialog.
    Q_PROPERTY(QString resultText READ resultText NOTIFY checkFinished)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY checkFinished)
    // The answer's buttons: "Open Download Page" and "Later" when a newer
    // release exists, else "OK" alone (an empty second title).
    Q_PROPERTY(QString resultPrimaryTitle READ resultPrimaryTitle NOTIFY checkFinished)
    Q_PROPERTY(QString resultSecondaryTitle READ resultSecondaryTitle NOTIFY checkFinished)
    // Whether the answer of the last check waits on screen for the user.
    Q_PROPERTY(bool isResultPresented READ isResultPresented NOTIFY isResultPresentedChanged)

public:
    explicit UpdateChecker(const AppConfiguration& configuration, QObject* parent = nullptr);

    bool canCheckForUpdates() const { return m_feedUsable && !m_checking; }
    QString resultText() const { return m_resultText; }
    bool updateAvailable() const { return m_available.has_value(); }
    bool isResultPresented() const { return m_isResultPresented; }
    QString resultPrimaryTitle() const;
    QString resultSecondaryTitle() const;

    Q_INVOKABLE void checkForUpdates();
    // Opens the newer release's page; nothing when there is none.
    Q_INVOKABLE void openDownloadPage() const;
    // The answer's alert was closed.
    Q_INVOKABLE void dismissResult();

signals:
    void canCheckForUpdatesChanged();
    void checkFinished();
    void isResultPresentedChanged();

private:
    void finish(QString text, std::optional<AppcastItem> available);

    QString m_feed;
    QString m_currentVersion;
    bool m_feedUsable = false;
    bool m_checking = false;
    bool m_isResultPresented = false;
    QString m_resultText;
    std::optional<AppcastItem> m_available;
    QNetworkAccessManager m_network;
    UnifiedLogger m_logger;
};
