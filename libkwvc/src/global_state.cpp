/*
 * Holds the library's process-wide record and manages its lifetime. The first global_state_init
 * builds a callback queue, a libevent base with a network thread (and, by default, a callback
 * thread), periodic events and the network-awareness watcher. The last global_state_uninit_nolock
 * waits for every context to leave, then tears these down in reverse order. Other threads hand
 * work to the network thread through global_state_run_on_network, and install new runtime settings
 * through set_runtime_configuration, which retires the old settings for rt_sweep_cb to release
 * later. One global mutex guards nearly all of it; the flags word is also read atomically without
 * the mutex.
 */
#include "global_state.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <event2/event.h>
#include <event2/thread.h>
#include <jansson.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

#include "kwvapora.h"
#include "kwvc_utils.h"
#include "proxy_auth.h"
#include "push_api.h"
#include "runtime_settings.h"
#include "ssl/ssl_ctx.h"
#include "unix/at_fork.h"
#include "unix/kwvc_log.h"
#include "unix/net_awareness.h"
#include "unix/resolv_conf.h"
#include "upload/upload.h"

// Its lists are usable only after global_state_construct has zeroed the record and initialised
// them.
global_state_t global_state;
pthread_mutex_t global_mutex = PTHREAD_MUTEX_INITIALIZER;
// Waited on for a library thread clearing its running flag and for the context list to empty.
pthread_cond_t global_cond = PTHREAD_COND_INITIALIZER;

namespace {

// Period of rt_sweep_cb, which releases retired runtime settings.
constexpr int RT_SWEEP_SECONDS = 30;
// Period of ssl_cache_expire_cb: 1800 s is every 30 minutes.
constexpr int SSL_CACHE_EXPIRE_SECONDS = 1800;
// The build's source revision; its first seven characters are the short
// revision of the version string.
constexpr char KWVC_REVISION[] = "d55a55c0e4a7b31f2c9d86e5b0a4f7c3e21d9b68";

// Read and written only under global_mutex, by the stopper, by run_on_network_cb and by the
// network thread after each loop return.
bool network_stop_requested = false;
// Optional: with null, every bootstrap step here is skipped.
const global_state_bootstrap_hooks *bootstrap_hooks = nullptr;
// Opaque handle from net_awareness_start, or null when no watcher is recorded.
void *network_awareness = nullptr;

// One call queued for the network thread: heap-allocated by global_state_run_on_network and
// deleted right after it runs.
struct run_entry {
    kwvc_list link;
    void (*function)(void *);
    void *argument;
};

// How long a service stays disabled, counted from start; a zero duration reads as already expired.
struct disabled_entry {
    timeval start;
    uint32_t duration_ms;
};

// Acquire load that pairs with the release read-modify-writes setting and clearing the thread
// flags, so callers may read the flags without the mutex.
uint32_t flags_now() { return __atomic_load_n(&global_state.flags, __ATOMIC_ACQUIRE); }

bool callback_thread_reads() { return flags_now() & GLOBAL_STATE_F_QUEUE_CB_TH; }

void run_bootstrap_item(uint32_t reason)
{
    if (bootstrap_hooks)
        bootstrap_hooks->start(reason);
}

// Installed in the queue module at first initialisation. It names the queue that carries callback
// work, the test for whether the callback thread drains that queue, the callback-list runner and
// the bootstrap starter.
const kwvc_queue_items_target callback_items{&global_state.queue, callback_thread_reads, call_callback_list,
                                             run_bootstrap_item};

// Network changes: the awareness thread is handed the library's reaction,
// a clone of the current runtime settings with a new resolver.
void kwvc_dns_changed_cb(void *)
{
    // Local time stamp for the log line, in the form day-month-year hours:minutes:seconds.
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
             local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    if (kwvc_log_t *log = g_kwvc_log)
        kwvc_log(log, 2, "[%s:%d] %s @%s: kwvc_dns_changed_cb called\n", __FILE__, __LINE__, __func__, stamp);
    // Runs on the awareness thread. The reconfiguration takes the global mutex, which is why
    // teardown stops this thread with the mutex released.
    runtime_settings_reconfiguration();
}

void *setup_network_awareness()
{
    net_awareness_config config;
    config.resolv_conf = resolv_conf_path();
    config.on_change = kwvc_dns_changed_cb;
    return net_awareness_start(config);
}

void stop_network_awareness(void *awareness) { net_awareness_stop(static_cast<net_awareness *>(awareness)); }

// Set on the network and callback threads for their whole run: read where
// the process-wide record may be changing under another thread (at exit).
thread_local bool runs_library_loop = false;

// Callback thread body: runs queue items until kwvc_queue_pop returns null.
// global_state_stop_threads_nolock calls kwvc_queue_stop and then waits for
// GLOBAL_STATE_F_QUEUE_CB_TH to clear.
void *run_queue_cb(void *)
{
    runs_library_loop = true;
    pthread_setname_np(pthread_self(), "kwvc-callback");
    // Taking and dropping the mutex waits until the starter, which holds it, has set this thread's
    // flag and let go.
    global_lock();
    global_unlock();
    KWVC_LOG(2, "callback Q thread started\n");
    while (kwvc_list *node = kwvc_queue_pop(&global_state.queue))
        kwvc_queue_run_item(node);
    global_lock();
    __atomic_and_fetch(&global_state.flags, ~GLOBAL_STATE_F_QUEUE_CB_TH, __ATOMIC_RELEASE);
    // ENDED tells global_state_stop_threads_nolock that there is a finished thread to join.
    global_state.flags |= GLOBAL_STATE_F_QUEUE_CB_ENDED;
    pthread_cond_broadcast(&global_cond);
    global_unlock();
    KWVC_LOG(2, "callback Q thread exiting\n");
    return nullptr;
}

// Network thread body. EVLOOP_NO_EXIT_ON_EMPTY keeps the loop running with no events added, so it
// returns only on a break; a return without a stop request re-enters the loop.
void *run_base_loop(void *)
{
    runs_library_loop = true;
    pthread_setname_np(pthread_self(), "network");
    global_lock();
    global_unlock();
    KWVC_LOG(2, "%s thread started\n", "network");
    for (;;) {
        event_base_loop(global_state.base, EVLOOP_NO_EXIT_ON_EMPTY);
        global_lock();
        bool stop = network_stop_requested;
        global_unlock();
        if (stop)
            break;
    }
    // The stop came as an activated event while libevent's own wake-up may
    // still be pending: the break can come before libevent reads it. One
    // more pass reads it; a child forked now would otherwise inherit the
    // "wake-up pending" mark, and no other thread could ever wake its loop.
    event_base_loop(global_state.base, EVLOOP_NONBLOCK);
    // Cleared only after the last pass, so the stopper's wait also covers that pass.
    global_lock();
    __atomic_and_fetch(&global_state.flags, ~GLOBAL_STATE_F_BASE_NET_TH, __ATOMIC_RELEASE);
    pthread_cond_broadcast(&global_cond);
    global_unlock();
    KWVC_LOG(2, "%s thread exiting\n", "network");
    return nullptr;
}

// Runs on the network thread each time run_on_network is activated. It takes the whole pending
// list under the mutex and runs the entries without it, so an entry may take the mutex or queue
// more work; newly queued work goes to the next activation.
void run_on_network_cb(evutil_socket_t, short, void *)
{
    global_lock();
    kwvc_list entries;
    kwvc_list_init(&entries);
    kwvc_list_splice_tail(&entries, &global_state.run_on_network_list);
    // Read in the same critical section as the splice. The stopper sets the flag and activates the
    // event under the mutex, so the stop is seen on that activation at the latest.
    bool stop = network_stop_requested;
    global_unlock();
    while (kwvc_list *node = kwvc_list_pop_head(&entries)) {
        auto *entry = KWVC_CONTAINER_OF(node, run_entry, link);
        entry->function(entry->argument);
        delete entry;
    }
    // Breaking the loop from inside it: a break asked for before the loop
    // started would be forgotten, an activated event is not.
    if (stop)
        event_base_loopbreak(global_state.base);
}

// Works unlocked on a private copy of the retired list. Settings without RTS_F_OWNS_RESOLVER lose
// the list's reference. Settings with one stay retired; when the list holds their only reference,
// their resolver is cleared, and the entry is looked at again on the next sweep.
void rt_sweep_cb(evutil_socket_t, short, void *)
{
    global_lock();
    kwvc_list retired;
    kwvc_list_init(&retired);
    kwvc_list_splice_tail(&retired, &global_state.retired);
    global_unlock();
    kwvc_list keep;
    kwvc_list_init(&keep);
    while (kwvc_list *node = kwvc_list_pop_head(&retired)) {
        auto *settings = KWVC_CONTAINER_OF(node, runtime_settings, link);
        runtime_settings_flush_pools(settings, 4);
        if (!(runtime_settings_flags(settings) & RTS_F_OWNS_RESOLVER)) {
            runtime_settings_unref(settings);
            continue;
        }
        if (runtime_settings_get_refcount(settings) == 1)
            runtime_settings_resolver_clear(settings);
        KWVC_LOG(3, "skip %p (resolver_dirty:%d)\n", (void *)settings,
                 (int)((runtime_settings_flags(settings) & RTS_F_OWNS_RESOLVER) != 0));
        kwvc_list_add_tail(&keep, node);
    }
    global_lock();
    // Kept entries go after any settings retired while the sweep ran.
    kwvc_list_splice_tail(&global_state.retired, &keep);
    global_unlock();
}

void ssl_cache_expire_cb(evutil_socket_t, short, void *) { ssl_cache_expire(); }

void bootstrap_request_cb(evutil_socket_t, short, void *)
{
    if (bootstrap_hooks)
        bootstrap_hooks->send_pending();
}

// Maps libevent severities 0 to 3 (debug, message, warning, error) to a word and a log level;
// anything out of range is logged as an error.
void libevent_log_cb(int severity, const char *message)
{
    static const struct {
        const char *word;
        unsigned level;
    } levels[] = {{"DEBUG", 6}, {"INFO", 5}, {"WARN", 1}, {"ERR", 0}};
    int index = severity >= 0 && severity <= 3 ? severity : 3;
    kwvc_log_t *log = g_kwvc_log;
    if (log)
        kwvc_log(log, levels[index].level, "[%s] %s\n", levels[index].word, message);
}

void libevent_fatal_cb(int)
{
    KWVC_ERR_FN("libevent_fatal", "!!!FATAL ERROR FROM LIBEVENT!!! - the following messages cannot be trusted\n");
}

// Creates an event on the global base with no descriptor. With seconds 0 it is added with no
// timeout, so it fires only when activated; otherwise EV_PERSIST makes it fire every period.
// Returns null on any failure and leaves nothing allocated.
event *new_event(short what, event_callback_fn function, int seconds)
{
    event *ev = event_new(global_state.base, -1, what, function, nullptr);
    if (!ev)
        return nullptr;
    timeval tv{seconds, 0};
    if (event_add(ev, seconds ? &tv : nullptr) != 0) {
        event_free(ev);
        return nullptr;
    }
    return ev;
}

// Accepts null and nulls the caller's pointer, so freeing twice in teardown does nothing the
// second time.
void free_event(event *&ev)
{
    if (ev)
        event_free(ev);
    ev = nullptr;
}

// Mutex held, released around each call. Runs calls still queued once the network thread is gone;
// entries queued by those calls are popped and run too.
void run_remaining_network_entries()
{
    while (kwvc_list *node = kwvc_list_pop_head(&global_state.run_on_network_list)) {
        auto *entry = KWVC_CONTAINER_OF(node, run_entry, link);
        global_unlock();
        entry->function(entry->argument);
        global_lock();
        delete entry;
    }
}

// Tears down whatever the first-time initialisation built; mutex held.
void global_state_teardown_nolock()
{
    // The awareness thread's change callback takes the mutex: it is stopped
    // while the mutex is free, or its join could wait for ever.
    void *awareness = network_awareness;
    // Cleared while locked, so no one else sees the handle once the mutex is dropped.
    network_awareness = nullptr;
    global_unlock();
    stop_network_awareness(awareness);
    upload_thread_stop();
    global_lock();
    // A bootstrap run sends its requests through the network thread: it
    // ends before that thread stops.
    if (bootstrap_hooks)
        bootstrap_hooks->join_nolock();
    // Threads stop before the events are freed: the network thread learns of the stop through
    // run_on_network.
    global_state_stop_threads_nolock();
    push_connections_free();
    if (bootstrap_hooks)
        bootstrap_hooks->timer_free();
    free_event(global_state.rt_sweep);
    free_event(global_state.run_on_network);
    free_event(global_state.ssl_cache_expire);
    free_event(global_state.bootstrap_request);
    // With run_on_network freed, global_state_run_on_network only queues; whatever is queued runs
    // here on the tearing-down thread.
    run_remaining_network_entries();
    // Retired settings are stopped and released here without waiting for a sweep.
    while (kwvc_list *node = kwvc_list_pop_head(&global_state.retired)) {
        auto *settings = KWVC_CONTAINER_OF(node, runtime_settings, link);
        runtime_settings_stop(settings);
        runtime_settings_unref(settings);
    }
    if (global_state.current) {
        runtime_settings_stop(global_state.current);
        runtime_settings_unref(global_state.current);
        global_state.current = nullptr;
    }
    if (global_state.base) {
        // One non-blocking pass runs whatever became active during the stops before the base is
        // freed.
        event_base_loop(global_state.base, EVLOOP_NONBLOCK);
        event_base_free(global_state.base);
        global_state.base = nullptr;
    }
    // Destroyed without the mutex: leftover items go through kwvc_queue_run_item, and they can run
    // callback lists, which take the mutex.
    global_unlock();
    kwvc_queue_destroy(&global_state.queue, kwvc_queue_run_item);
    global_lock();
}

} // namespace

void global_state_set_bootstrap_hooks(const global_state_bootstrap_hooks *hooks)
{
    global_lock();
    bootstrap_hooks = hooks;
    global_unlock();
}

void global_lock() { pthread_mutex_lock(&global_mutex); }
void global_unlock() { pthread_mutex_unlock(&global_mutex); }

// The flag is tested first because net_thread still holds the old id after the thread ends.
bool global_state_on_network_thread()
{
    return (flags_now() & GLOBAL_STATE_F_BASE_NET_TH) && pthread_equal(pthread_self(), global_state.net_thread);
}

bool global_state_on_callback_thread()
{
    return (flags_now() & GLOBAL_STATE_F_QUEUE_CB_TH) && pthread_equal(pthread_self(), global_state.cb_thread);
}

bool global_state_on_library_thread() { return global_state_on_network_thread() || global_state_on_callback_thread(); }

// Mutex held, so each new thread blocks at its first lock until its flag is set. Returns
// KWVAPORA_ETHREAD if either thread fails to start; an already running network thread keeps its
// flag, and global_state_stop_threads_nolock stops it.
int global_state_start_threads_nolock()
{
    network_stop_requested = false;
    if (pthread_create(&global_state.net_thread, nullptr, run_base_loop, nullptr) != 0)
        return KWVAPORA_ETHREAD;
    __atomic_or_fetch(&global_state.flags, GLOBAL_STATE_F_BASE_NET_TH, __ATOMIC_RELEASE);
    if (global_state.use_cb_thread) {
        global_state.flags &= ~GLOBAL_STATE_F_QUEUE_CB_ENDED;
        if (pthread_create(&global_state.cb_thread, nullptr, run_queue_cb, nullptr) != 0)
            return KWVAPORA_ETHREAD;
        __atomic_or_fetch(&global_state.flags, GLOBAL_STATE_F_QUEUE_CB_TH, __ATOMIC_RELEASE);
    }
    return 0;
}

// Mutex held; pthread_cond_wait releases it while waiting. The network thread is told through
// network_stop_requested plus an activation of run_on_network, and the callback thread through
// kwvc_queue_stop.
void global_state_stop_threads_nolock()
{
    if (flags_now() & GLOBAL_STATE_F_BASE_NET_TH) {
        network_stop_requested = true;
        event_active(global_state.run_on_network, EV_TIMEOUT, 0);
        while (flags_now() & GLOBAL_STATE_F_BASE_NET_TH) {
            KWVC_LOG(2, "main thread is waiting for GLOBAL_STATE_F_BASE_NET_TH\n");
            pthread_cond_wait(&global_cond, &global_mutex);
        }
        pthread_join(global_state.net_thread, nullptr);
    }
    if (flags_now() & GLOBAL_STATE_F_QUEUE_CB_TH) {
        kwvc_queue_stop(&global_state.queue);
        while (flags_now() & GLOBAL_STATE_F_QUEUE_CB_TH) {
            KWVC_LOG(2, "main thread is waiting for GLOBAL_STATE_F_QUEUE_CB_TH\n");
            pthread_cond_wait(&global_cond, &global_mutex);
        }
    }
    // Set only by a callback thread that ran to its end, so a thread that failed to start is never
    // joined.
    if (global_state.flags & GLOBAL_STATE_F_QUEUE_CB_ENDED) {
        pthread_join(global_state.cb_thread, nullptr);
        global_state.flags &= ~GLOBAL_STATE_F_QUEUE_CB_ENDED;
    }
}

// Reference-counted: only the call that takes ref_count from 0 builds anything, one step at a
// time. A failure undoes the count and tears down what was built. Callers arriving during a
// teardown wait until it finishes.
int global_state_init()
{
    global_lock();
    // libevent's own messages go to our log, or nowhere: never to the
    // host's standard error (it prints there when no callback is set).
    event_set_log_callback(libevent_log_cb);
    // The fatal hook and libevent debug output (log level above 4) are set only when there is a
    // log to receive them.
    if (g_kwvc_log) {
        event_set_fatal_callback(libevent_fatal_cb);
        if (kwvc_log_get_level() > 4)
            event_enable_debug_logging(EVENT_DBG_ALL);
    }
    // global_state_uninit_nolock releases the mutex while it waits for contexts, so a caller can
    // arrive mid-teardown.
    if (global_state.flags & GLOBAL_STATE_F_TEARDOWN) {
        if (!global_state.init_cond) {
            // The first waiter creates the shared condition and the last one out destroys it. A
            // teardown that ends with no waiters therefore finds init_cond null.
            global_state.init_cond = new pthread_cond_t;
            pthread_cond_init(global_state.init_cond, nullptr);
            global_state.flags |= GLOBAL_STATE_F_INIT_WAITING;
        }
        pthread_cond_t *cond = global_state.init_cond;
        global_state.init_waiters++;
        while (global_state.flags & GLOBAL_STATE_F_TEARDOWN)
            pthread_cond_wait(cond, &global_mutex);
        if (--global_state.init_waiters == 0) {
            global_state.init_cond = nullptr;
            pthread_cond_destroy(cond);
            delete cond;
            global_state.flags &= ~GLOBAL_STATE_F_INIT_WAITING;
        }
    }
    // max_ref_count is logged at the final uninit.
    bool first_time = global_state.ref_count == 0;
    global_state.ref_count++;
    if (global_state.ref_count > global_state.max_ref_count)
        global_state.max_ref_count = global_state.ref_count;
    global_state.total_inits++;
    if (!first_time) {
        global_unlock();
        return 0;
    }

    // Creating and dropping one object runs jansson's one-time setup for its first object now,
    // while the mutex is held.
    json_decref(json_object());
    KWVC_LOG(2, "first time initialization\n");
    kwvc_queue_items_to(&callback_items);
    kwvc_fork_note_owner();
    int rc = kwvc_queue_init(&global_state.queue, KWVC_QUEUE_UNBOUNDED);
    // Each step runs only while rc is still 0, so the first failure skips the rest.
    if (rc == 0 && !(global_state.base = kwvc_event_base_new()))
        rc = KWVAPORA_ENOMEM;
    if (rc == 0 && !(global_state.run_on_network = event_new(global_state.base, -1, EV_PERSIST, run_on_network_cb,
                                                             nullptr)))
        rc = KWVAPORA_ENOMEM;
    if (rc == 0 && event_add(global_state.run_on_network, nullptr) != 0)
        rc = KWVAPORA_ENOMEM;
    // Threads start only once the base and run_on_network exist, because the network thread is
    // stopped through that event.
    if (rc == 0)
        rc = global_state_start_threads_nolock();
    if (rc == 0)
        rc = bootstrap_hooks ? bootstrap_hooks->timer_init() : 0;
    if (rc == 0) {
        global_state.rt_sweep = new_event(EV_PERSIST, rt_sweep_cb, RT_SWEEP_SECONDS);
        global_state.ssl_cache_expire = new_event(EV_PERSIST, ssl_cache_expire_cb, SSL_CACHE_EXPIRE_SECONDS);
        // No timeout: bootstrap_request_cb runs only when this event is activated.
        global_state.bootstrap_request = new_event(EV_PERSIST, bootstrap_request_cb, 0);
        if (!global_state.rt_sweep || !global_state.ssl_cache_expire || !global_state.bootstrap_request)
            rc = KWVAPORA_ENOMEM;
    }
    if (rc == 0) {
        network_awareness = setup_network_awareness();
        KWVC_LOG(2, "setup_network_awareness = %p\n", network_awareness);
        proxy_auth_register_mechanisms();
    }
    // Undoing the count first leaves ref_count at 0, so the next init builds from scratch;
    // teardown skips any part left null.
    if (rc) {
        global_state.ref_count--;
        global_state_teardown_nolock();
    }
    global_unlock();
    return rc;
}

// Mutex held; a call at a count of 0 does nothing. The last reference sets TEARDOWN, which holds
// back global_state_init. It then waits, releasing the mutex, until global_state.contexts is empty
// before tearing down.
void global_state_uninit_nolock()
{
    if (global_state.ref_count == 0 || --global_state.ref_count != 0)
        return;
    global_state.flags |= GLOBAL_STATE_F_TEARDOWN;
    while (!kwvc_list_empty(&global_state.contexts)) {
        KWVC_LOG(2, "main thread is waiting for global_state.contexts\n");
        pthread_cond_wait(&global_cond, &global_mutex);
    }
    global_state_teardown_nolock();
    // A new generation marks that a teardown happened; global_state_generation reads it without
    // the mutex.
    __atomic_add_fetch(&global_state.generation, 1, __ATOMIC_RELEASE);
    global_state.flags &= ~GLOBAL_STATE_F_TEARDOWN;
    // Releases the init callers that arrived during the teardown.
    if (global_state.init_cond)
        pthread_cond_broadcast(global_state.init_cond);
    KWVC_LOG(3, "max contexts: %d\n", (int)global_state.max_ref_count);
    upload_stats_log();
}

// Takes over the caller's reference; the extra one only covers the pool creation done unlocked.
// The old current is told its pools are closing and moves, with its reference, to the retired
// list, where rt_sweep_cb or a teardown releases it.
void set_runtime_configuration(runtime_settings *settings)
{
    runtime_settings_ref(settings);
    runtime_settings_create_pools(settings);
    global_lock();
    runtime_settings *old = global_state.current;
    if (old) {
        runtime_settings_pool_closing(old);
        kwvc_list_add_tail(&global_state.retired, &old->link);
    }
    KWVC_LOG(2, "new runtime_settings: %p | old: %p\n", (void *)settings, (void *)old);
    global_state.current = settings;
    global_unlock();
    runtime_settings_unref(settings);
}

int fill_kwvc_headers(runtime_settings *settings)
{
    global_lock();
    int rc = runtime_settings_fill_headers(settings, global_state.uuid, global_state.client_id);
    global_unlock();
    return rc;
}

runtime_settings *runtime_settings_create_from_globals()
{
    runtime_settings *settings = runtime_settings_create();
    if (!settings)
        return nullptr;
    global_lock();
    // Identity and proxy fields are read under the mutex, because other threads may change them.
    int rc = runtime_settings_fill_headers(settings, global_state.uuid, global_state.client_id);
    if (rc == 0 && global_state.proxy_name) {
        kwvc_proxy proxy{};
        proxy.host = global_state.proxy_name;
        proxy.user = global_state.proxy_user;
        proxy.password = global_state.proxy_pass;
        proxy.address.sin_family = AF_INET;
        proxy.address.sin_addr.s_addr = KWVC_ADDR_NONE; // resolved by the bootstrap
        runtime_settings_set_proxy(settings, &proxy);
        // A null host after runtime_settings_set_proxy is how a failed copy shows here.
        if (!settings->proxy.host)
            rc = KWVAPORA_ENOMEM;
    }
    global_unlock();
    if (rc) {
        runtime_settings_unref(settings);
        return nullptr;
    }
    return settings;
}

// Replaces current with a clone that gets fresh headers and, when current owns a resolver, a new
// resolver of its own on the global base. The reference taken on current lets the clone be built
// without the mutex; any failure leaves current in place.
void runtime_settings_reconfiguration()
{
    global_lock();
    runtime_settings *current = global_state.current;
    if (current)
        runtime_settings_ref(current);
    global_unlock();
    if (!current)
        return;
    runtime_settings *clone = runtime_settings_clone(current);
    if (clone && fill_kwvc_headers(clone) != 0) {
        runtime_settings_unref(clone);
        clone = nullptr;
    }
    if (clone && (runtime_settings_flags(current) & RTS_F_OWNS_RESOLVER) &&
        rt_resolver_init(clone, global_state.base) != 0) {
        KWVC_WARN("new_rt_setts not set!\n");
        runtime_settings_unref(clone);
        clone = nullptr;
    }
    if (clone)
        set_runtime_configuration(clone);
    runtime_settings_unref(current);
}

void global_state_restart_awareness()
{
    void *inherited = network_awareness;
    network_awareness = nullptr;
    stop_network_awareness(inherited); // in a child: only the record goes
    network_awareness = setup_network_awareness();
    KWVC_LOG(2, "setup_network_awareness = %p\n", network_awareness);
}

bool global_state_awareness_running()
{
    return net_awareness_is_ours(static_cast<const net_awareness *>(network_awareness));
}

uint32_t global_state_generation() { return __atomic_load_n(&global_state.generation, __ATOMIC_ACQUIRE); }

int global_state_cloud_status()
{
    global_lock();
    int status = global_state.current ? runtime_settings_cloud_status(global_state.current) : KWVAPORA_ENOTCONN;
    global_unlock();
    return status;
}

// Runs the up or down list on this thread only when kwvc_queue_cloud_status returns non-zero.
void global_state_cloud_event(bool up)
{
    kwvc_list *list = up ? &global_state.cloud_up : &global_state.cloud_down;
    if (kwvc_queue_cloud_status(list) != 0)
        call_callback_list(list);
}

// ---- callback lists ----------------------------------------------------------

static kwvc_generic_cb *find_cb(kwvc_list *list, kwvapora_cloud_cb_t callback)
{
    // Flag 0x1 marks an entry taking part in a running call_callback_list pass; 0x2 marks one
    // deleted during that pass. Entries marked 0x2 are skipped here, so a callback can be added
    // again while its old entry waits to be released.
    for (kwvc_list *node = list->next; node != list; node = node->next) {
        auto *entry = KWVC_CONTAINER_OF(node, kwvc_generic_cb, link);
        if (entry->callback == callback && !(entry->flags & 0x2))
            return entry;
    }
    return nullptr;
}

// Callers hold the mutex, so the forward hook, told 1 here, runs under it.
static void release_cb(kwvc_generic_cb *entry)
{
    kwvc_list_del(&entry->link);
    if (entry->forward)
        entry->forward(entry->forward_context, 1, entry->callback, entry->user_data);
    delete entry;
}

// Without a forward hook, adding a callback that is already listed only changes its user data. If
// a running pass has marked that entry, the change waits until the entry's turn ends. With a hook,
// the old entry is replaced: released at once, or flagged deleted if marked. Returns
// KWVAPORA_EINVAL for a null list or callback.
int add_generic_cb(kwvc_list *list, kwvapora_cloud_cb_t callback, void *user_data,
                   void (*forward)(void *, int, kwvapora_cloud_cb_t, void *), void *forward_context)
{
    if (!list || !callback)
        return KWVAPORA_EINVAL;
    auto *entry = new (std::nothrow) kwvc_generic_cb{};
    if (!entry)
        return KWVAPORA_ENOMEM;
    entry->callback = callback;
    entry->user_data = user_data;
    entry->forward = forward;
    entry->forward_context = forward_context;
    global_lock();
    kwvc_generic_cb *existing = find_cb(list, callback);
    if (existing && !forward) {
        if (existing->flags & 0x1) {
            existing->postponed_user_data = user_data;
            existing->has_postponed = true;
            KWVC_LOG(3, "modifying %p( %p %p ) POSTPONED!!!\n", (void *)existing, (void *)callback, user_data);
        } else {
            existing->user_data = user_data;
            KWVC_LOG(3, "modifying %p( %p %p )\n", (void *)existing, (void *)callback, user_data);
        }
        global_unlock();
        delete entry;
        return 0;
    }
    if (existing) {
        if (existing->flags & 0x1)
            existing->flags |= 0x2;
        else
            release_cb(existing);
    }
    kwvc_list_init(&entry->link);
    kwvc_list_add_tail(list, &entry->link);
    KWVC_LOG(3, "adding %p( %p %p )\n", (void *)entry, (void *)callback, user_data);
    global_unlock();
    return 0;
}

// Returns KWVAPORA_ENOENT when the callback is absent or already deleted. A marked entry is only
// flagged, and the running pass frees it.
int del_generic_cb(kwvc_list *list, kwvapora_cloud_cb_t callback)
{
    if (!list || !callback)
        return KWVAPORA_EINVAL;
    global_lock();
    kwvc_generic_cb *entry = find_cb(list, callback);
    if (!entry) {
        KWVC_LOG(2, "not found %p\n", (void *)callback);
        global_unlock();
        return KWVAPORA_ENOENT;
    }
    if (entry->flags & 0x1) {
        entry->flags |= 0x2;
        KWVC_LOG(3, "deleted %p( %p %p ) POSTPONED!!!\n", (void *)entry, (void *)callback, entry->user_data);
    } else {
        KWVC_LOG(3, "deleted %p( %p %p )\n", (void *)entry, (void *)callback, entry->user_data);
        release_cb(entry);
    }
    global_unlock();
    return 0;
}

// Calls every entry present at the start once, with the mutex dropped during each call. Each turn
// takes the head, calls it and moves it to the tail unmarked; the pass ends at the first unmarked
// head. For example, with A and B marked and C added during A's call: A moves behind C, B behind
// A, then C heads unmarked and is not called.
void call_callback_list(kwvc_list *list)
{
    if (!list)
        return;
    global_lock();
    for (kwvc_list *node = list->next; node != list; node = node->next)
        KWVC_CONTAINER_OF(node, kwvc_generic_cb, link)->flags |= 0x1;
    while (!kwvc_list_empty(list)) {
        auto *entry = KWVC_CONTAINER_OF(list->next, kwvc_generic_cb, link);
        if (!(entry->flags & 0x1))
            break; // every marked entry had its turn
        // Deleted before its turn: released without being called.
        if (entry->flags & 0x2) {
            release_cb(entry);
            continue;
        }
        // A user-data change made after the marking applies before the call.
        if (entry->has_postponed) {
            entry->user_data = entry->postponed_user_data;
            entry->has_postponed = false;
        }
        KWVC_LOG(3, "calling callback %p( %p )\n", (void *)entry->callback, entry->user_data);
        global_unlock();
        if (entry->forward)
            entry->forward(entry->forward_context, 0, entry->callback, entry->user_data);
        else
            entry->callback(entry->user_data);
        global_lock();
        kwvc_list_del(&entry->link);
        kwvc_list_add_tail(list, &entry->link);
        entry->flags &= ~0x1u;
        // A delete or user-data change requested during the call is applied now.
        if (entry->flags & 0x2) {
            release_cb(entry);
        } else if (entry->has_postponed) {
            entry->user_data = entry->postponed_user_data;
            entry->has_postponed = false;
        }
    }
    global_unlock();
}

// Callable from any thread; the next run_on_network_cb takes the entry. While run_on_network does
// not exist, the entry waits for a later activation or for a teardown to run it.
int global_state_run_on_network(void (*function)(void *), void *argument)
{
    auto *entry = new (std::nothrow) run_entry{};
    if (!entry)
        return KWVAPORA_ENOMEM;
    entry->function = function;
    entry->argument = argument;
    global_lock();
    kwvc_list_init(&entry->link);
    kwvc_list_add_tail(&global_state.run_on_network_list, &entry->link);
    if (global_state.run_on_network)
        event_active(global_state.run_on_network, EV_TIMEOUT, 0);
    global_unlock();
    return 0;
}

void kwvc_revision_marker(char *buffer, size_t size)
{
    if (!buffer || !size)
        return;
    memset(buffer, 0, size);
    // The 9-character prefix, the 40-character revision and the terminator fill exactly 50 bytes;
    // smaller buffers get the bare revision, cut short by snprintf if needed.
    if (size >= 50)
        snprintf(buffer, size, "REVISION:%s", KWVC_REVISION);
    else
        snprintf(buffer, size, "%s", KWVC_REVISION);
}

// ---- services disabled by 429 replies ----------------------------------------

static bool disabled_running(kwvc_hash_table *table, const char *name)
{
    // Mutex held. True while the entry's period runs; an expired or zero-duration entry is removed
    // and freed on the way.
    kwvc_hash_entry *found = kwvc_hash_find_entry(table, name);
    if (!found)
        return false;
    auto *entry = static_cast<disabled_entry *>(found->value);
    if (entry->duration_ms && kwvc_elapsed_ms(entry->start) < entry->duration_ms)
        return true;
    delete static_cast<disabled_entry *>(kwvc_hash_remove(table, name));
    return false;
}

void disabled_services_set(const char *name, uint32_t seconds)
{
    if (!name)
        return;
    // Seconds are converted to ms in 64 bits and clamped. For example, 5,000,000 s gives
    // 5,000,000,000 ms, which is above UINT32_MAX, so 4,294,967,295 ms (about 49.7 days) is
    // stored.
    uint64_t duration = (uint64_t)seconds * 1000;
    if (duration > UINT32_MAX)
        duration = UINT32_MAX;
    global_lock();
    if (!global_state.disabled_services) {
        // Created on first use and owns its strdup'd keys; if creation fails, the call does
        // nothing.
        global_state.disabled_services = kwvc_hash_create_string(2);
        if (global_state.disabled_services)
            global_state.disabled_services->key_free = free;
    }
    kwvc_hash_table *table = global_state.disabled_services;
    if (table) {
        auto *entry = static_cast<disabled_entry *>(kwvc_hash_find(table, name));
        // An existing entry restarts its period; 0 seconds makes the next check remove it.
        if (entry) {
            gettimeofday(&entry->start, nullptr);
            entry->duration_ms = (uint32_t)duration;
        } else if ((entry = new (std::nothrow) disabled_entry{})) {
            gettimeofday(&entry->start, nullptr);
            entry->duration_ms = (uint32_t)duration;
            char *key = strdup(name);
            // After a failed copy or insert, neither the key nor the entry is kept.
            if (!key || kwvc_hash_insert(table, key, entry) != 0) {
                free(key);
                delete entry;
            }
        }
    }
    global_unlock();
}

bool disabled_services_check(const char *name)
{
    if (!name)
        return false;
    global_lock();
    kwvc_hash_table *table = global_state.disabled_services;
    bool disabled = false;
    if (table && table->count > 0) {
        disabled = disabled_running(table, name);
        // A name of the form batch/x also counts as disabled when x is, e.g. batch/upload checks
        // upload; the length test needs at least one character after the prefix.
        if (!disabled && strlen(name) >= 7 && strncmp(name, "batch/", 6) == 0)
            disabled = disabled_running(table, name + 6);
    }
    global_unlock();
    return disabled;
}

static void free_disabled_entry(void *value) { delete static_cast<disabled_entry *>(value); }

// Runs before any global_state_init. libevent's pthread locking is chosen before the first event
// base exists. SIGPIPE is ignored, so writing to a closed socket fails with EPIPE instead of
// ending the process.
void global_state_construct()
{
    memset(&global_state, 0, sizeof global_state);
    kwvc_list_init(&global_state.contexts);
    kwvc_list_init(&global_state.bootstrap_pending);
    kwvc_list_init(&global_state.retired);
    kwvc_list_init(&global_state.bootstrap_waiters);
    kwvc_list_init(&global_state.run_on_network_list);
    kwvc_list_init(&global_state.cloud_up);
    kwvc_list_init(&global_state.cloud_down);
    global_state.auto_config_server = true;
    global_state.use_cb_thread = true;
    global_state.wait_first_bootstrap = true;
    global_state.push_poll_timeout_ms = 60000;
    evthread_use_pthreads();
    signal(SIGPIPE, SIG_IGN);
    gettimeofday(&global_state.load_time, nullptr);
}

namespace {

pthread_mutex_t teardown_threads_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t teardown_threads_ended = PTHREAD_COND_INITIALIZER;
// Threads registered by global_state_teardown_thread_started and not yet ended, guarded by its own
// mutex.
int teardown_threads_running = 0;
// The process that started them: a child forked meanwhile has a copy of the
// count but none of the threads, and must not wait for them.
pid_t teardown_threads_owner = 0;

void wait_for_teardown_threads()
{
    // A teardown waits for the library's threads: exit from one of them
    // cannot wait for it in turn.
    if (runs_library_loop)
        return;
    pthread_mutex_lock(&teardown_threads_mutex);
    // Waits only for threads counted by this same process.
    while (teardown_threads_running > 0 && teardown_threads_owner == getpid())
        pthread_cond_wait(&teardown_threads_ended, &teardown_threads_mutex);
    pthread_mutex_unlock(&teardown_threads_mutex);
}

} // namespace

void global_state_teardown_thread_started()
{
    pthread_mutex_lock(&teardown_threads_mutex);
    // The first start in a new process resets a count inherited across fork.
    if (teardown_threads_owner != getpid()) {
        teardown_threads_owner = getpid();
        teardown_threads_running = 0;
    }
    ++teardown_threads_running;
    pthread_mutex_unlock(&teardown_threads_mutex);
}

void global_state_teardown_thread_ended()
{
    pthread_mutex_lock(&teardown_threads_mutex);
    // An end in a child, or with nothing counted, leaves the count alone; waiters are woken either
    // way.
    if (teardown_threads_owner == getpid() && teardown_threads_running > 0)
        --teardown_threads_running;
    pthread_cond_broadcast(&teardown_threads_ended);
    pthread_mutex_unlock(&teardown_threads_mutex);
}

// Final release: waits for teardown threads, then frees the configuration strings, the current
// settings, the disabled-service table and the callback entries. The callback entries are freed
// without calling their forward hooks. Libevent, SSL and the log are shut down last.
void global_state_destruct()
{
    wait_for_teardown_threads();
    for (char **slot : {&global_state.ini_path, &global_state.client_id, &global_state.uuid, &global_state.proxy_name,
                        &global_state.proxy_user, &global_state.proxy_pass, &global_state.servers,
                        &global_state.bootstrap_host}) {
        free(*slot);
        *slot = nullptr;
    }
    if (global_state.current) {
        runtime_settings_unref(global_state.current);
        global_state.current = nullptr;
    }
    kwvc_hash_destroy(global_state.disabled_services, free, free_disabled_entry);
    global_state.disabled_services = nullptr;
    for (kwvc_list *list : {&global_state.cloud_up, &global_state.cloud_down})
        while (kwvc_list *node = kwvc_list_pop_head(list))
            delete KWVC_CONTAINER_OF(node, kwvc_generic_cb, link);
    libevent_global_shutdown();
    ssl_global_uninit();
    log_uninit(g_kwvc_log);
}
