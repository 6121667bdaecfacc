#pragma once

#include <QString>

// Request identifiers of the application's notices.
enum class NotificationId {
    guestDay1Setup,
    guestDay3Junk,
    guestDay7Speed,
    guestDay14Clutter,
    guestDay21Health,
    guestDay30Health,
    cpuHot,
};

QString rawValue(NotificationId id);
