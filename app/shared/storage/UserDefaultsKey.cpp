/*
 * Maps each UserDefaultsKey to the name it is stored under; the switch covers all four cases, and
 * a value outside them gives an empty name.
 */
#include "shared/storage/UserDefaultsKey.h"

QString storedName(UserDefaultsKey key)
{
    switch (key) {
    case UserDefaultsKey::firstLaunchDate:
        return QStringLiteral("firstLaunchDate");
    case UserDefaultsKey::installId:
        return QStringLiteral("installId");
    case UserDefaultsKey::partnerTracking:
        return QStringLiteral("partnerTracking");
    case UserDefaultsKey::accountData:
        return QStringLiteral("accountData");
    }
    return QString();
}
