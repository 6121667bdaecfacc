/*
 * Fakes for the start-up chain: user account, launch analytics, malware scanner and both
 * notification services. The account, analytics, scanner and local-notification fakes share one
 * CallLog by reference and append a name on each call that matters. A test can therefore assert
 * the exact order of start-up steps across all of them. Public fields let a test choose answers
 * and failures beforehand and inspect what was sent afterwards. The notification centre fake keeps
 * state instead of logging and runs every completion synchronously.
 */
#pragma once

#include "security/area/MalwareScanning.h"
#include "account/UserManaging.h"
#include "notifications/LocalNotificationsProviding.h"
#include "notifications/UserNotificationCenter.h"
#include "app/startup/LaunchAnalytics.h"

#include <QStringList>

#include <stdexcept>

// Records every call of the start-up chain, in order, into one shared list.
struct CallLog {
    // Each fake keeps a reference to this log, so it must outlive them.
    QStringList calls;
};

class FakeUserManager final : public UserManaging {
public:
    explicit FakeUserManager(CallLog& log)
        : m_log(log)
    {
    }
    bool authenticated = false;
    bool accountData = false;
    bool refreshFails = false;
    std::optional<TrackingResponse> record;

    bool isAuthenticated() const override { return authenticated; }
    bool hasAccountData() const override { return accountData; }
    std::optional<TrackingResponse> trackingResponse() const override { return record; }
    QCoro::Task<void> loadPartnerTracking() override
    {
        m_log.calls << QStringLiteral("loadPartnerTracking");
        co_return;
    }
    QCoro::Task<bool> fetchAccountData() override
    {
        m_log.calls << QStringLiteral("fetchAccountData");
        // The call is logged before the failure, so a failed refresh still shows in the order.
        if (refreshFails)
            throw std::runtime_error("offline");
        co_return true;
    }
    QCoro::Task<void> signOut() override
    {
        m_log.calls << QStringLiteral("signOut");
        // Always fails after logging; the co_return below makes the body a coroutine, so the error
        // is delivered when the task is awaited rather than thrown out of the call.
        throw std::runtime_error("nothing to end");
        co_return;
    }
    QCoro::Task<void> sendInstallComplete(TrackingResponse) override
    {
        m_log.calls << QStringLiteral("sendInstallComplete");
        co_return;
    }

private:
    CallLog& m_log;
};

class FakeLaunchAnalytics final : public LaunchAnalytics {
public:
    explicit FakeLaunchAnalytics(CallLog& log)
        : m_log(log)
    {
    }
    bool firstRun = true;
    bool updateFirstRun = false;
    bool reinstall = false;
    std::vector<nlohmann::json> sent;
    std::vector<QStringList> errors;

    bool isFirstRun() const override { return firstRun; }
    bool isUpdateFirstRun() const override { return updateFirstRun; }
    bool isReinstall() const override { return reinstall; }
    void trackLaunch() override { m_log.calls << QStringLiteral("trackLaunch"); }
    void trackError(const QString& type, const std::optional<QString>& code, const std::optional<QString>& message,
                    const std::optional<QString>& feature) override
    {
        m_log.calls << QStringLiteral("trackError");
        // Each entry is {type, code, message, feature}; an absent code, message or feature is
        // stored as an empty string, so an absent value and an empty one look alike.
        errors.push_back({type, code.value_or(QString()), message.value_or(QString()), feature.value_or(QString())});
    }
    void trackDailyActivity(bool isAnonymous, const std::optional<QString>&) override
    {
        m_log.calls << (isAnonymous ? QStringLiteral("trackDailyActivity(anonymous)")
                                    : QStringLiteral("trackDailyActivity(signed in)"));
    }
    void send(const nlohmann::json& eventInfo) override
    {
        // Logs "send " followed by the event's Type field, or nothing after it when the field is
        // missing.
        m_log.calls << QStringLiteral("send ") + QString::fromStdString(eventInfo.value("Type", std::string()));
        sent.push_back(eventInfo);
    }

private:
    CallLog& m_log;
};

// A malware scanner that only records the calls the start-up makes.
class CallLoggingMalwareScanner final : public MalwareScanning {
public:
    explicit CallLoggingMalwareScanner(CallLog& log)
        : m_log(log)
    {
    }
    // When set, runs inside initialize after the call is logged; a throw from it fails the
    // initialize task.
    std::function<void()> failure;

    // Always false, whatever initialize did.
    bool isInitialized() const override { return false; }
    QCoro::Task<void> initialize() override
    {
        m_log.calls << QStringLiteral("initialize");
        if (failure)
            failure();
        co_return;
    }
    // Scan, clean and quarantine calls do no work: they return empty results or echo their input.
    QCoro::Task<MalwareScanResults> scan(QStringList) override { co_return MalwareScanResults{}; }
    void cancelScan() override {}
    QCoro::Task<MalwareScanResults> clean(MalwareScanResults items) override { co_return MalwareScanResults(items); }
    QCoro::Task<MalwareQuarantineRecords> getQuarantineRecords() override { co_return MalwareQuarantineRecords{}; }
    QCoro::Task<MalwareQuarantineRecords> deleteQuarantineRecords(MalwareQuarantineRecords records) override
    {
        co_return MalwareQuarantineRecords(records);
    }
    QCoro::Task<MalwareQuarantineRecords> restoreQuarantineRecords(MalwareQuarantineRecords records) override
    {
        co_return MalwareQuarantineRecords(records);
    }

private:
    CallLog& m_log;
};

class FakeLocalNotifications final : public LocalNotificationsProviding {
public:
    explicit FakeLocalNotifications(CallLog& log)
        : m_log(log)
    {
    }
    void requestAuthorization(std::function<void(bool)> completion) override
    {
        m_log.calls << QStringLiteral("requestAuthorization");
        // Logged, then answered as granted at once, before the call returns.
        completion(true);
    }
    void scheduleGuestNotifications() override { m_log.calls << QStringLiteral("scheduleGuestNotifications"); }
    void schedule(NotificationId, const QString&, const QString&, const QString&, const QString&, double) override {}
    void removeAllNotifications() override { m_log.calls << QStringLiteral("removeAllNotifications"); }
    void handleAction(NotificationAction) override {}

private:
    CallLog& m_log;
};

// The notification centre as the tests see it: what was registered and added.
class FakeNotificationCenter final : public UserNotificationCenter {
public:
    std::vector<NotificationCategory> categories;
    std::vector<NotificationRequest> pending;
    int deliveredRemovals = 0;
    UserNotificationCenterDelegate* delegate = nullptr;
    std::optional<QString> addError;
    bool granted = true;
    std::optional<QString> authorizationError;

    void requestAuthorization(std::function<void(bool, ErrorText)> completion) override
    {
        // The completion runs synchronously with whatever granted and authorizationError hold.
        completion(granted, authorizationError);
    }
    std::vector<NotificationCategory> notificationCategories() const override { return categories; }
    void setNotificationCategories(std::vector<NotificationCategory> value) override { categories = std::move(value); }
    void add(const NotificationRequest& request, std::function<void(ErrorText)> completion) override
    {
        if (!addError) {
            // A request with the same identifier replaces the earlier one, so pending holds no
            // duplicates; while addError is set nothing is added and the error goes to the
            // completion.
            std::erase_if(pending, [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
            pending.push_back(request);
        }
        completion(addError);
    }
    void removeAllPendingNotificationRequests() override { pending.clear(); }
    // Only counted: there is no delivered list to clear.
    void removeAllDeliveredNotifications() override { ++deliveredRemovals; }
    void setDelegate(UserNotificationCenterDelegate* value) override { delegate = value; }
};
