/*
 * Packs a subsystem and a category into LogRecords handed to LogOutput. Every write checks the
 * level first, so a disabled debug line builds no record.
 */
#include "shared/logging/UnifiedLogger.h"

#include "shared/configuration/AppConfiguration.h"
#include "shared/logging/LogOutput.h"

UnifiedLogger::UnifiedLogger(QString subsystem, QString category)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category))
{
}

UnifiedLogger UnifiedLogger::forBundle(const QString& category, const QString& fallbackSubsystem)
{
    // When the configuration has no bundle identifier, the fallback subsystem, "UnknownSubsystem"
    // by default, is used instead.
    return UnifiedLogger(AppConfiguration::main().bundleIdentifier().value_or(fallbackSubsystem), category);
}

bool UnifiedLogger::isEnabled(LogType type) const
{
    return LogOutput::isEnabled(type);
}

void UnifiedLogger::log(LogType type, const QString& message) const
{
    if (!isEnabled(type))
        return;
    LogOutput::write(LogRecord{type, m_subsystem, m_category, message});
}

void UnifiedLogger::logLines(LogType type, const QStringList& lines) const
{
    if (!isEnabled(type))
        return;
    // The message is left empty because writeLines builds it from the lines.
    LogOutput::writeLines(LogRecord{type, m_subsystem, m_category, QString()}, lines);
}
