#pragma once

#include <QByteArray>
#include <QList>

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

    // The same for several messages, each an entry (a line) of its own, written
    // together: standard error gets them in one write.
    static void writeEach(int syslogPriority, const QByteArray& subsystem, const QByteArray& category,
                          const QList<QByteArray>& messages);

    static bool journalAvailable();
};

} // namespace platform
