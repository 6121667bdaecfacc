#pragma once

#include "support/Patience.h"

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace testsupport {

// Spins the Qt event loop until `condition` holds and returns true; false
// only when it still does not hold after the test kit's patience() (a hang).
// No wait for a thing that must happen has a bound of its own: a loaded
// machine makes it late, and lateness is not a fault.
bool waitUntil(const std::function<bool()>& condition);

// Spins the event loop for `duration`, letting queued work run: to watch for
// something that must not happen, or to let a moment pass. Never to wait for
// something that must happen (that is waitUntil).
void processEventsFor(std::chrono::milliseconds duration);

// Runs a coroutine to completion on the event loop and returns its value
// (rethrowing what it threw).
// QCoro::waitFor alone never returns when the task throws, so the failure is
// caught inside a wrapper coroutine and rethrown here.
template<typename T>
T runTask(QCoro::Task<T>&& task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [](QCoro::Task<T> inner, std::exception_ptr& caught) -> QCoro::Task<void> {
            try {
                co_await std::move(inner);
            } catch (...) {
                caught = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        auto wrapper = [](QCoro::Task<T> inner, std::exception_ptr& caught) -> QCoro::Task<std::optional<T>> {
            try {
                co_return co_await std::move(inner);
            } catch (...) {
                caught = std::current_exception();
                co_return std::nullopt;
            }
        };
        std::optional<T> result = QCoro::waitFor(wrapper(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace testsupport
