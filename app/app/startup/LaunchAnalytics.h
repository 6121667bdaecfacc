#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// What the start-up chain sends through the analytics manager.
class LaunchAnalytics {
public:
    virtual ~LaunchAnalytics() = default;

    virtual bool isFirstRun() const = 0;
    virtual bool isUpdateFirstRun() const = 0;
    virtual bool isReinstall() const = 0;
    virtual void trackLaunch() = 0;
    virtual void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                            const std::optional<QString>& errorMessage, const std::optional<QString>& featureName) = 0;
    virtual void trackDailyActivity(bool isAnonymous, const std::optional<QString>& productName) = 0;
    virtual void send(const nlohmann::json& eventInfo) = 0;
};

// The value of the event key "Launch" from the three launch facts.
QString launchKind(bool isFirstRun, bool isUpdateFirstRun, bool isReinstall);
