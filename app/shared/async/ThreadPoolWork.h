#pragma once

#include "platform/ThreadHandOver.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of `pool` (the global pool unless told otherwise)
// and resumes the awaiting coroutine on its own thread with the result.
// Whatever `work` throws, CancellationError included, is rethrown to the
// awaiting coroutine unchanged.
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

namespace detail {

// What a piece of work gives back: its value, or what it threw.
template<typename Result>
struct PoolWorkOutcome {
    std::optional<Result> value;
    std::exception_ptr failure;
};
template<>
struct PoolWorkOutcome<void> {
    std::exception_ptr failure;
};

// The work and its outcome cross between threads only in memory of this
// layer's own: the job is whole before it is posted, and the outcome is
// written before the promise is finished, so those two points are the whole
// hand-over (ThreadHandOver.h tells ThreadSanitizer of both). A value travels
// by move; a QFuture's result would be copied out through Qt's own store.
template<typename Work>
class PoolWorkJob final : public QRunnable {
public:
    using Result = std::invoke_result_t<Work&>;

    PoolWorkJob(Work work, std::shared_ptr<PoolWorkOutcome<Result>> outcome, QPromise<void> done)
        : m_work(std::move(work))
        , m_outcome(std::move(outcome))
        , m_done(std::move(done))
    {
    }

    void run() override
    {
        platform::takeOver(this);
        try {
            if constexpr (std::is_void_v<Result>)
                (*m_work)();
            else
                m_outcome->value.emplace((*m_work)());
        } catch (...) {
            m_outcome->failure = std::current_exception();
        }
        // What the work captured goes before the caller resumes, on this
        // thread, as it was used.
        m_work.reset();
        platform::handOver(m_outcome.get());
        m_done.finish();
    }

private:
    std::optional<Work> m_work;
    std::shared_ptr<PoolWorkOutcome<Result>> m_outcome;
    QPromise<void> m_done;
};

} // namespace detail

template<typename Work>
auto runInThreadPool(Work work, QThreadPool* pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    auto outcome = std::make_shared<detail::PoolWorkOutcome<Result>>();
    QPromise<void> done;
    QFuture<void> finished = done.future();
    done.start();
    auto* job = new detail::PoolWorkJob<Work>(std::move(work), outcome, std::move(done));
    platform::handOver(job);
    pool->start(job);
    co_await finished;
    platform::takeOver(outcome.get());
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome->value);
}
