#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

// The part of the analytics sender the dashboard uses: hand over one event's
// map, report an error event, and name the launch kind every event carries.
// ElasticAnalyticsSender puts the application's ElasticAnalyticsManager
// behind it; tests record the events instead.
class AnalyticsEventSending {
public:
    virtual ~AnalyticsEventSending() = default;

    virtual void send(const nlohmann::json& eventInfo) = 0;
    virtual void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                            const std::optional<QString>& errorMessage,
                            const std::optional<QString>& featureName) = 0;
    virtual QString launchKind() const = 0;
};
