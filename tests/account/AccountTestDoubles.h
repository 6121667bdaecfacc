/*
 * In-memory and recording implementations of the account services: MemoryKeychain keeps items in a
 * hash, RecordingAnalytics keeps each event and error as JSON, and StandInAccountsAPI counts its
 * calls and can hold profile fetches until release is emitted or make them throw. NoTracking
 * answers with empty results, and ManualTimer keeps its action until the test calls fire.
 */
#pragma once

// Small stand-ins for the account tests: a keychain in memory, an analytics
// sink that keeps the events.
#include "account/AccountsAPIError.h"
#include "account/AccountsAPIServiceProviding.h"
#include "account/PartnerTrackingAPIServiceProviding.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "shell/account/SingleShotTimer.h"
#include "shared/storage/KeychainAbstracting.h"

#include <QCoroSignal>
#include <QHash>
#include <QObject>

#include <gtest/gtest.h>

#include <vector>

class MemoryKeychain final : public KeychainAbstracting {
public:
    // String values are stored as their UTF-8 bytes.
    void save(const QString& key, const QString& value) override { items[key] = value.toUtf8(); }
    void save(const QString& key, const QByteArray& data) override { items[key] = data; }
    std::optional<QByteArray> load(const QString& key) override
    {
        // An absent key gives nullopt, while a key stored with empty data gives an empty array.
        if (!items.contains(key))
            return std::nullopt;
        return items.value(key);
    }
    void remove(const QString& key) override { items.remove(key); }

    QHash<QString, QByteArray> items;
};

class RecordingAnalytics final : public AnalyticsEventSending {
public:
    void send(const nlohmann::json& eventInfo) override { events.push_back(eventInfo); }
    void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const std::optional<QString>& featureName) override
    {
        // Optionals that are not set are recorded as empty strings.
        errors.push_back({{"ErrorType", errorType.toStdString()},
                          {"ErrorCode", errorCode.value_or(QString()).toStdString()},
                          {"ErrorMessage", errorMessage.value_or(QString()).toStdString()},
                          {"FeatureName", featureName.value_or(QString()).toStdString()}});
    }
    QString launchKind() const override { return QStringLiteral("Launch"); }

    std::vector<nlohmann::json> events;
    std::vector<nlohmann::json> errors;
};

// Answers the profile request when the test says so.
class StandInAccountsAPI final : public QObject, public AccountsAPIServiceProviding {
    Q_OBJECT
public:
    QCoro::Task<void> endSession(QString) override
    {
        ++endSessions;
        co_return;
    }
    QCoro::Task<AccountDataResponse> fetchAccountData(QString) override
    {
        ++fetches;
        // Suspends until the release signal is emitted; the fetch has already been counted.
        if (holdReplies)
            co_await qCoro(this, &StandInAccountsAPI::release);
        // Checked after any hold, so a held fetch throws only once it has been released.
        if (failFetches)
            throw FetchAccountDataError::badStatus(500);
        // firstName is read when the reply is made, so a test can change it while a fetch is held.
        co_return AccountDataResponse{{"1", "en", 1, true, firstName, "Lovelace", "ada@example.test"}};
    }

    bool holdReplies = false;
    bool failFetches = false;
    std::string firstName = "Ada";
    int fetches = 0;
    int endSessions = 0;

signals:
    void release();
};

class NoTracking final : public PartnerTrackingAPIServiceProviding {
public:
    QCoro::Task<TrackingResponse> fetchTrackingData(Date) override { co_return TrackingResponse{}; }
    QCoro::Task<void> sendInstallComplete(TrackingResponse) override { co_return; }
};

// Timers the test fires by hand.
class ManualTimer final : public SingleShotTimer {
public:
    // A new start replaces any earlier action and interval and adds one to starts.
    void start(std::chrono::milliseconds interval, std::function<void()> action) override
    {
        this->interval = interval;
        m_action = std::move(action);
        active = true;
        ++starts;
    }
    // Stopping keeps the action, so a later fire fails its assertion rather than running it.
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void fire()
    {
        // A failed assertion returns from fire without running the action.
        ASSERT_TRUE(active);
        // Cleared before the action runs, so the action can start the timer again.
        active = false;
        m_action();
    }

    std::chrono::milliseconds interval{0};
    bool active = false;
    int starts = 0;

private:
    std::function<void()> m_action;
};

