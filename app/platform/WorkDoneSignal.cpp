#include "WorkDoneSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {

int openEventDescriptor()
{
    const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open an eventfd to wait for work");
    return descriptor;
}

} // namespace

WorkDoneSignal::WorkDoneSignal()
    : m_descriptor(openEventDescriptor())
{
}

WorkDoneSignal::~WorkDoneSignal()
{
    ::close(m_descriptor);
}

void WorkDoneSignal::send() noexcept
{
    m_sent.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // Never fails but for an overflowing count, which one write cannot reach.
    [[maybe_unused]] const ssize_t written = ::write(m_descriptor, &one, sizeof one);
}

void WorkDoneSignal::drain() const noexcept
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_descriptor, &count, sizeof count);
}

WorkDoneWait::WorkDoneWait(std::shared_ptr<WorkDoneSignal> signal)
    : m_signal(std::move(signal))
{
}

WorkDoneWait::~WorkDoneWait()
{
    // Deleted here only when the waiting coroutine goes before the work is
    // done: once it resumed, the watch was handed to its event loop to delete.
    delete m_watch;
}

void WorkDoneWait::suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    // Watched from the awaiting thread's loop: a send() that came before
    // this leaves the eventfd readable, so the watch fires at once.
    m_watch = new QSocketNotifier(m_signal->descriptor(), QSocketNotifier::Read);
    QObject::connect(m_watch, &QSocketNotifier::activated, m_watch, [this] { onReadable(); });
}

void WorkDoneWait::onReadable()
{
    m_signal->drain();
    if (!m_signal->sent())
        return;
    // The coroutine may end, and this wait with it, before resume() returns:
    // the watch stops now and goes once its signal has returned.
    m_watch->setEnabled(false);
    m_watch->deleteLater();
    m_watch = nullptr;
    m_waiting.resume();
}

} // namespace platform
