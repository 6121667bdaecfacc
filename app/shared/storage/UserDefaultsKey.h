#pragma once

#include <QString>

// The settings keys that hold JSON-encoded values; each key's stored name is
// its case name.
enum class UserDefaultsKey {
    firstLaunchDate,
    installId,
    partnerTracking,
    accountData,
};

QString storedName(UserDefaultsKey key);
