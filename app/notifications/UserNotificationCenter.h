#pragma once

#include "notifications/NotificationCategory.h"
#include "notifications/NotificationRequest.h"
#include "notifications/NotificationResponse.h"

#include <functional>
#include <optional>
#include <vector>

// Receives what happens to the centre's notices (main thread).
class UserNotificationCenterDelegate {
public:
    enum PresentationOption { banner = 1, list = 2, sound = 4 };

    virtual ~UserNotificationCenterDelegate() = default;
    // Which ways a notice shows while the application is in front.
    virtual int willPresent(const NotificationRequest& request) = 0;
    // `completion` must be called once the answer was taken.
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

// The application's notification centre: permission, categories of buttons,
// delayed notices, and the delegate that hears the user's answers. The
// application uses the freedesktop one; tests hand in a fake.
class UserNotificationCenter {
public:
    using ErrorText = std::optional<QString>;

    virtual ~UserNotificationCenter() = default;

    // `completion(granted, error)` runs later, on any thread.
    virtual void requestAuthorization(std::function<void(bool granted, ErrorText error)> completion) = 0;
    // Read and written on the main thread only, so a read-modify-write of the
    // set by one caller never loses another's category.
    virtual std::vector<NotificationCategory> notificationCategories() const = 0;
    virtual void setNotificationCategories(std::vector<NotificationCategory> categories) = 0;
    // A request with the identifier of a pending one replaces it.
    virtual void add(const NotificationRequest& request, std::function<void(ErrorText error)> completion) = 0;
    virtual void removeAllPendingNotificationRequests() = 0;
    virtual void removeAllDeliveredNotifications() = 0;
    virtual void setDelegate(UserNotificationCenterDelegate* delegate) = 0;
};
