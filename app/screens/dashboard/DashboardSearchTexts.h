#pragma once

#include "shared/model/DashboardStepId.h"

#include <QString>

#include <optional>

// The lines of the scan page: "Analyzing Cleanup 37%" over "Scanning Cleanup".
namespace DashboardSearchTexts {

// The progress × 100 rounded up to a whole number, within 0…100 (so the page
// shows 1% as soon as anything has happened); not a number counts as 0.
int percent(double progress);

// "Analyzing ", the area of the current step ("Performance" when there is
// none), a space, the percentage and "%".
QString title(double progress, const std::optional<DashboardStepId>& currentStepId);

// The current step's title ("Scanning Cleanup", "Optimizing Security"), or
// the empty text when no step is current.
QString description(const std::optional<DashboardStepId>& currentStepId);

} // namespace DashboardSearchTexts
