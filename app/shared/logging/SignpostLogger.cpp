/*
 * Reports a finished step's wall-clock seconds and a run's totals to the optional AppLogger and to
 * the optional analytics callback; whichever of the two is absent is skipped.
 */
#include "shared/logging/SignpostLogger.h"

SignpostLogger::SignpostLogger(UnifiedLogger logger, AnalyticsAction analytics, std::optional<AppLogger> appLogger)
    : m_logger(std::move(logger))
    , m_analytics(std::move(analytics))
    , m_appLogger(std::move(appLogger))
{
}

void SignpostLogger::finishStep(const QString& name, const QDateTime& start) const
{
    // msecsTo gives milliseconds, so 1500 ms becomes 1.5 seconds, shown as "1s".
    const double elapsed = start.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
    if (m_appLogger)
        m_appLogger->info(QStringLiteral("🕒 Step ") + name + QStringLiteral(" finished in ") + formatDuration(elapsed));
    if (m_analytics)
        m_analytics(name, elapsed);
}

void SignpostLogger::logSummary(const QString& name, double total, double accumulated) const
{
    if (m_appLogger) {
        m_appLogger->dump(QStringLiteral("🕒 ") + name + QStringLiteral(" — Total Summary"),
                          {{QStringLiteral("Total Duration"), formatDuration(total)},
                           {QStringLiteral("Accumulated Step Time"), formatDuration(accumulated)}});
    }
    if (m_analytics)
        m_analytics(name + QStringLiteral("_total"), total);
}
