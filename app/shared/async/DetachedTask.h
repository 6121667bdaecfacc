#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

// Starts work that nobody awaits: an engine's run, a monitoring loop, the
// task a navigation request starts. It runs to its end on its own; a failure
// that escapes it is logged (a cancellation is not: nobody waits to hear of
// it). Stopping it is its token's business, not this helper's.
//
//     startDetached(performScan(std::move(run)));              // a member coroutine
//     startDetached([self]() -> QCoro::Task<void> {             // a coroutine lambda
//         if (self)
//             co_await self->runRequestFlow();
//     }, DetachedStart::afterCallerReturns);
//
// A coroutine lambda is only ever passed as the lambda, never called here
// first: its captures live in the lambda object, not in the coroutine, and
// this helper keeps that object alive until the task ends.
enum class DetachedStart {
    now,                 // runs up to its first suspension before startDetached() returns
    afterCallerReturns,  // begins from the event loop: the request changes nothing yet
};

void startDetached(std::function<QCoro::Task<void>()> body, DetachedStart start = DetachedStart::now);

namespace detail {

void reportDetachedFailure(std::exception_ptr failure);

template<typename T>
QCoro::Task<void> awaitDetached(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (...) {
        reportDetachedFailure(std::current_exception());
    }
}

} // namespace detail

// A task already started (a coroutine that is not a lambda with captures).
template<typename T>
void startDetached(QCoro::Task<T>&& task)
{
    // Dropping the outer task detaches it; its frame lives until its end.
    [[maybe_unused]] auto detached = detail::awaitDetached(std::move(task));
}
