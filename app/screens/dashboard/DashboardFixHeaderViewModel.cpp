/*
 * Chooses the results header's title and subtitle from the flow status, the step rows and the step
 * results. texts() tries rules in a fixed order. Each rule is a helper here that returns nullopt
 * when it does not apply, and the first one that answers wins. shownTitle and shownSubtitle add
 * the fixing state on top of that: while fixing, the clamped whole percentage is appended to the
 * title and the subtitle is hidden.
 */
#include "screens/dashboard/DashboardFixHeaderViewModel.h"

#include "shared/formatting/LinuxWording.h"
#include "shared/formatting/StoppedCleanTexts.h"
#include "shared/model/ClampedProgress.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

QString text(const char* source)
{
    // Each source string goes through the Linux wording table before translation, so the Linux
    // counterpart is the translation key.
    return QCoreApplication::translate("DashboardFixHeaderView", onLinux(QString::fromUtf8(source)).toUtf8().constData());
}

DashboardFixHeaderViewModel::Texts securityScanInterruptedTexts()
{
    return {text("Security Scan Interrupted"),
            text("An error occurred while checking for threats. Please restart the scan to ensure your Mac is fully "
                 "protected")};
}

const SecurityScanData* securityData(const std::vector<StepResult>& results)
{
    // Only the first result with the security step is read; when there is none, the pointer is
    // null.
    const auto result = std::find_if(results.begin(), results.end(),
                                     [](const StepResult& step) { return step.stepId == DashboardMainStep::security; });
    return result == results.end() ? nullptr : result->data.security();
}

std::optional<DashboardFixHeaderViewModel::Texts> failedSecurityTexts(const std::vector<DashboardStep>& rows)
{
    // Only the first security row counts, of either operation.
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const DashboardStep& step) { return step.id.step == DashboardMainStep::security; });
    // With no security row, or one that has not failed, the choice is left to the later rules.
    if (row == rows.end() || row->state != StepState::failed)
        return std::nullopt;
    // A failed scan row reuses the texts of an incomplete security scan; a failed row of any other
    // operation type gets the fix texts.
    if (row->id.type == DashboardOperationType::scan)
        return securityScanInterruptedTexts();
    return DashboardFixHeaderViewModel::Texts{
        text("Security Fix Interrupted"),
        text("An error occurred while quarantining threats. Please try again to secure your Mac")};
}

std::optional<DashboardFixHeaderViewModel::Texts> threatsStillActiveTexts(const std::vector<StepResult>& results)
{
    const SecurityScanData* security = securityData(results);
    // This rule applies only when both counts are positive, for example 3 detected and 1
    // quarantined. A zero in either count, or no security data, gives none.
    if (!security || security->detectedThreats <= 0 || security->quarantined <= 0)
        return std::nullopt;
    return DashboardFixHeaderViewModel::Texts{
        text("Threats Still Active"),
        text("We couldn’t move some threats to quarantine. Click below to review the missed items and try again "
             "manually")};
}

std::optional<DashboardFixHeaderViewModel::Texts> stoppedCleanupTexts(const std::vector<StepResult>& results)
{
    const auto result = std::find_if(results.begin(), results.end(),
                                     [](const StepResult& step) { return step.stepId == DashboardMainStep::cleanup; });
    const CleanupScanData* cleanup = result == results.end() ? nullptr : result->data.cleanup();
    // Gives none when there is no cleanup result, or when the cleanup finished its work. Otherwise
    // the reason it stopped picks the stopped-clean texts.
    if (!cleanup || cleanup->finishedItsWork())
        return std::nullopt;
    const StoppedCleanTexts stopped = StoppedCleanTexts::because(cleanup->whyItStopped());
    return DashboardFixHeaderViewModel::Texts{stopped.title, stopped.subtitle};
}

std::optional<DashboardFixHeaderViewModel::Texts> incompleteSecurityTexts(ActionStatus status,
                                                                         const std::vector<StepResult>& results)
{
    // "Ready" and "complete" would call a computer clean that the security
    // scan could not wholly read.
    if (status != ActionStatus::scanCompleted && status != ActionStatus::fixCompleted)
        return std::nullopt;
    const SecurityScanData* security = securityData(results);
    if (!security || security->readEverything())
        return std::nullopt;
    return securityScanInterruptedTexts();
}

DashboardFixHeaderViewModel::Texts statusTexts(ActionStatus status)
{
    switch (status) {
    case ActionStatus::scanCompleted:
        return {text("Everything’s ready. You can Optimize your Mac now!"), text("Click Details to see full Report")};
    case ActionStatus::fixing:
        return {text("Fixing all issues, please wait..."), std::nullopt};
    case ActionStatus::fixCompleted:
        return {text("Optimization complete! Your Mac is ready to work"), text("Review Details for Full cleaning")};
    case ActionStatus::fixFailed:
        return {text("We encountered an error while fixing your Mac. Please try again later."), std::nullopt};
    case ActionStatus::fixCanceled:
        return {text("Fixing was canceled."), text("Try again to complete the optimization.")};
    case ActionStatus::idle:
    case ActionStatus::scanning:
    case ActionStatus::scanFailed:
    case ActionStatus::scanCanceled:
        // These statuses have no header texts and fall through to an empty title without a
        // subtitle.
        break;
    }
    return {QString(), std::nullopt};
}

} // namespace

DashboardFixHeaderViewModel::Texts DashboardFixHeaderViewModel::texts() const
{
    // The order decides which message wins. Example: after a completed fix where threats remain
    // and the cleanup stopped short, the header shows "Threats Still Active", because that rule is
    // checked before the stopped cleanup.
    if (auto failed = failedSecurityTexts(scanSteps))
        return *failed;
    if (scanStatus == ActionStatus::fixCompleted) {
        if (auto active = threatsStillActiveTexts(scanResults))
            return *active;
        if (auto stopped = stoppedCleanupTexts(scanResults))
            return *stopped;
    }
    if (auto incomplete = incompleteSecurityTexts(scanStatus, scanResults))
        return *incomplete;
    return statusTexts(scanStatus);
}

QString DashboardFixHeaderViewModel::shownTitle() const
{
    const QString title = texts().title;
    if (scanStatus != ActionStatus::fixing)
        return title;
    // Example: a progress of 0.426 gives "Fixing all issues, please wait...42%". No separator is
    // inserted before the number.
    return title + QString::number(fixPercent(progress)) + QLatin1Char('%');
}

std::optional<QString> DashboardFixHeaderViewModel::shownSubtitle() const
{
    // While fixing, the subtitle is hidden even when texts() has one.
    if (scanStatus == ActionStatus::fixing)
        return std::nullopt;
    return texts().subtitle;
}

int DashboardFixHeaderViewModel::fixPercent(double progress)
{
    // Clamped before the conversion: a cast of NaN has no defined result.
    return int(std::trunc(clampedProgress(progress) * 100.0));
}
