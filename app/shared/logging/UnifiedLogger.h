#pragma once

#include "shared/logging/LogType.h"

#include <QString>
#include <QStringList>

// A plain system-log handle (subsystem, category) that writes messages
// unchanged. Services that log their own formats hold one; AppLogger adds its
// emoji and bracketed category on top of it.
class UnifiedLogger {
public:
    UnifiedLogger(QString subsystem, QString category);

    // The bundle identifier as subsystem, or `fallbackSubsystem` when the
    // configuration has none.
    static UnifiedLogger forBundle(const QString& category,
                                   const QString& fallbackSubsystem = QStringLiteral("UnknownSubsystem"));

    const QString& subsystem() const { return m_subsystem; }
    const QString& category() const { return m_category; }

    bool isEnabled(LogType type) const;
    void log(LogType type, const QString& message) const;
    // One record of several lines (see LogOutput::writeLines).
    void logLines(LogType type, const QStringList& lines) const;

    void debug(const QString& message) const { log(LogType::debug, message); }
    void info(const QString& message) const { log(LogType::info, message); }
    void notice(const QString& message) const { log(LogType::standard, message); }
    void error(const QString& message) const { log(LogType::error, message); }
    void fault(const QString& message) const { log(LogType::fault, message); }

private:
    QString m_subsystem;
    QString m_category;
};
