#pragma once

#include "shared/async/Subscription.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Published state of a main-thread object: the value now, and a stream of its
// later values for whoever subscribes.
//
//   class MyService {
//   public:
//       Publisher<double> progressPublisher() const { return m_progress; }
//   private:
//       PublishedValue<double> m_progress{0.0, PublishedRepeats::Skip};
//   };
//   m_progress.set(0.5);                       // main thread
//   m_progress.post(0.5);                      // any thread: queued to the main thread
//   auto sub = service.progressPublisher().subscribe([](double v) { ... });
//
// A new subscriber gets the current value first (PublishedStart::WithCurrentValue)
// unless it asks for later values only. PublishedRepeats::Skip leaves out a value
// equal to the current one, for the streams that are "without repeated values";
// the default delivers every assignment. Deliveries are synchronous and in
// subscription order. A Qt property that mirrors a PublishedValue emits its
// NOTIFY signal from a subscription or next to set().

enum class PublishedStart { WithCurrentValue, WithLaterValuesOnly };
enum class PublishedRepeats { Deliver, Skip };

namespace detail {

template<typename T>
struct PublishedState {
    using Handler = std::function<void(const T&)>;
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };

    T value;
    // Set only for values "without repeated values"; needs T's ==.
    std::function<bool(const T&, const T&)> isRepeat;
    std::uint64_t nextId = 1;
    std::vector<Entry> subscribers;

    void assign(T newValue)
    {
        if (isRepeat && isRepeat(newValue, value))
            return;
        value = std::move(newValue);
        // A copy, so a handler may subscribe or unsubscribe while we deliver;
        // one that is unsubscribed meanwhile is skipped.
        const auto snapshot = subscribers;
        const T delivered = value;
        for (const auto& entry : snapshot) {
            if (isSubscribed(entry.id))
                (*entry.handler)(delivered);
        }
    }

    bool isSubscribed(std::uint64_t id) const
    {
        for (const auto& entry : subscribers) {
            if (entry.id == id)
                return true;
        }
        return false;
    }

    void remove(std::uint64_t id)
    {
        std::erase_if(subscribers, [id](const Entry& entry) { return entry.id == id; });
    }
};

} // namespace detail

// The read side: what a consumer is handed. Copies refer to the same value.
template<typename T>
class Publisher {
public:
    const T& value() const { return m_state->value; }

    [[nodiscard]] Subscription subscribe(std::function<void(const T&)> handler,
                                         PublishedStart start = PublishedStart::WithCurrentValue) const
    {
        const auto id = m_state->nextId++;
        auto shared = std::make_shared<std::function<void(const T&)>>(std::move(handler));
        m_state->subscribers.push_back({id, shared});
        std::weak_ptr<detail::PublishedState<T>> weakState = m_state;
        Subscription subscription([weakState, id] {
            if (auto state = weakState.lock())
                state->remove(id);
        });
        if (start == PublishedStart::WithCurrentValue) {
            const T current = m_state->value;
            (*shared)(current);
        }
        return subscription;
    }

protected:
    explicit Publisher(std::shared_ptr<detail::PublishedState<T>> state)
        : m_state(std::move(state))
    {
    }

    std::shared_ptr<detail::PublishedState<T>> m_state;
};

// The write side, owned by the object whose state it is.
template<typename T>
class PublishedValue : public Publisher<T> {
public:
    explicit PublishedValue(T initial = T{})
        : Publisher<T>(std::make_shared<detail::PublishedState<T>>(detail::PublishedState<T>{std::move(initial), {}, 1, {}}))
    {
    }
    // A template so that only values built with a repeats policy need ==.
    template<typename Value = T>
    PublishedValue(Value initial, PublishedRepeats repeats)
        : PublishedValue(T(std::move(initial)))
    {
        if (repeats == PublishedRepeats::Skip)
            this->m_state->isRepeat = [](const T& a, const T& b) { return a == b; };
    }
    PublishedValue(const PublishedValue&) = delete;
    PublishedValue& operator=(const PublishedValue&) = delete;

    // Main thread only.
    void set(T value) { this->m_state->assign(std::move(value)); }

    // From any thread: the value is assigned on the main thread, in order, as
    // long as this PublishedValue still exists then.
    void post(T value)
    {
        std::weak_ptr<detail::PublishedState<T>> weakState = this->m_state;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakState, value = std::move(value)]() mutable {
                if (auto state = weakState.lock())
                    state->assign(std::move(value));
            },
            Qt::QueuedConnection);
    }

    Publisher<T> publisher() const { return *this; }
};
