// How long the tests wait for something they expect to happen. One bound for
// every wait of the test kit: a slow or shared machine makes the awaited
// event late, never absent, so the bound is far beyond any honest delay and
// only ends a real hang, which then fails the test with a message of its own.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

inline std::chrono::milliseconds patience()
{
    // The sanitizers make the code several times slower, and a loaded
    // machine slows it again.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int slowdown = 3;
#else
    constexpr int slowdown = 1;
#endif
    // Three minutes: the longest honest wait is a whole smart scan through a
    // window on a loaded machine, paced to the second.
    return std::chrono::seconds(180) * slowdown;
}

// The same in whole milliseconds, for the calls that take an int (Qt's
// waitForFinished and its kin).
inline int patienceMs()
{
    return int(patience().count());
}

// Looks at `condition` every few milliseconds until it holds (true) or the
// patience runs out (false), for tests without an event loop.
template<typename Condition>
bool pollUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + patience();
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace testsupport
