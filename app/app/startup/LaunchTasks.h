#pragma once

#include "shared/storage/UserDefaults.h"
#include "shared/logging/UnifiedLogger.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

class LaunchAnalytics;
class LocalNotificationsProviding;
class MalwareScanning;
class UserManaging;

// The work the application does whenever the main window's content comes on
// screen (permission, the guest reminders once, the start-up chain) and when
// it becomes active again. Main thread; the chain's steps run one after
// another in one task.
class LaunchTasks : public QObject {
    Q_OBJECT

public:
    static inline const QString didTrackFirstLaunchKey = QStringLiteral("didTrackFirstLaunch");
    static inline const QString didScheduleGuestNotificationsKey = QStringLiteral("didScheduleGuestNotifications");

    LaunchTasks(std::shared_ptr<UserManaging> userManager, std::shared_ptr<LaunchAnalytics> analytics,
                std::shared_ptr<MalwareScanning> malwareScanner, LocalNotificationsProviding* notifications,
                UserDefaults userDefaults = UserDefaults::standard(), QObject* parent = nullptr);
    ~LaunchTasks() override;

    // Runs the reminders step now and starts the chain; returns at once.
    Q_INVOKABLE void onAppear();
    Q_INVOKABLE void onDidBecomeActive();
    // The terms were accepted on the legal-terms page.
    Q_INVOKABLE void onTermsAccepted();

    void scheduleGuestNotificationsIfNeeded();
    QCoro::Task<void> runLaunchTasks();

signals:
    // The chain of one appearance has ended, however it ended (tests wait on it).
    void launchTasksFinished();

private:
    QString currentLaunchKind() const;

    std::shared_ptr<UserManaging> m_userManager;
    std::shared_ptr<LaunchAnalytics> m_analytics;
    std::shared_ptr<MalwareScanning> m_malwareScanner;
    LocalNotificationsProviding* m_notifications;
    UserDefaults m_userDefaults;
    UnifiedLogger m_logger;
};
