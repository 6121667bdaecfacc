#pragma once

#include <QByteArray>

namespace platform {

// Where the application's log lines end up on Linux: the systemd journal when
// the machine runs one, otherwise standard error. The journal is chosen once,
// from whether its socket exists, so a process never splits its lines between
// the two.
class JournalWriter {
public:
    // syslog priority (LOG_DEBUG ... LOG_CRIT); subsystem and category become
    // journal fields so a reader can filter one component's lines.
    static void write(int syslogPriority, const QByteArray& subsystem, const QByteArray& category,
                      const QByteArray& message);

    static bool journalAvailable();
};

} // namespace platform
