#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace testsupport {

// Spins the Qt event loop until `condition` holds or `timeout` passes.
// Returns whether the condition held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Spins the event loop for `duration`, letting queued work run.
void processEventsFor(std::chrono::milliseconds duration);

// Runs a coroutine to completion on the event loop and returns its value
// (rethrowing what it threw).
template<typename T>
T runTask(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace testsupport
