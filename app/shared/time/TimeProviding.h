#pragma once

#include "shared/model/Date.h"

// The clock that services are given, so tests can set the time.
class TimeProviding {
public:
    virtual ~TimeProviding() = default;
    virtual Date now() const = 0;
};
