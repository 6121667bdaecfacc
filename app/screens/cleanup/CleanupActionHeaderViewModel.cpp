/*
 * Builds the Cleanup header's title and subtitle from one snapshot of the flow's status, progress,
 * current step and scan summary. texts() picks a pair for each status, and the completed states
 * look at the summary to choose between "ready", "clean" and "stopped short". shownSubtitle()
 * overrides only the fixing state, where texts() has no subtitle, with a live cleaning percentage.
 */
#include "CleanupActionHeaderViewModel.h"

#include "CleanupTexts.h"
#include "shared/formatting/StoppedCleanTexts.h"
#include "shared/model/ClampedProgress.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The key is read as UTF-8 so the curly apostrophes in the keys survive, then looked up through
// CleanupTexts::shown.
QString text(const char* key)
{
    return CleanupTexts::shown(QString::fromUtf8(key));
}

// No summary and a summary with zero reclaimable bytes both read as nothing to reclaim.
bool hasReclaimableBytes(const std::optional<CleanupScanData>& data)
{
    return data && data->reclaimableBytes != 0;
}

} // namespace

int CleanupActionHeaderViewModel::wholePercent(double progress)
{
    // Truncation rather than rounding: 0.999 gives 99, and 100 appears only once the clamped
    // progress reaches 1.
    return int(std::trunc(clampedProgress(progress) * 100));
}

CleanupActionHeaderViewModel::Texts CleanupActionHeaderViewModel::texts() const
{
    // Shared by the scanCompleted and fixCompleted cases when nothing is left to reclaim.
    const Texts clean{text("Your Mac is Clean and Organized"), text("Enjoy efficient performance!")};
    switch (scanStatus) {
    case ActionStatus::idle:
        return {text("Ready to Clean Your Mac?"),
                text("Scan your Mac for junk, large, old files and duplicates to free up valuable disk space")};
    case ActionStatus::scanning:
        return {text("Scanning for Junk, Large, Old and Duplicate files"),
                QCoreApplication::translate("Cleanup", "Please wait...%1%").arg(wholePercent(progress))};
    case ActionStatus::scanFailed:
        return {text("Scan failed."), text("Please try again or check your settings.")};
    case ActionStatus::scanCompleted:
        if (hasReclaimableBytes(scanResult))
            return {text("Everything’s ready. You can Optimize your Mac now!"), text("Click Details to see full Report")};
        return clean;
    case ActionStatus::scanCanceled:
        return {text("Scan was canceled."), text("Try again to check your Mac’s status.")};
    case ActionStatus::fixing: {
        // Without a current step the generic "Fixing all issues" is shown in the title.
        const QString stepTitle = currentFixStepId ? title(*currentFixStepId) : text("Fixing all issues");
        // The subtitle is left empty here because shownSubtitle() puts the percentage in its place
        // while fixing.
        return {QCoreApplication::translate("Cleanup", "%1… please wait").arg(stepTitle), std::nullopt};
    }
    case ActionStatus::fixCompleted:
        // A clean that did not finish is reported first, before any reclaimable-bytes check.
        if (scanResult && !scanResult->finishedItsWork()) {
            const StoppedCleanTexts stopped = StoppedCleanTexts::because(scanResult->whyItStopped());
            return {stopped.title, stopped.subtitle};
        }
        if (hasReclaimableBytes(scanResult))
            return {text("Everything’s ready. You can Clean your Mac now!"), text("Click Details to see full Report")};
        return clean;
    case ActionStatus::fixFailed:
        return {text("We encountered an error while fixing your Mac. Please try again later."), std::nullopt};
    case ActionStatus::fixCanceled:
        return {text("Fixing was canceled."), text("Try again to complete the optimization.")};
    }
    // Reached only for a status outside the enumerators: an empty title and no subtitle.
    return {};
}

std::optional<QString> CleanupActionHeaderViewModel::shownSubtitle() const
{
    if (scanStatus == ActionStatus::fixing)
        return QStringLiteral("Junk Files cleaning...") + QString::number(wholePercent(progress)) + QLatin1Char('%');
    return texts().subtitle;
}
