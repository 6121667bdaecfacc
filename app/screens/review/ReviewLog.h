#pragma once

#include "engine/logging/DashboardLogger.h"

#include <QString>

// The review pages write their lines (selections, deletions, reloads) to the
// dashboard's shared view-model category, beside the dashboard's own.
inline void logReview(const QString& line)
{
    DashboardLogger::sharedViewModel().info(line);
}
