#pragma once

#include "shared/logging/AppLogger.h"

#include <QHash>
#include <QString>

#include <optional>

// Remembers, per label ("Scan", "Fix"), the last whole percentage of a run's
// overall progress. It writes nothing; it lives as long as its coordinator,
// so a new run's first value counts only when it differs from the last one.
class ScanProgressLogger {
public:
    struct ProgressState {
        std::optional<int> lastLoggedStep;
    };

    ScanProgressLogger(AppLogger logger, int stepSize);

    void log(const QString& label, double progress);

    std::optional<int> lastLoggedStep(const QString& label) const;
    const AppLogger& logger() const { return m_logger; }
    int stepSize() const { return m_stepSize; }

private:
    AppLogger m_logger;
    int m_stepSize;
    QHash<QString, ProgressState> m_tracked;
};
