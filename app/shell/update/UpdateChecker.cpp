/*
 * Checks a configured update feed over the network and turns the result into a one-off message for
 * the view. The constructor decides once whether the feed address is usable. checkForUpdates marks
 * a check in progress and fetches the feed. When the reply arrives, every outcome goes through
 * finish, which stores the text and any newer release, clears the in-progress flag and presents
 * the result. dismissResult hides the result, and openDownloadPage opens the stored https page.
 */
#include "shell/update/UpdateChecker.h"

#include "shared/network/ServiceAddress.h"
#include "shell/update/UpdaterDelegate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkReply>

namespace {
constexpr int checkTimeoutMs = 20'000;
// At most 4 MiB of the reply is read. Because a premature end of the XML is tolerated, a cut-off
// feed still gives the items parsed before the cut.
constexpr qint64 maximumFeedBytes = 4 * 1024 * 1024;
} // namespace

UpdateChecker::UpdateChecker(const AppConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , m_feed(configuration.text(configurationkey::updateFeedUrl))
    , m_currentVersion(configuration.text(configurationkey::shortVersion))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("UpdateChecker")))
{
    // An empty feed address turns checks off without logging; an address with a problem logs the
    // reason.
    if (m_feed.isEmpty())
        return;
    if (const auto problem = serviceaddress::problemWith(m_feed)) {
        m_logger.error(QStringLiteral("The update feed address %1 %2; update checks are off")
                           .arg(configurationkey::updateFeedUrl, *problem));
        return;
    }
    m_feedUsable = true;
}

void UpdateChecker::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    // The in-progress flag is announced so the view re-reads canCheckForUpdates while the reply is
    // pending.
    m_checking = true;
    emit canCheckForUpdatesChanged();
    QNetworkRequest request(QUrl(UpdaterDelegate::feedURL(m_feed, UpdaterDelegate::systemUptimeSeconds())));
    request.setTransferTimeout(checkTimeoutMs);
    // Redirects are followed only when they do not go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater rather than delete, because the reply is still inside its finished emission.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            m_logger.error(QStringLiteral("Update check failed: %1").arg(reply->errorString()));
            finish(QCoreApplication::translate("UpdateChecker", "The update server could not be reached."),
                   std::nullopt);
            return;
        }
        const auto newest = AppcastItem::newestIn(reply->read(maximumFeedBytes));
        // Only a strictly newer version counts. An equal or older feed version, or a feed with no
        // usable item, reports up to date.
        if (newest && AppcastItem::compareVersions(newest->version, m_currentVersion) > 0) {
            finish(QCoreApplication::translate("UpdateChecker", "Vuruvizid %1 is available. You have %2.")
                       .arg(newest->version, m_currentVersion),
                   newest);
            return;
        }
        finish(QCoreApplication::translate("UpdateChecker", "You’re up to date."), std::nullopt);
    });
}

void UpdateChecker::finish(QString text, std::optional<AppcastItem> available)
{
    m_resultText = std::move(text);
    m_available = std::move(available);
    m_checking = false;
    emit canCheckForUpdatesChanged();
    emit checkFinished();
    // A repeated check while the result is already shown replaces its text without announcing
    // presentation again.
    if (!m_isResultPresented) {
        m_isResultPresented = true;
        emit isResultPresentedChanged();
    }
}

QString UpdateChecker::resultPrimaryTitle() const
{
    return updateAvailable() ? QCoreApplication::translate("Vuruvizid", "Open Download Page")
                             : QCoreApplication::translate("Vuruvizid", "OK");
}

QString UpdateChecker::resultSecondaryTitle() const
{
    return updateAvailable() ? QCoreApplication::translate("Vuruvizid", "Later") : QString();
}

void UpdateChecker::dismissResult()
{
    if (!m_isResultPresented)
        return;
    m_isResultPresented = false;
    emit isResultPresentedChanged();
}

void UpdateChecker::openDownloadPage() const
{
    // The https scheme is checked again here before the page is handed to the desktop.
    if (m_available && m_available->downloadPage.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(m_available->downloadPage);
}
