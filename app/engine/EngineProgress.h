#pragma once

#include "shared/async/PublishedValue.h"
#include "shared/model/DashboardMainStep.h"
#include "shared/model/DashboardOperationType.h"
#include "shared/model/DashboardStepId.h"

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class EngineCoordinator;

// Progress rules shared by the scan and the fix engine.
namespace engineprogress {

using StepProgressMap = std::unordered_map<DashboardStepId, double>;

// The areas of a run when the caller names none (or an empty list).
std::vector<DashboardMainStep> areasOfRun(const std::optional<std::vector<DashboardMainStep>>& requested);

// The run's combined progress: the mean of the areas' stored progress (0 when
// none is stored), rounded to two decimals, halves away from zero. Nothing
// (nullopt) when the run has no areas.
std::optional<double> overall(const std::vector<DashboardMainStep>& areas, DashboardOperationType operation,
                              const StepProgressMap& progress);

// "🔄 [ScanEngine] Overall: 67% | cleanup=100%, performance=50%, security=50%".
QString overallLine(const QString& engineName, double overall, const std::vector<DashboardMainStep>& areas,
                    DashboardOperationType operation, const StepProgressMap& progress);

// "📊 [FixEngine] cleanup progress update: 40%".
QString updateLine(const QString& engineName, DashboardMainStep area, double value);

// "[cleanup, performance, security]".
QString areaList(const std::vector<DashboardMainStep>& areas);

// Watches an area service's progress the way both engines need it: the value
// the stream holds at subscription is dropped and 0 reported instead; later
// values are clamped into 0…1 and passed on only when they differ from the
// previous one.
Subscription subscribeToAreaProgress(const Publisher<double>& publisher, std::function<void(double)> handler);

// Records one area's progress and reports it, then the run's new combined
// progress, to the coordinator (nothing when it is gone), each with its log line.
void reportAreaProgress(const QString& engineName, DashboardOperationType operation, DashboardMainStep area,
                        double value, const std::vector<DashboardMainStep>& areas, StepProgressMap& progress,
                        EngineCoordinator* coordinator);

// Reports the run's combined progress, when the run has areas, with its log line.
void reportOverallProgress(const QString& engineName, DashboardOperationType operation,
                           const std::vector<DashboardMainStep>& areas, const StepProgressMap& progress,
                           EngineCoordinator* coordinator);

// The integer part of value × 100, as the log lines show percentages.
int wholePercent(double value);

// The progress stream of the service that serves `area`; none when the engine
// was built without one. Both engines pick their area's service this way.
template<typename CleanupService, typename PerformanceService, typename SecurityService>
std::optional<Publisher<double>> areaProgressPublisher(DashboardMainStep area, const CleanupService& cleanup,
                                                       const PerformanceService& performance,
                                                       const SecurityService& security)
{
    switch (area) {
    case DashboardMainStep::cleanup:
        return cleanup ? std::optional(cleanup->progressPublisher()) : std::nullopt;
    case DashboardMainStep::performance:
        return performance ? std::optional(performance->progressPublisher()) : std::nullopt;
    case DashboardMainStep::security:
        return security ? std::optional(security->progressPublisher()) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace engineprogress
