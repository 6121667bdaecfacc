#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <mutex>

// Lets asynchronous operations take turns: each waits (suspended, never
// blocking its thread) until every earlier holder has left. Holding a turn
// across awaits is the point, which a plain mutex cannot do on one thread.
class SerialGate {
public:
    // Leaves the gate when it goes out of scope.
    class Turn {
    public:
        Turn() = default;
        explicit Turn(std::shared_ptr<QPromise<void>> promise) : m_promise(std::move(promise)) {}
        Turn(Turn&&) noexcept = default;
        Turn& operator=(Turn&& other) noexcept
        {
            leave();
            m_promise = std::move(other.m_promise);
            return *this;
        }
        ~Turn() { leave(); }
        void leave()
        {
            if (m_promise) {
                m_promise->finish();
                m_promise.reset();
            }
        }

    private:
        std::shared_ptr<QPromise<void>> m_promise;
    };

    QCoro::Task<Turn> enter();

private:
    std::mutex m_mutex;
    QFuture<void> m_last;
};
