/*
 * Pairs each pid of a listed process with the start time read when the list arrived, then sends
 * SIGKILL through the signaller along with that remembered start time. `remember` must run before
 * `quit`, and `leavesTheList` decides from the outcome whether the row goes.
 */
#include "screens/performance/ProcessQuitter.h"

#include "platform/ProcProcessTableReader.h"

#include <csignal>
#include <memory>

ProcessQuitter::ProcessQuitter()
    : ProcessQuitter(
          [table = std::make_shared<platform::ProcProcessTableReader>()](int32_t pid) { return table->readStartTime(pid); },
          [signaller = std::make_shared<platform::ProcessSignaller>()](int32_t pid, uint64_t startTime, int number) {
              return signaller->signal(pid, startTime, number);
          })
{
}

ProcessQuitter::ProcessQuitter(StartTimeOf startTimeOf, Signal signal)
    : m_startTimeOf(std::move(startTimeOf))
    , m_signal(std::move(signal))
{
}

void ProcessQuitter::remember(const std::vector<ProcessCPUInfo>& processes)
{
    // A pid from an earlier list cannot be quit once a new list arrives without it.
    m_startTimes.clear();
    for (const ProcessCPUInfo& process : processes) {
        if (process.pid <= 0)
            continue;
        // A pid whose start time cannot be read is not remembered, so quitting it later gives
        // processChanged.
        if (const auto startTime = m_startTimeOf(process.pid))
            m_startTimes[process.pid] = *startTime;
    }
}

ProcessQuitter::Outcome ProcessQuitter::quit(const ProcessCPUInfo& process) const
{
    if (process.pid <= 0)
        return Outcome::invalidProcessId;
    const auto known = m_startTimes.find(process.pid);
    // leavesTheList counts this outcome as gone, so the row is dropped without any signal being
    // sent.
    if (known == m_startTimes.end())
        return Outcome::processChanged;
    return m_signal(process.pid, known->second, SIGKILL);
}

bool ProcessQuitter::leavesTheList(Outcome outcome)
{
    return outcome == Outcome::signalled || outcome == Outcome::processChanged;
}
