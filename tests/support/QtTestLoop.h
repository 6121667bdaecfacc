#pragma once

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace testsupport {

// Spins the Qt event loop until `condition` holds or `timeout` passes.
// Returns whether the condition held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Spins the event loop for `duration`, letting queued work run.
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
