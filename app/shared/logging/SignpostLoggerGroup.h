#pragma once

#include "shared/logging/SignpostLogger.h"

#include <QDateTime>
#include <QString>

// The timing of one whole scan or fix run: when it started and the summed
// time of its measured steps. The difference between the run's total and
// `accumulated` is the time spent between steps.
class SignpostLoggerGroup {
public:
    SignpostLoggerGroup(QString name, SignpostLogger logger);

    const QDateTime& start() const { return m_start; }
    double accumulated() const { return m_accumulated; }
    const QString& name() const { return m_name; }
    const SignpostLogger& logger() const { return m_logger; }

    void addStepTime(double seconds) { m_accumulated += seconds; }
    // Seconds since the run started.
    double elapsed() const;
    // Writes the run's summary through the step timer.
    void logSummary() const;

private:
    QDateTime m_start;
    double m_accumulated = 0;
    QString m_name;
    SignpostLogger m_logger;
};
