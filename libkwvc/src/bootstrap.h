// Asking for a bootstrap run. The run itself (server lists, benchmark,
// settings) lands with the bootstrap; until then a request is counted and
// answered as accepted.
#pragma once

#include <cstdint>

enum : uint32_t {
    BOOTSTRAP_REQUEST_ERROR = 1,
    BOOTSTRAP_SETTINGS_CHANGED = 2,
    BOOTSTRAP_TIMER_EXPIRED = 4,
    BOOTSTRAP_NETWORK_RENEWAL = 8,
    BOOTSTRAP_APPLICATION_INIT = 16,
};

int start_bootstrap(uint32_t reason);
// Hands the process-wide state the bootstrap's part of its life cycle.
void bootstrap_attach();
int bootstrap_timer_init();
void bootstrap_timer_free();
bool bootstrap_running_nolock();
// How many runs were asked for with each reason bit since load (diagnostics and tests).
uint32_t bootstrap_request_count(uint32_t reason);
