/*
 * Forwards each call of the dashboard's analytics sink unchanged to the shared analytics manager
 * it holds, adding no state or logic of its own.
 */
#include "engine/viewmodel/ElasticAnalyticsSender.h"

#include "shared/analytics/ElasticAnalyticsManager.h"

ElasticAnalyticsSender::ElasticAnalyticsSender(std::shared_ptr<ElasticAnalyticsManager> manager)
    : m_manager(std::move(manager))
{
}

void ElasticAnalyticsSender::send(const nlohmann::json& eventInfo)
{
    m_manager->send(eventInfo);
}

void ElasticAnalyticsSender::trackError(const QString& errorType, const std::optional<QString>& errorCode,
                                        const std::optional<QString>& errorMessage,
                                        const std::optional<QString>& featureName)
{
    m_manager->trackError(errorType, errorCode, errorMessage, featureName);
}

// The launch kind is asked of the manager on every call, never cached here.
QString ElasticAnalyticsSender::launchKind() const
{
    return m_manager->launchKind();
}
