#pragma once

#include "shared/model/PerformanceScanData.h"
#include "shared/model/SecurityScanData.h"
#include "shared/model/StepResult.h"

#include <optional>
#include <vector>

// What the pages of other sections that the dashboard hosts start from: the
// area's data of the dashboard's first result for that area. A later result
// of the same area is never looked at, and a first result that carries
// another area's data gives none, as does no result at all.
namespace dashboardhosting {

std::optional<PerformanceScanData> performanceData(const std::vector<StepResult>& results);
std::optional<SecurityScanData> securityData(const std::vector<StepResult>& results);

} // namespace dashboardhosting
