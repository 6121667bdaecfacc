/*
 * Declares an adapter that lets dashboard code written against the AnalyticsEventSending interface
 * reach the application's analytics manager.
 */
#pragma once

#include "engine/viewmodel/AnalyticsEventSending.h"

#include <memory>

// A forward declaration is enough here; only the source file needs the manager's full type.
class ElasticAnalyticsManager;

// The application's analytics manager as the dashboard's event sink.
class ElasticAnalyticsSender final : public AnalyticsEventSending {
public:
    explicit ElasticAnalyticsSender(std::shared_ptr<ElasticAnalyticsManager> manager);

    void send(const nlohmann::json& eventInfo) override;
    void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const std::optional<QString>& featureName) override;
    QString launchKind() const override;

private:
    // Shared ownership keeps the manager alive for as long as this sender.
    std::shared_ptr<ElasticAnalyticsManager> m_manager;
};
