/*
 * Keeps, for each label, the last whole percentage seen from a 0-to-1 progress value. A repeated
 * percentage leaves the entry untouched, and lastLoggedStep reads it back, empty for a label never
 * seen.
 */
#include "shared/logging/ScanProgressLogger.h"

#include <cmath>

ScanProgressLogger::ScanProgressLogger(AppLogger logger, int stepSize)
    : m_logger(std::move(logger))
    , m_stepSize(stepSize)
{
}

void ScanProgressLogger::log(const QString& label, double progress)
{
    // std::round rounds halves away from zero: 0.125 is 13 %.
    const int percent = static_cast<int>(std::round(progress * 100));
    const auto found = m_tracked.constFind(label);
    if (found != m_tracked.constEnd() && found->lastLoggedStep == percent)
        return;
    // operator[] creates the entry the first time a label appears.
    m_tracked[label].lastLoggedStep = percent;
}

std::optional<int> ScanProgressLogger::lastLoggedStep(const QString& label) const
{
    const auto found = m_tracked.constFind(label);
    return found == m_tracked.constEnd() ? std::nullopt : found->lastLoggedStep;
}
