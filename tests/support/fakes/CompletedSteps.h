/*
 * Builds StepResult values for a finished scan step, marked completed, so screen tests can start
 * from a known outcome without running an engine.
 */
#pragma once

#include "shared/model/CleanupScanData.h"
#include "shared/model/SecurityScanData.h"
#include "shared/model/StepResult.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Completed scan steps, as the engine hands them to the screens.
namespace testsupport {

inline StepResult completedCleanup(const CleanupScanData& data)
{
    return StepResult{DashboardMainStep::cleanup, StepState::completed, ScanStepData(data)};
}

// The threat count, quarantine count and unscanned paths go straight into SecurityScanData in that
// order; the path list defaults to empty.
inline StepResult completedSecurity(std::int64_t detectedThreats, std::int64_t quarantined,
                                    std::vector<std::string> unscannedPaths = {})
{
    return StepResult{DashboardMainStep::security, StepState::completed,
                      ScanStepData(SecurityScanData{detectedThreats, quarantined, std::move(unscannedPaths)})};
}

} // namespace testsupport
