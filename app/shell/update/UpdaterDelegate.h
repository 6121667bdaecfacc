#pragma once

#include "shared/configuration/AppConfiguration.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace configurationkey {
inline const QString updateFeedUrl = QStringLiteral("UPDATEFEEDURL");
} // namespace configurationkey

// Supplies the update feed's address: the configured one with a query item
// "cb" holding the system uptime in whole seconds, so no cache in between
// answers a check with an old feed.
class UpdaterDelegate {
public:
    // Nothing when the feed key is unset or empty.
    static std::optional<QString> feedURL(const AppConfiguration& configuration);
    // The address with "cb" appended after any query items it already has;
    // a text that does not parse as an address is returned unchanged.
    static QString feedURL(const QString& feed, std::int64_t uptimeSeconds);
    static std::int64_t systemUptimeSeconds();
};
