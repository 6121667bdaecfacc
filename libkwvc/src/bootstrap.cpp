#include "bootstrap.h"

#include <atomic>

#include "global_state.h"
#include "kwvapora.h"
#include "unix/kwvc_log.h"

static std::atomic<uint32_t> requests_by_reason[5];

static int reason_index(uint32_t reason)
{
    for (int bit = 4; bit >= 0; --bit)
        if (reason & (1u << bit))
            return bit;
    return 4;
}

int start_bootstrap(uint32_t reason)
{
    global_lock();
    bool initialised = global_state.ref_count > 0;
    bool suspended = global_state.suspend_all;
    global_unlock();
    if (!initialised)
        return 0;
    if (suspended)
        return KWVAPORA_ESUSPENDED;
    requests_by_reason[reason_index(reason)].fetch_add(1);
    KWVC_LOG(3, "bootstrap requested, reason %u\n", reason);
    return 0;
}

int bootstrap_timer_init() { return 0; }
void bootstrap_timer_free() {}
bool bootstrap_running_nolock() { return (global_state.flags & GLOBAL_STATE_F_BOOTSTRAP_RUNNING) != 0; }

uint32_t bootstrap_request_count(uint32_t reason) { return requests_by_reason[reason_index(reason)].load(); }

void bootstrap_attach()
{
    static const global_state_bootstrap_hooks hooks{start_bootstrap, bootstrap_timer_init, bootstrap_timer_free};
    global_state_set_bootstrap_hooks(&hooks);
}
