#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer that runs its action once, unless stopped or started again first.
// The account page's debounce and time-out take one through a factory, so a
// test moves time by firing it instead of waiting.
class SingleShotTimer {
public:
    virtual ~SingleShotTimer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> action) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using SingleShotTimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;

// Timers of the Qt event loop (the application's).
SingleShotTimerFactory qtSingleShotTimers();
