#pragma once

#include "shared/async/Subscription.h"
#include "shared/logging/UnifiedLogger.h"
#include "notifications/LocalNotificationsProviding.h"
#include "notifications/UserNotificationCenter.h"

#include <QObject>

#include <chrono>
#include <memory>

class CPUOptimizingService;
class ElasticAnalyticsManager;

// The application's notices: permission, the reminder series of a new user,
// a notice whenever the machine runs hot, and turning a pressed notice button
// into the in-app notification the dashboard answers. Main thread.
class LocalNotificationsManager final : public QObject,
                                        public LocalNotificationsProviding,
                                        public UserNotificationCenterDelegate {
    Q_OBJECT

public:
    // `inAppDelay`: how long after a pressed button the in-app notification
    // follows (one second; tests shorten it).
    LocalNotificationsManager(std::shared_ptr<UserNotificationCenter> center,
                              ElasticAnalyticsManager* analyticsManager,
                              std::shared_ptr<CPUOptimizingService> cpuOptimizingService,
                              std::chrono::milliseconds inAppDelay = std::chrono::seconds(1),
                              QObject* parent = nullptr);
    ~LocalNotificationsManager() override;

    void requestAuthorization(std::function<void(bool granted)> completion) override;
    void scheduleGuestNotifications() override;
    void schedule(NotificationId id, const QString& title, const QString& body, const QString& actionId,
                  const QString& actionTitle, double afterSeconds) override;
    void removeAllNotifications() override;
    void handleAction(NotificationAction action) override;

    int willPresent(const NotificationRequest& request) override;
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override;

private:
    void registerCategory(const NotificationCategory& category);
    void scheduleCpuHotNotice();

    std::shared_ptr<UserNotificationCenter> m_center;
    ElasticAnalyticsManager* m_analyticsManager;
    std::shared_ptr<CPUOptimizingService> m_cpuOptimizingService;
    std::chrono::milliseconds m_inAppDelay;
    Subscriptions m_cancellables;
    UnifiedLogger m_logger;
};
