#pragma once

#include "shared/logging/LogRecord.h"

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
    static void write(const LogRecord& record);

    // An empty sink restores the journal. Returns the sink that was installed.
    static LogSink setSink(LogSink sink);
    static bool setDebugEnabled(bool enabled);
};
