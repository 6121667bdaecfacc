#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Work for a pool thread, started outside any co_await expression.
//
// Every coroutine of this folder awaits only named futures and tasks: g++ 12
// destroys temporaries of a co_await expression twice (lambdas, their
// captures, argument copies), so the expression never builds one.
template<typename Work>
auto startInPool(Work work, QThreadPool* pool = QThreadPool::globalInstance())
{
    return QtConcurrent::run(pool, std::move(work));
}

// The value of a pool job that may throw: the exception travels as a value and
// is rethrown by get() on the awaiting side.
template<typename T>
struct PoolOutcome {
    std::optional<T> value;
    std::exception_ptr failure;

    T get() &&
    {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
};

template<typename Work>
auto startCatchingInPool(Work work, QThreadPool* pool = QThreadPool::globalInstance())
{
    using Result = std::invoke_result_t<Work&>;
    return QtConcurrent::run(pool, [work = std::move(work)]() mutable {
        PoolOutcome<Result> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
}
