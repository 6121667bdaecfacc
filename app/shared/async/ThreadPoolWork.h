#pragma once

#include "platform/WorkDoneSignal.h"
#include "platform/WorkerPool.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of `pool` (the shared pool unless told otherwise)
// and resumes the awaiting coroutine on its own thread with the result.
// Whatever `work` throws, CancellationError included, is rethrown to the
// awaiting coroutine unchanged. When no descriptor is left to wait with, the
// work never starts and the task throws std::system_error.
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

// The work crosses to its thread through the pool's queue, under the pool's
// lock; its outcome comes back written before the done signal is sent, which
// the awaiting thread sees before it reads the outcome. Every step of that
// hand-over is one ThreadSanitizer sees. A value travels by move.
template<typename Work>
class PoolWorkJob final : public platform::WorkerPool::Job {
public:
    using Result = std::invoke_result_t<Work&>;

    PoolWorkJob(Work work, std::shared_ptr<PoolWorkOutcome<Result>> outcome,
                std::shared_ptr<platform::WorkDoneSignal> done)
        : m_work(std::move(work))
        , m_outcome(std::move(outcome))
        , m_done(std::move(done))
    {
    }

    void run() noexcept override
    {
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
        m_done->send();
    }

private:
    std::optional<Work> m_work;
    std::shared_ptr<PoolWorkOutcome<Result>> m_outcome;
    std::shared_ptr<platform::WorkDoneSignal> m_done;
};

} // namespace detail

template<typename Work>
auto runInThreadPool(Work work, platform::WorkerPool& pool = platform::WorkerPool::shared())
    -> QCoro::Task<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    auto outcome = std::make_shared<detail::PoolWorkOutcome<Result>>();
    auto done = std::make_shared<platform::WorkDoneSignal>();
    pool.start(std::make_unique<detail::PoolWorkJob<Work>>(std::move(work), outcome, done));
    platform::WorkDoneWait finished(std::move(done));
    co_await finished;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome->value);
}
