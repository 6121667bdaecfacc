/*
 * Schedules the app's local notifications through a user notification centre and turns the user's
 * responses into in-app notifications for the dashboard. The constructor makes this manager the
 * centre's delegate, undone in the destructor, and, when a CPU service is given, schedules the
 * high-temperature notice on each non-nominal thermal state it reports. Every scheduled notice
 * first registers a category named by its action id, then adds the request. A response other than
 * a dismissal is parsed to an action and, after the configured delay, posted as a named in-app
 * notification.
 */
#include "notifications/LocalNotificationsManager.h"

#include "performance/CPUOptimizingService.h"
#include "notifications/GuestReminder.h"
#include "notifications/InAppNotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

LocalNotificationsManager::LocalNotificationsManager(std::shared_ptr<UserNotificationCenter> center,
                                                     ElasticAnalyticsManager* analyticsManager,
                                                     std::shared_ptr<CPUOptimizingService> cpuOptimizingService,
                                                     std::chrono::milliseconds inAppDelay, QObject* parent)
    : QObject(parent)
    , m_center(std::move(center))
    , m_analyticsManager(analyticsManager)
    , m_cpuOptimizingService(std::move(cpuOptimizingService))
    , m_inAppDelay(inAppDelay)
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("LocalNotificationsManager")))
{
    // Set first, so presentation queries and responses reach this manager; the destructor clears
    // it again.
    m_center->setDelegate(this);
    // Without a CPU service there is no temperature monitoring and no high-temperature notice.
    if (!m_cpuOptimizingService)
        return;
    // The temperature is checked once a second.
    m_cpuOptimizingService->startCPUTemperatureMonitoring(std::chrono::seconds(1));
    // The service publishes changes only; the first value is its current state.
    m_cancellables.push_back(m_cpuOptimizingService->cpuThermalState().subscribe(
        [this](const platform::ThermalState& state) {
            // Every non-nominal report adds another request with the cpuHot identifier, so
            // repeated hot readings schedule the notice repeatedly.
            if (state != platform::ThermalState::nominal)
                scheduleCpuHotNotice();
        }));
}

LocalNotificationsManager::~LocalNotificationsManager()
{
    // Subscriptions go first, so no thermal callback reaches a manager being destroyed, then the
    // delegate is cleared.
    m_cancellables.clear();
    m_center->setDelegate(nullptr);
}

void LocalNotificationsManager::requestAuthorization(std::function<void(bool granted)> completion)
{
    // The centre answers on any thread, where this manager cannot be looked
    // at: the answer works on copies only, so it needs nothing of the manager.
    const UnifiedLogger logger = m_logger;
    m_center->requestAuthorization([logger, completion](bool granted, UserNotificationCenter::ErrorText error) {
        if (error)
            logger.error(QStringLiteral("Notification authorization error: %1").arg(*error));
        // The answer may come from any thread; the completion runs on the main one.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [completion, granted] {
            // A null completion is allowed and simply skipped.
            if (completion)
                completion(granted);
        }, Qt::QueuedConnection);
    });
}

void LocalNotificationsManager::scheduleGuestNotifications()
{
    // Each reminder is scheduled in one pass with its own delay counted from this call, not from
    // the reminder before it.
    for (const GuestReminder& reminder : GuestReminder::guestSeries())
        schedule(reminder.id, reminder.title, reminder.body, reminder.actionId, reminder.actionTitle,
                 reminder.delaySeconds);
}

void LocalNotificationsManager::scheduleCpuHotNotice()
{
    const GuestReminder& notice = GuestReminder::cpuHot();
    schedule(notice.id, notice.title, notice.body, notice.actionId, notice.actionTitle, notice.delaySeconds);
}

void LocalNotificationsManager::registerCategory(const NotificationCategory& category)
{
    // Read, merge and write in one main-thread step, so categories registered
    // by notices scheduled together are never lost.
    std::vector<NotificationCategory> categories = m_center->notificationCategories();
    // A category with the same identifier is replaced rather than duplicated, so two notices
    // sharing an action id leave one category.
    std::erase_if(categories, [&](const NotificationCategory& existing) {
        return existing.identifier == category.identifier;
    });
    categories.push_back(category);
    m_center->setNotificationCategories(std::move(categories));
}

void LocalNotificationsManager::schedule(NotificationId id, const QString& title, const QString& body,
                                         const QString& actionId, const QString& actionTitle, double afterSeconds)
{
    // The category and its single action both take the action id, so tapping the button reports
    // that id back to didReceive.
    registerCategory({actionId, {{actionId, actionTitle, true}}});
    const NotificationRequest request{rawValue(id), title, body, actionId, afterSeconds};
    // The temperature notice fires one second after scheduling but reports no delay.
    const double reportedDelay = id == NotificationId::cpuHot ? 0.0 : afterSeconds;
    // Copies only, like the authorization's answer.
    const UnifiedLogger logger = m_logger;
    m_center->add(request, [logger, request, reportedDelay](UserNotificationCenter::ErrorText error) {
        if (error)
            logger.error(QStringLiteral("Failed to schedule notification: %1").arg(*error));
        else
            logger.info(QStringLiteral("Scheduled notification id=%1 in %2s")
                            .arg(request.identifier, QString::number(reportedDelay, 'f', 6)));
    });
}

void LocalNotificationsManager::removeAllNotifications()
{
    // Both queues are cleared, so nothing scheduled earlier fires later or stays shown.
    m_center->removeAllPendingNotificationRequests();
    m_center->removeAllDeliveredNotifications();
    m_logger.info(QStringLiteral("Removed all pending and delivered notifications"));
}

void LocalNotificationsManager::handleAction(NotificationAction action)
{
    m_logger.info(QStringLiteral("Handling action id=%1").arg(rawValue(action)));
    const QString name = inAppNotificationName(action);
    // An action with no in-app counterpart, an empty name, ends here once it has been logged.
    if (name.isEmpty())
        return;
    // A timer owned by the application object: the notification is posted
    // even if this manager is gone by then.
    QTimer::singleShot(m_inAppDelay, QCoreApplication::instance(),
                       [name] { InAppNotificationCenter::defaultCenter().post(name); });
}

// Notices arriving while the app is in front are still shown as a banner, in the list and with
// sound.
int LocalNotificationsManager::willPresent(const NotificationRequest&)
{
    return banner | list | sound;
}

void LocalNotificationsManager::didReceive(const NotificationResponse& response, std::function<void()> completion)
{
    // The guarded pointer lets the queued work see that the manager was destroyed before it ran.
    QPointer<LocalNotificationsManager> self(this);
    // The handling is queued to this object's thread, while the completion below is called at
    // once, before the response is handled.
    QMetaObject::invokeMethod(this, [self, response] {
        if (!self)
            return;
        // A dismissal is logged but triggers no action.
        if (response.actionIdentifier == NotificationResponse::dismissActionIdentifier) {
            self->m_logger.info(QStringLiteral("Tracked notification dismissed id=%1").arg(response.requestIdentifier));
            return;
        }
        self->m_logger.info(QStringLiteral("Tracked notification action id=%1 action=%2")
                                .arg(response.requestIdentifier, response.actionIdentifier));
        // The tapped button's identifier is parsed into an action; handleAction then posts its
        // in-app notification after the configured delay.
        self->handleAction(parseNotificationAction(response.actionIdentifier));
    }, Qt::QueuedConnection);
    // The centre's completion is called straight away, whether or not the queued handling later
    // runs.
    if (completion)
        completion();
}
