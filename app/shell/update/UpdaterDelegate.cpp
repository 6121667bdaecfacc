/*
 * Builds the update feed's address from the configuration: the first overload reads the feed key
 * and passes the text with the current boot-time uptime to the second, which appends the uptime as
 * a "cb" query item.
 */
#include "shell/update/UpdaterDelegate.h"

#include <QUrl>
#include <QUrlQuery>

#include <ctime>

std::optional<QString> UpdaterDelegate::feedURL(const AppConfiguration& configuration)
{
    const auto feed = configuration.value(configurationkey::updateFeedUrl);
    if (!feed || feed->isEmpty())
        return std::nullopt;
    return feedURL(*feed, systemUptimeSeconds());
}

QString UpdaterDelegate::feedURL(const QString& feed, std::int64_t uptimeSeconds)
{
    QUrl url(feed, QUrl::StrictMode);
    if (!url.isValid())
        return feed;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("cb"), QString::number(uptimeSeconds));
    url.setQuery(query);
    const QString composed = url.toString(QUrl::FullyEncoded);
    return composed.isEmpty() ? feed : composed;
}

std::int64_t UpdaterDelegate::systemUptimeSeconds()
{
    timespec now{};
    // CLOCK_BOOTTIME counts from boot and includes time spent suspended.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::int64_t(now.tv_sec);
}
