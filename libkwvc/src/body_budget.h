// One budget for the bytes held in reply bodies across the process: a
// reply's buffer counts from its first allocation until the response that
// took it over is freed. A single reply is also capped (KWVC_MAX_BODY), but
// many concurrent large replies (inflated bombs above all) would still add
// up to gigabytes without a bound on their sum.
#pragma once

#include <cstdint>

constexpr uint64_t KWVC_BODY_BUDGET = 256ull * 1024 * 1024;

// Counts `bytes` against the budget; false (and nothing counted) when they
// do not fit.
bool kwvc_body_budget_take(uint64_t bytes);
void kwvc_body_budget_give(uint64_t bytes);
uint64_t kwvc_body_budget_held();
uint64_t kwvc_body_budget_limit();
// Changes the bound (tests use a small one); returns the previous bound.
uint64_t kwvc_body_budget_set_limit(uint64_t bytes);
