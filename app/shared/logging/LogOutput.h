#pragma once

#include "shared/logging/LogRecord.h"

#include <QStringList>

#include <functional>

using LogSink = std::function<void(const LogRecord&)>;

// The one place every logger writes through. By default lines go to the
// journal (or standard error); a sink installed here receives them instead,
// which is how tests read what was logged.
class LogOutput {
public:
    // Debug lines are produced only when enabled (VURUVIZID_LOG_DEBUG=1 or a
    // capturing sink), so a disabled level costs no formatting.
    static bool isEnabled(LogType type);
    // Writes one line: control characters in the message are escaped
    // (escapedLogLine), so no text inside it can start another line or reach
    // the terminal as a command.
    static void write(const LogRecord& record);
    // Writes a block of lines as one record (a dump's box): each line is
    // escaped on its own and the lines are joined by the only newlines the
    // record holds. `record.message` is ignored.
    static void writeLines(const LogRecord& record, const QStringList& lines);
    // Writes each message as a record of its own, as write() would one after
    // another, but together: the sink is looked up once and the journal or
    // standard error is written in one go. `record.message` is ignored.
    static void writeEach(const LogRecord& record, const QStringList& messages);

    // An empty sink restores the journal. Returns the sink that was installed.
    static LogSink setSink(LogSink sink);
    static bool setDebugEnabled(bool enabled);
};
