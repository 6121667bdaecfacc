#pragma once

#include "shared/logging/AppLogger.h"
#include "shared/logging/DurationFormatting.h"
#include "shared/logging/UnifiedLogger.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Times the steps of a scan or fix run. A step that succeeds gets one
// "🕒 Step … finished in …" line and its seconds reported to `analytics`;
// a step that throws passes its error on untouched and leaves no trace.
// Durations are wall-clock seconds, as the run summaries have always shown.
class SignpostLogger {
public:
    using AnalyticsAction = std::function<void(const QString& name, double seconds)>;

    SignpostLogger(UnifiedLogger logger, AnalyticsAction analytics = {},
                   std::optional<AppLogger> appLogger = std::nullopt);

    // Runs `operation` as the step `name`. `checkCancellation` (the run's
    // cancellation point) is called once before the step starts; when it
    // throws, the step never runs and nothing is written.
    template<typename Result>
    QCoro::Task<Result> measure(QString name, std::function<QCoro::Task<Result>()> operation,
                                std::function<void()> checkCancellation = {}) const
    {
        const QDateTime start = QDateTime::currentDateTimeUtc();
        if (checkCancellation)
            checkCancellation();
        if constexpr (std::is_void_v<Result>) {
            co_await operation();
            finishStep(name, start);
        } else {
            Result result = co_await operation();
            finishStep(name, start);
            co_return result;
        }
    }

    void logSummary(const QString& name, double total, double accumulated) const;

    const UnifiedLogger& logger() const { return m_logger; }
    const std::optional<AppLogger>& appLogger() const { return m_appLogger; }

private:
    void finishStep(const QString& name, const QDateTime& start) const;

    UnifiedLogger m_logger;
    AnalyticsAction m_analytics;
    std::optional<AppLogger> m_appLogger;
};
