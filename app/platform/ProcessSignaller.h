#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// Sends a signal to a process the user picked from a list, and only to that
// process: a pid that was reused by a newer process is left alone. The init
// process and the application's own process (or the leader of its process
// group, whose end takes the application with it) are never signalled: a
// list of the user's busiest processes can show them, and a click must not
// bring down the session or the application.
class ProcessSignaller {
public:
    enum class Outcome {
        signalled,
        invalidProcessId, // 0 or negative: kill(2) would reach a whole group
        protectedProcess, // pid 1, the application itself or the leader of its process group
        processChanged,   // gone, or a different process now holds the id
        failed,           // the kernel refused (permission, ...)
    };

    explicit ProcessSignaller(QString procRoot = QStringLiteral("/proc"));

    // `expectedStartTime` is the start time recorded when the process was
    // listed (ProcessRecord::startTime).
    Outcome signal(int32_t pid, uint64_t expectedStartTime, int signalNumber) const;

private:
    QString m_procRoot;
};

} // namespace platform
