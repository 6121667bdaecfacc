#pragma once

#include "notifications/NotificationId.h"

#include <QString>

#include <vector>

// One notice of the series a new user gets, and the high-temperature notice.
struct GuestReminder {
    NotificationId id;
    QString title;
    QString body;
    QString actionId;
    QString actionTitle;
    double delaySeconds;

    // The six reminders in the order they are scheduled.
    static const std::vector<GuestReminder>& guestSeries();
    static const GuestReminder& cpuHot();
};
