/*
 * Holds a run's start time and the step seconds added to it. logSummary passes the seconds elapsed
 * since the start and that sum to SignpostLogger::logSummary.
 */
#include "shared/logging/SignpostLoggerGroup.h"

SignpostLoggerGroup::SignpostLoggerGroup(QString name, SignpostLogger logger)
    : m_start(QDateTime::currentDateTimeUtc())
    , m_name(std::move(name))
    , m_logger(std::move(logger))
{
}

double SignpostLoggerGroup::elapsed() const
{
    return m_start.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
}

void SignpostLoggerGroup::logSummary() const
{
    m_logger.logSummary(m_name, elapsed(), m_accumulated);
}
