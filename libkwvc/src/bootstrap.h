// The bootstrap: which cloud servers the library talks to, and with which
// settings. A run, on a thread of its own, asks the current server or the
// bootstrap server for the candidate list and the configuration, tests the
// candidates, installs runtime settings with the best two and, when no
// installation identifier is known, fetches one. Reasons that arrive while a
// run is under way make it run again; a finished run arms the timer for the
// next one.
#pragma once

#include <cstdint>

enum : uint32_t {
    BOOTSTRAP_REQUEST_ERROR = 1,
    BOOTSTRAP_SETTINGS_CHANGED = 2,
    BOOTSTRAP_TIMER_EXPIRED = 4,
    BOOTSTRAP_NETWORK_RENEWAL = 8,
    BOOTSTRAP_APPLICATION_INIT = 16,
};

// Asks for a run: 115 a thread was started, 114 a run is under way and will
// run again, 11 postponed (a request error soon after a success), 701
// suspended, 22 neither a bootstrap server nor a usable static list, 20024
// no thread, 0 the library is not initialised.
int start_bootstrap(uint32_t reason);
// Hands the process-wide state the bootstrap's part of its life cycle.
void bootstrap_attach();
int bootstrap_timer_init();
void bootstrap_timer_free();
bool bootstrap_running_nolock();
// Waits for a run under way to end and joins its thread (teardown, before
// the network thread that carries its requests stops). Global mutex held; it
// is released while waiting.
void bootstrap_join_nolock();
// The network thread sends the requests the bootstrap thread queued.
void bootstrap_send_pending();
// How many runs were asked for with each reason bit since load (diagnostics and tests).
uint32_t bootstrap_request_count(uint32_t reason);
// The delay the last finished run armed the timer with (tests).
uint32_t bootstrap_last_delay_ms();
// Test seam: the benchmark and error intervals (milliseconds) until the next
// configuration sets them.
void bootstrap_set_intervals(uint32_t interval_ms, uint32_t error_interval_ms);
