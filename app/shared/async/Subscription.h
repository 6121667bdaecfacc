#pragma once

#include <functional>
#include <utility>
#include <vector>

// Keeps one subscription to a Publisher alive; destroying or cancelling it
// stops the deliveries. Engines keep theirs in a `cancellables` list and drop
// them all at once with clear().
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> canceller)
        : m_canceller(std::move(canceller))
    {
    }
    Subscription(Subscription&& other) noexcept
        : m_canceller(std::exchange(other.m_canceller, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_canceller = std::exchange(other.m_canceller, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto canceller = std::exchange(m_canceller, nullptr))
            canceller();
    }
    bool isActive() const { return static_cast<bool>(m_canceller); }

private:
    std::function<void()> m_canceller;
};

using Subscriptions = std::vector<Subscription>;
