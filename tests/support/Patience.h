// How long the tests wait for something they expect to happen. One bound for
// every wait of the test kit: a slow or shared machine makes the awaited
// event late, never absent, so the bound is far beyond any honest delay and
// only ends a real hang, which then fails the test with a message of its own.
// The build sets it (cmake/VuruvizidTesting.cmake), scaled for the
// sanitizers, and counts CTest's time limits in it too.
#pragma once

#ifndef VURUVIZID_TEST_PATIENCE_SECONDS
#error "VURUVIZID_TEST_PATIENCE_SECONDS comes from the build's test settings"
#endif

#include <chrono>
#include <thread>

namespace testsupport {

inline std::chrono::milliseconds patience()
{
    return std::chrono::seconds(VURUVIZID_TEST_PATIENCE_SECONDS);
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
