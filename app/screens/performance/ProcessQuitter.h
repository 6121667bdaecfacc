#pragma once

#include "platform/ProcessSignaller.h"
#include "shared/model/ProcessCPUInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Quits the processes of the CPU optimizer's list, and only those: each
// process's start time is taken when the list arrives, and the signal goes
// through the platform's signaller, which sends it through a pidfd only while
// the pid still belongs to a process of that start time (never to pid 1, to
// the application or to its group). A listed process the signaller has not
// seen again counts as gone.
class ProcessQuitter {
public:
    using Outcome = platform::ProcessSignaller::Outcome;
    using StartTimeOf = std::function<std::optional<uint64_t>(int32_t pid)>;
    using Signal = std::function<Outcome(int32_t pid, uint64_t startTime, int signalNumber)>;

    // The running system's /proc and signaller.
    ProcessQuitter();
    ProcessQuitter(StartTimeOf startTimeOf, Signal signal);

    // Notes the start time of every process of a list shown to the user.
    void remember(const std::vector<ProcessCPUInfo>& processes);
    // Sends SIGKILL to the process the user saw.
    Outcome quit(const ProcessCPUInfo& process) const;

    // The process is no more (it was ended, or it had ended or been replaced
    // already): its row goes. A refusal (not permitted, protected, invalid id)
    // keeps the row: the process still runs.
    static bool leavesTheList(Outcome outcome);

private:
    StartTimeOf m_startTimeOf;
    Signal m_signal;
    std::map<int32_t, uint64_t> m_startTimes;
};
