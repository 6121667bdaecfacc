#pragma once

#include "notifications/NotificationAction.h"
#include "notifications/NotificationId.h"

#include <QString>

#include <functional>

// What the application asks of its local notices.
class LocalNotificationsProviding {
public:
    virtual ~LocalNotificationsProviding() = default;

    // `completion(granted)` runs on the main thread.
    virtual void requestAuthorization(std::function<void(bool granted)> completion) = 0;
    virtual void scheduleGuestNotifications() = 0;
    virtual void schedule(NotificationId id, const QString& title, const QString& body, const QString& actionId,
                          const QString& actionTitle, double afterSeconds) = 0;
    virtual void removeAllNotifications() = 0;
    virtual void handleAction(NotificationAction action) = 0;
};
