/*
 * Gets a hosted page its starting data from the dashboard's step results. Each accessor finds the
 * first result whose step is its area and returns a copy of that area's data. It returns none when
 * there is no such result or the result holds no data of that kind.
 */
#include "DashboardHostedData.h"

#include <algorithm>

namespace dashboardhosting {

namespace {

// A linear search that returns a pointer into results; the pointer is only valid while the vector
// stays unchanged.
const StepResult* firstResultOf(DashboardMainStep area, const std::vector<StepResult>& results)
{
    const auto found =
        std::find_if(results.begin(), results.end(), [area](const StepResult& result) { return result.stepId == area; });
    return found == results.end() ? nullptr : &*found;
}

} // namespace

std::optional<PerformanceScanData> performanceData(const std::vector<StepResult>& results)
{
    const StepResult* result = firstResultOf(DashboardMainStep::performance, results);
    if (!result || !result->data.performance())
        return std::nullopt;
    return *result->data.performance();
}

std::optional<SecurityScanData> securityData(const std::vector<StepResult>& results)
{
    const StepResult* result = firstResultOf(DashboardMainStep::security, results);
    if (!result || !result->data.security())
        return std::nullopt;
    return *result->data.security();
}

} // namespace dashboardhosting
