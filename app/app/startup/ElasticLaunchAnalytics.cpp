/*
 * Forwards each start-up analytics call to the analytics manager when it still exists; once it is
 * gone, the three queries answer false and the tracking calls do nothing. launchKind turns the
 * three launch facts into one event value.
 */
#include "app/startup/ElasticLaunchAnalytics.h"

#include "shared/analytics/ElasticAnalyticsManager.h"

// First run takes precedence over update, and reinstall counts only on a first run: (true, true,
// true) gives "AlreadyInstalled", (false, false, true) gives "Launch".
QString launchKind(bool isFirstRun, bool isUpdateFirstRun, bool isReinstall)
{
    if (isFirstRun)
        return isReinstall ? QStringLiteral("AlreadyInstalled") : QStringLiteral("InstallFirstRun");
    return isUpdateFirstRun ? QStringLiteral("UpdateFirstRun") : QStringLiteral("Launch");
}

ElasticLaunchAnalytics::ElasticLaunchAnalytics(ElasticAnalyticsManager* manager)
    : m_manager(manager)
{
}

bool ElasticLaunchAnalytics::isFirstRun() const
{
    // False when the manager has been destroyed, as in the other two queries.
    return m_manager && m_manager->isFirstRun();
}

bool ElasticLaunchAnalytics::isUpdateFirstRun() const
{
    return m_manager && m_manager->isUpdateFirstRun();
}

bool ElasticLaunchAnalytics::isReinstall() const
{
    return m_manager && m_manager->isReinstall();
}

void ElasticLaunchAnalytics::trackLaunch()
{
    if (m_manager)
        m_manager->trackLaunch();
}

void ElasticLaunchAnalytics::trackError(const QString& errorType, const std::optional<QString>& errorCode,
                                        const std::optional<QString>& errorMessage,
                                        const std::optional<QString>& featureName)
{
    if (m_manager)
        m_manager->trackError(errorType, errorCode, errorMessage, featureName);
}

void ElasticLaunchAnalytics::trackDailyActivity(bool isAnonymous, const std::optional<QString>& productName)
{
    if (m_manager)
        m_manager->trackDailyActivity(isAnonymous, productName);
}

void ElasticLaunchAnalytics::send(const nlohmann::json& eventInfo)
{
    if (m_manager)
        m_manager->send(eventInfo);
}
