#pragma once

#include "shared/model/CleanupScanData.h"
#include "shared/model/CleanupUiSubStepId.h"

#include <optional>

// The state of one category card of the Cleanup page; never stored.
enum class CleanupMetricStatus { clean, needsReview, initial };

// `initial` without a cleanup result; otherwise `needsReview` when the
// category's count is not 0, `clean` when it is.
CleanupMetricStatus cleanupMetricStatus(const std::optional<CleanupScanData>& data, CleanupUiSubStepId category);
