/*
 * Adapts the LaunchAnalytics interface to the analytics manager without owning it, so the start-up
 * chain keeps working after the manager is destroyed.
 */
#pragma once

#include "app/startup/LaunchAnalytics.h"

#include <QPointer>

class ElasticAnalyticsManager;

// The start-up chain's analytics over the application's analytics manager.
class ElasticLaunchAnalytics final : public LaunchAnalytics {
public:
    explicit ElasticLaunchAnalytics(ElasticAnalyticsManager* manager);

    bool isFirstRun() const override;
    bool isUpdateFirstRun() const override;
    bool isReinstall() const override;
    void trackLaunch() override;
    void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const std::optional<QString>& featureName) override;
    void trackDailyActivity(bool isAnonymous, const std::optional<QString>& productName) override;
    void send(const nlohmann::json& eventInfo) override;

private:
    // Becomes null when the manager is destroyed, which is what each forwarding method checks.
    QPointer<ElasticAnalyticsManager> m_manager;
};
