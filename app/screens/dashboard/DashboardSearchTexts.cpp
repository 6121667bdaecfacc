/*
 * Builds the scan page's title and subtitle from the engine's progress and current step.
 */
#include "screens/dashboard/DashboardSearchTexts.h"

#include "shared/model/ClampedProgress.h"

#include <QCoreApplication>

#include <cmath>

namespace DashboardSearchTexts {

// Rounds up after clamping. For example, 0.001 gives ceil(0.1) = 1, 0.5 gives 50, and 1.5 clamps
// to 1 and gives 100.
int percent(double progress)
{
    // Clamped before the conversion: ceil(NaN) has no integer.
    return int(std::ceil(clampedProgress(progress) * 100.0));
}

QString title(double progress, const std::optional<DashboardStepId>& currentStepId)
{
    // The title uses ::title of the step's area, while the description uses ::title of the whole
    // step id.
    const QString area = currentStepId ? ::title(currentStepId->step)
                                       : QCoreApplication::translate("DashboardSearchView", "Performance");
    return QCoreApplication::translate("DashboardSearchView", "Analyzing %1 %2%").arg(area).arg(percent(progress));
}

QString description(const std::optional<DashboardStepId>& currentStepId)
{
    return currentStepId ? ::title(*currentStepId) : QString();
}

} // namespace DashboardSearchTexts
