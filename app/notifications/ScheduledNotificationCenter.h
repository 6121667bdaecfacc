#pragma once

#include "platform/DesktopNotificationPresenter.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/Date.h"
#include "notifications/StoredSchedule.h"
#include "notifications/UserNotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

// The notification centre on the Linux desktop. Delayed notices are kept in a
// schedule file (so they outlive the process) and armed with timers while the
// application runs. Of the notices that fell due while it was closed, only
// the latest is shown, once, at the next start; the others are dropped with a
// log line. Main thread.
class ScheduledNotificationCenter final : public QObject, public UserNotificationCenter {
    Q_OBJECT

public:
    ScheduledNotificationCenter(std::shared_ptr<platform::DesktopNotificationPresenter> presenter,
                                QString scheduleFile, std::function<Date()> now = &Date::now,
                                QObject* parent = nullptr);
    ~ScheduledNotificationCenter() override;

    // $XDG_DATA_HOME/Redivodivi/scheduled_notifications.json
    static QString defaultScheduleFile();

    // Reads the schedule, shows the latest missed notice, arms the rest.
    void start();

    void requestAuthorization(std::function<void(bool granted, ErrorText error)> completion) override;
    std::vector<NotificationCategory> notificationCategories() const override { return m_categories; }
    void setNotificationCategories(std::vector<NotificationCategory> categories) override;
    void add(const NotificationRequest& request, std::function<void(ErrorText error)> completion) override;
    void removeAllPendingNotificationRequests() override;
    void removeAllDeliveredNotifications() override;
    void setDelegate(UserNotificationCenterDelegate* delegate) override { m_delegate = delegate; }

    using Entry = storedschedule::Entry;
    std::vector<Entry> pending() const;

private:
    void arm(const Entry& entry);
    void deliver(const QString& identifier);
    void show(const NotificationRequest& request);
    void save() const;
    void load();
    void onAction(std::uint32_t id, const QString& actionKey);
    void onDismissed(std::uint32_t id);

    std::shared_ptr<platform::DesktopNotificationPresenter> m_presenter;
    QString m_scheduleFile;
    std::function<Date()> m_now;
    std::vector<NotificationCategory> m_categories;
    std::map<QString, Entry> m_pending;
    std::map<QString, std::unique_ptr<QTimer>> m_timers;
    // The desktop's id of each shown notice → the request it showed.
    QHash<std::uint32_t, QString> m_delivered;
    UserNotificationCenterDelegate* m_delegate = nullptr;
    UnifiedLogger m_logger;
};
