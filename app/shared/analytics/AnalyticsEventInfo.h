#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The fields of one analytics event, from which its "EventInfo" object is
// made. Type, EventVersion, ProductId, Launch and Status are always sent;
// every other field only when set (an unset field leaves no key, not null).
struct AnalyticsEventInfo {
    AnalyticsEventInfo(QString type, QString status, QString launch);

    QString type;
    int eventVersion = 1;
    QString productId = QStringLiteral("redivodivi");
    // The analytics manager's launch kind when the record was made.
    QString launch;
    QString status;
    std::optional<QString> trigger;
    std::optional<QString> page;
    std::optional<QString> errorType;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    std::optional<QString> featureName;
    std::optional<QString> button;
    std::optional<std::int64_t> diskHealthStatus;
    std::optional<std::int64_t> batteryHealthStatus;
    std::optional<std::int64_t> duplicatesFound;
    std::optional<std::int64_t> ramReclaimable;
    std::optional<std::int64_t> startupItemsFound;
    std::optional<QStringList> startupItemsNames;
    std::optional<std::int64_t> cpuHeavyAppsCount;
    std::optional<QStringList> cpuHeavyAppsNames;
    std::optional<std::int64_t> junkFilesFoundCount;
    std::optional<std::int64_t> junkFilesFoundGB;
    std::optional<std::int64_t> duration;
    std::optional<bool> isAnonymous;
    std::optional<QString> productName;
    std::optional<bool> isFirstActivation;

    // The event-info map that ElasticAnalyticsManager::send takes.
    nlohmann::json dictionary() const;
};
