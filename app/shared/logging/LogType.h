#pragma once

// The unified log's message types. Warnings go out at the error type and
// notices and successes share the default one, as the application always did.
enum class LogType {
    debug,
    info,
    standard, // the log's "default" type
    error,
    fault,
};

// The journal priority (syslog level) a type is written at.
int syslogPriority(LogType type);
