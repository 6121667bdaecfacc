/*
 * Routes every record either to an installed sink or to the journal writer, escaping each message
 * line first. The sink is held as a shared_ptr behind a mutex. A writer copies that pointer under
 * the lock and calls the sink outside it, so replacing the sink meanwhile keeps the called
 * function alive. The debug switch is an atomic, seeded from the environment on first use.
 */
#include "shared/logging/LogOutput.h"

#include "platform/JournalWriter.h"
#include "shared/logging/LogLineEscaping.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::mutex sinkMutex;
std::shared_ptr<const LogSink> installedSink;

std::atomic<bool>& debugEnabled()
{
    // Any nonzero integer value enables debug; an unset or non-numeric variable reads as 0, which
    // leaves it off.
    static std::atomic<bool> enabled(qEnvironmentVariableIntValue("VURUVIZID_LOG_DEBUG") != 0);
    return enabled;
}

std::shared_ptr<const LogSink> currentSink()
{
    std::lock_guard lock(sinkMutex);
    return installedSink;
}

} // namespace

bool LogOutput::isEnabled(LogType type)
{
    // Debug is the only level that can be switched off; every other type is always enabled.
    return type != LogType::debug || debugEnabled().load();
}

namespace {

void deliver(const LogRecord& escaped)
{
    // An installed sink replaces the journal completely for this record.
    if (const auto sink = currentSink()) {
        (*sink)(escaped);
        return;
    }
    platform::JournalWriter::write(syslogPriority(escaped.type), escaped.subsystem.toUtf8(),
                                   escaped.category.toUtf8(), escaped.message.toUtf8());
}

} // namespace

void LogOutput::write(const LogRecord& record)
{
    LogRecord escaped = record;
    escaped.message = escapedLogLine(record.message);
    deliver(escaped);
}

void LogOutput::writeLines(const LogRecord& record, const QStringList& lines)
{
    QStringList escapedLines;
    escapedLines.reserve(lines.size());
    for (const QString& line : lines)
        escapedLines.append(escapedLogLine(line));
    LogRecord escaped = record;
    // Escaping each line before the join keeps the joining newlines the only real ones: a newline
    // inside a line becomes the two characters \n.
    escaped.message = escapedLines.join(QLatin1Char('\n'));
    deliver(escaped);
}

void LogOutput::writeEach(const LogRecord& record, const QStringList& messages)
{
    LogRecord escaped = record;
    // The sink is fetched once, so a sink swapped during the batch does not split it. One record
    // copy is reused for every message.
    if (const auto sink = currentSink()) {
        for (const QString& message : messages) {
            escaped.message = escapedLogLine(message);
            (*sink)(escaped);
        }
        return;
    }
    QList<QByteArray> lines;
    lines.reserve(messages.size());
    for (const QString& message : messages)
        lines.append(escapedLogLine(message).toUtf8());
    platform::JournalWriter::writeEach(syslogPriority(record.type), record.subsystem.toUtf8(), record.category.toUtf8(),
                                       lines);
}

LogSink LogOutput::setSink(LogSink sink)
{
    std::lock_guard lock(sinkMutex);
    LogSink previous = installedSink ? *installedSink : LogSink();
    // An empty function is stored as null, so deliver falls back to the journal.
    installedSink = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    return previous;
}

bool LogOutput::setDebugEnabled(bool enabled)
{
    // exchange returns the previous setting, which LogCapture restores later.
    return debugEnabled().exchange(enabled);
}
