/*
 * Picks the footer button's title from the status. After a completed scan or a failed fix, the
 * choice also depends on whether the scan result counts junk files. The button is disabled while
 * scanning or fixing.
 */
#include "CleanupActionFooterViewModel.h"

#include "CleanupTexts.h"

std::optional<QString> CleanupActionFooterViewModel::title() const
{
    switch (status) {
    case ActionStatus::idle:
    // Scanning shows "Start Scan" while isEnabled keeps the button inert.
    case ActionStatus::scanning: return CleanupTexts::shown(QStringLiteral("Start Scan"));
    case ActionStatus::scanCompleted:
        // No result or zero junk files offers a new scan instead of a clean.
        if (scanResult && scanResult->junkFilesCount > 0)
            return CleanupTexts::shown(QStringLiteral("Clean Junk Files"));
        return CleanupTexts::shown(QStringLiteral("Scan Again"));
    case ActionStatus::scanFailed:
    case ActionStatus::scanCanceled:
    case ActionStatus::fixCompleted:
    case ActionStatus::fixCanceled: return CleanupTexts::shown(QStringLiteral("Scan Again"));
    case ActionStatus::fixing: return CleanupTexts::shown(QStringLiteral("Fix All Now"));
    case ActionStatus::fixFailed:
        // Without junk to clean the press starts a new scan, and says so.
        if (scanResult && scanResult->junkFilesCount > 0)
            return CleanupTexts::shown(QStringLiteral("Try Again"));
        return CleanupTexts::shown(QStringLiteral("Scan Again"));
    }
    // Reached only for a status value outside the listed cases.
    return std::nullopt;
}

bool CleanupActionFooterViewModel::isEnabled() const
{
    return status != ActionStatus::scanning && status != ActionStatus::fixing;
}
