/*
 * Chooses a Cleanup category card's state from the scan summary's count for that category.
 */
#include "shared/model/CleanupMetricStatus.h"

CleanupMetricStatus cleanupMetricStatus(const std::optional<CleanupScanData>& data, CleanupUiSubStepId category)
{
    if (!data)
        return CleanupMetricStatus::initial;
    std::int64_t count = 0;
    switch (category) {
    case CleanupUiSubStepId::junkFiles: count = data->junkFilesCount; break;
    case CleanupUiSubStepId::largeAndOldFiles: count = data->largeAndOldFilesCount; break;
    // Duplicates use the sum of the groups' count fields, not the number of groups.
    case CleanupUiSubStepId::duplicateFiles: count = data->duplicateGroups; break;
    }
    // Any non-zero count, a negative one included, reads as needing review.
    return count != 0 ? CleanupMetricStatus::needsReview : CleanupMetricStatus::clean;
}
