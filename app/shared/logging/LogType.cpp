/*
 * Maps each log type to a syslog level: standard becomes notice, fault becomes critical, and a
 * value outside the enumerators falls back to info.
 */
#include "shared/logging/LogType.h"

#include <syslog.h>

int syslogPriority(LogType type)
{
    switch (type) {
    case LogType::debug:
        return LOG_DEBUG;
    case LogType::info:
        return LOG_INFO;
    case LogType::standard:
        return LOG_NOTICE;
    case LogType::error:
        return LOG_ERR;
    case LogType::fault:
        return LOG_CRIT;
    }
    return LOG_INFO;
}
