// Times a span of work for a test that bounds how long it may take, allowing
// for the machine's load: the span less the time this process's threads
// stood ready to run while other programs held the processors (the kernel's
// run-queue wait, /proc/self/task/*/schedstat). On an idle machine that is
// the plain span; on a shared one it is what the span would have been had
// the work had the processors it asked for. Time the work spends waiting for
// its own timers is not taken off, so a wait that lasts too long still shows.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>

namespace testsupport {

class LoadAdjustedStopwatch {
public:
    LoadAdjustedStopwatch() : m_started(std::chrono::steady_clock::now()), m_waitedAtStart(runQueueWaits()) {}

    std::chrono::milliseconds elapsed() const
    {
        const auto span = std::chrono::steady_clock::now() - m_started;
        std::chrono::nanoseconds waited{0};
        // Threads that began after the start waited all their time within
        // the span; threads that ended meanwhile are no longer listed, so
        // their wait is not taken off (the measure errs on the long side).
        for (const auto& [thread, total] : runQueueWaits()) {
            const auto before = m_waitedAtStart.find(thread);
            waited += total - (before == m_waitedAtStart.end() ? std::chrono::nanoseconds{0} : before->second);
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(span - std::min(waited, span));
    }

private:
    // Each thread's run-queue wait so far: the second field of its schedstat.
    static std::map<std::string, std::chrono::nanoseconds> runQueueWaits()
    {
        std::map<std::string, std::chrono::nanoseconds> waits;
        DIR* tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return waits;
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
            std::uint64_t running = 0, waiting = 0;
            if (stat >> running >> waiting)
                waits[entry->d_name] = std::chrono::nanoseconds(waiting);
        }
        ::closedir(tasks);
        return waits;
    }

    std::chrono::steady_clock::time_point m_started;
    std::map<std::string, std::chrono::nanoseconds> m_waitedAtStart;
};

} // namespace testsupport
