#pragma once

#include "shared/time/TimeProviding.h"

// The system's wall clock.
class TimeProvider final : public TimeProviding {
public:
    Date now() const override;
};
