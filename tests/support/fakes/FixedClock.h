#pragma once

#include "shared/time/TimeProviding.h"

// A clock that tells the time the test set, and only that.
class FixedClock : public TimeProviding {
public:
    explicit FixedClock(Date now = Date(1000.0))
        : current(now)
    {
    }

    Date current;
    Date now() const override { return current; }
};
