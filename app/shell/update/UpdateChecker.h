#pragma once

#include "shared/configuration/AppConfiguration.h"
#include "shared/logging/UnifiedLogger.h"
#include "shell/update/AppcastItem.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// "Check for Updates…": reads the update feed over https, compares the
// newest release with this version, and tells the user; the download page
// opens in the browser only when the user asks. Nothing downloaded is run.
class UpdateChecker : public QObject {
    Q_OBJECT
    // False while a check runs or when no usable feed is configured.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    // What the last check found, for the dialog.
    Q_PROPERTY(QString resultText READ resultText NOTIFY checkFinished)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY checkFinished)

public:
    explicit UpdateChecker(const AppConfiguration& configuration, QObject* parent = nullptr);

    bool canCheckForUpdates() const { return m_feedUsable && !m_checking; }
    QString resultText() const { return m_resultText; }
    bool updateAvailable() const { return m_available.has_value(); }

    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openDownloadPage() const;

signals:
    void canCheckForUpdatesChanged();
    void checkFinished();

private:
    void finish(QString text, std::optional<AppcastItem> available);

    QString m_feed;
    QString m_currentVersion;
    bool m_feedUsable = false;
    bool m_checking = false;
    QString m_resultText;
    std::optional<AppcastItem> m_available;
    QNetworkAccessManager m_network;
    UnifiedLogger m_logger;
};
