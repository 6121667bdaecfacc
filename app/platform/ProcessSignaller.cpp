#include "platform/ProcessSignaller.h"

#include "platform/ProcProcessTableReader.h"

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// A pidfd pins the process: once it is open, the id cannot pass to another
// process before the signal is sent, so checking the start time through it
// leaves no window for reuse.
int openProcessHandle(int32_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int sendThroughHandle(int handle, int signalNumber)
{
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, handle, signalNumber, nullptr, 0));
#else
    (void)handle;
    (void)signalNumber;
    errno = ENOSYS;
    return -1;
#endif
}

bool isProtected(int32_t pid)
{
    return pid == 1 || pid == ::getpid() || pid == ::getpgrp();
}

} // namespace

ProcessSignaller::ProcessSignaller(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

ProcessSignaller::Outcome ProcessSignaller::signal(int32_t pid, uint64_t expectedStartTime,
                                                   int signalNumber) const
{
    if (pid <= 0)
        return Outcome::invalidProcessId;
    if (isProtected(pid))
        return Outcome::protectedProcess;
    const ProcProcessTableReader table(m_procRoot);
    const int handle = openProcessHandle(pid);
    if (handle < 0 && errno == ESRCH)
        return Outcome::processChanged;
    const auto startTime = table.readStartTime(pid);
    if (!startTime || *startTime != expectedStartTime) {
        if (handle >= 0)
            ::close(handle);
        return Outcome::processChanged;
    }
    int result = 0;
    if (handle >= 0) {
        result = sendThroughHandle(handle, signalNumber);
        ::close(handle);
    } else {
        // Kernels before 5.3 have no pidfd; the start-time check just above
        // keeps the remaining window small.
        result = ::kill(pid, signalNumber);
    }
    if (result == 0)
        return Outcome::signalled;
    return errno == ESRCH ? Outcome::processChanged : Outcome::failed;
}

} // namespace platform
