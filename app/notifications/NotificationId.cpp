/*
 * Gives the fixed identifier text of each NotificationId; each of the seven values has its own
 * text.
 */
#include "notifications/NotificationId.h"

QString rawValue(NotificationId id)
{
    switch (id) {
    case NotificationId::guestDay1Setup:
        return QStringLiteral("guest_day1_setup");
    case NotificationId::guestDay3Junk:
        return QStringLiteral("guest_day3_junk");
    case NotificationId::guestDay7Speed:
        return QStringLiteral("guest_day7_speed");
    case NotificationId::guestDay14Clutter:
        return QStringLiteral("guest_day14_clutter");
    case NotificationId::guestDay21Health:
        return QStringLiteral("guest_day21_health");
    case NotificationId::guestDay30Health:
        return QStringLiteral("guest_day30_monthly");
    case NotificationId::cpuHot:
        return QStringLiteral("cpu_hot");
    }
    // Reached only by a value outside the seven enumerators, which yields an empty identifier.
    return {};
}
