/*
 * Keeps one process-wide count of held bytes against a limit that can be changed, both as relaxed
 * atomics. A take adds to the count with a compare-and-swap loop and refuses without counting
 * anything once the sum would pass the limit. A give subtracts.
 */
#include "body_budget.h"

#include <atomic>

namespace {
std::atomic<uint64_t> held{0};
std::atomic<uint64_t> limit{KWVC_BODY_BUDGET};
} // namespace

bool kwvc_body_budget_take(uint64_t bytes)
{
    uint64_t now = held.load(std::memory_order_relaxed);
    do {
        // The check is written as now > limit - bytes so that now + bytes cannot wrap; with limit
        // 100 and bytes 30, a held count of 71 is refused and 70 fits.
        if (bytes > limit.load(std::memory_order_relaxed) || now > limit.load(std::memory_order_relaxed) - bytes)
            return false;
    } while (!held.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
    return true;
}

void kwvc_body_budget_give(uint64_t bytes)
{
    if (bytes)
        held.fetch_sub(bytes, std::memory_order_relaxed);
}

uint64_t kwvc_body_budget_held() { return held.load(std::memory_order_relaxed); }

uint64_t kwvc_body_budget_limit() { return limit.load(std::memory_order_relaxed); }

uint64_t kwvc_body_budget_set_limit(uint64_t bytes) { return limit.exchange(bytes); }
