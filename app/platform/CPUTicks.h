#pragma once

#include <cstdint>

namespace platform {

// The machine's accumulated processor time in the four classes the monitors
// report, summed over all processors. The counters are kept at 32 bits, so
// they wrap modulo 2^32 and every difference must be taken in 32-bit
// arithmetic.
struct CPUTicks {
    uint32_t user = 0;
    uint32_t system = 0;
    uint32_t idle = 0;
    uint32_t nice = 0;
};

} // namespace platform
