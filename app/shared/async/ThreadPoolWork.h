#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of `pool` (the global pool unless told otherwise)
// and resumes the awaiting coroutine on its own thread with the result.
// Whatever `work` throws, CancellationError included, is rethrown to the
// awaiting coroutine unchanged (QtConcurrent alone would wrap it).
//
// The work must not touch main-thread objects; it takes a CancellationToken
// copy by value to notice a cancel (token.throwIfCancelled() between items).
// Awaiting does not end early on cancel: the work decides when to stop.
//
// g++ 12 destroys some temporaries of a co_await expression twice: a lambda
// that captures by value, a std::function made from one, an awaiter object.
// So build the task first and await the named local:
//     auto work = runInThreadPool([token, files] { ... });
//     auto freed = co_await work;
// never  co_await runInThreadPool([token, files] { ... });
template<typename Work>
auto runInThreadPool(Work work, QThreadPool* pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        QFuture<std::exception_ptr> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr();
            } catch (...) {
                return std::current_exception();
            }
        });
        std::exception_ptr failure = co_await future;
        if (failure)
            std::rethrow_exception(failure);
    } else {
        // Awaiting a QFuture hands out a copy of its result: the value is
        // shared instead, so that a large one (a scan's hundred thousand
        // items) is moved to the awaiting coroutine, never copied.
        struct Outcome {
            std::shared_ptr<Result> value;
            std::exception_ptr failure;
        };
        QFuture<Outcome> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
            Outcome result;
            try {
                result.value = std::make_shared<Result>(work());
            } catch (...) {
                result.failure = std::current_exception();
            }
            return result;
        });
        Outcome outcome = co_await future;
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        co_return std::move(*outcome.value);
    }
}
