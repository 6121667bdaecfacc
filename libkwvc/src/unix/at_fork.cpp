// Library constructor and destructor, and the fork handlers.
#include "unix/at_fork.h"

#include <event2/event.h>
#include <atomic>
#include <pthread.h>
#include <unistd.h>

#include "bootstrap.h"
#include "kwvapora.h"
#include "global_state.h"
#include "push_conn.h"
#include "runtime_settings.h"
#include "unix/kwvc_log.h"
#include "upload/upload.h"
#include "user_context.h"

namespace {

// Guards fork_enabled and fork_installed, which kwvc_fork_support writes and before_fork reads
// from whichever thread forks.
pthread_mutex_t fork_mutex = PTHREAD_MUTEX_INITIALIZER;
bool fork_enabled = false;
bool fork_installed = false;
// The parent's teardown state as seen just before the fork. Both after-fork handlers read it, and
// in the child it decides whether the library is restarted at all.
bool parent_was_tearing_down = false;
// Pid of the process whose threads run the library. It stays 0 until kwvc_fork_note_owner first
// runs, and kwvc_fork_inherited reads 0 as no state to inherit.
std::atomic<pid_t> owner_pid{0};

bool enabled()
{
    pthread_mutex_lock(&fork_mutex);
    bool on = fork_enabled;
    pthread_mutex_unlock(&fork_mutex);
    return on;
}

// Held from before the fork until after it, in both processes.
bool holding = false;

// Runs in the forking thread before fork(). With support off it returns without setting holding,
// so both after-fork handlers do nothing either. Otherwise the process-wide mutex stays locked
// across the fork, and the library's threads are stopped so that the copied state is not in
// mid-change.
void before_fork()
{
    if (!enabled())
        return;
    // The upload thread stops first: it takes the process-wide mutex for its
    // statistics, so it must not be waited for while that mutex is held.
    upload_thread_pause();
    global_lock();
    holding = true;
    parent_was_tearing_down = global_state.flags & GLOBAL_STATE_F_TEARDOWN;
    // Threads are stopped only when handles exist and no teardown is running. after_fork_parent
    // repeats the same test on the same saved flag to decide whether to restart them.
    // GLOBAL_STATE_F_STOP_LOOPS is raised only around the stop call.
    if (global_state.ref_count && !parent_was_tearing_down) {
        global_state.flags |= GLOBAL_STATE_F_STOP_LOOPS;
        global_state_stop_threads_nolock();
        global_state.flags &= ~GLOBAL_STATE_F_STOP_LOOPS;
    }
}

// Parent side: the queue is reopened before the threads restart, then the mutex is released and
// uploads resume, which reverses the order of before_fork.
void after_fork_parent()
{
    if (!holding)
        return;
    holding = false;
    if (global_state.ref_count && !parent_was_tearing_down) {
        kwvc_queue_reopen(&global_state.queue);
        global_state_start_threads_nolock();
    }
    global_unlock();
    upload_thread_resume();
}

// Child side: only the forking thread exists here. The inherited mutex and condition variable are
// therefore made anew rather than unlocked, and the event base, timers, settings and per-handle
// state copied from the parent are rebuilt or dropped before any thread starts.
void child_reinit()
{
    if (!holding)
        return;
    holding = false;
    KWVC_LOG(3, "REINIT\n");
    kwvc_log_record_pid();
    kwvc_fork_note_owner();
    pthread_mutex_init(&global_mutex, nullptr);
    pthread_cond_init(&global_cond, nullptr);
    // Read before anything changes, so the restart test below sees the parent's count.
    uint32_t ref_count = global_state.ref_count;
    global_state.flags = 0;
    if (!global_state.base)
        return;
    // A libevent base's backend state must be reinitialised before a forked child can use it.
    event_reinit(global_state.base);
    bootstrap_timer_free();
    if (global_state.rt_sweep) {
        event_free(global_state.rt_sweep);
        global_state.rt_sweep = nullptr;
    }
    // Handles are counted while they are cleaned, so that ref_count can be checked against the
    // list further down.
    uint32_t handles = 0;
    for (kwvc_list *link = global_state.contexts.next; link != &global_state.contexts; link = link->next) {
        reinit_clean_context(KWVC_CONTAINER_OF(link, user_context, link));
        ++handles;
    }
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
    // The parent's polls and uploads stay the parent's: the child keeps no
    // socket of theirs and starts an upload thread of its own when asked.
    push_connections_forget();
    upload_thread_forget();
    kwvc_list_init(&global_state.bootstrap_waiters);
    kwvc_queue_init(&global_state.queue, KWVC_QUEUE_UNBOUNDED);
    // A parent that was tearing down, or had no handles, leaves a child with cleaned state and no
    // threads.
    if (parent_was_tearing_down || !ref_count)
        return;
    for (kwvc_list *link = global_state.contexts.next; link != &global_state.contexts; link = link->next)
        reinit_fix_context(KWVC_CONTAINER_OF(link, user_context, link));
    if (handles != global_state.ref_count) {
        KWVC_WARN("INCONSISTED STATE global_state.ref_count = %d but there are %d user_context_t in list\n",
                  (int)global_state.ref_count, (int)handles);
        global_state.ref_count = handles;
    }
    bootstrap_timer_init();
    global_state_restart_awareness();
    global_lock();
    global_state_start_threads_nolock();
    // The callback-thread flag is read under the mutex and then copied onto every handle in the
    // loop below.
    bool callback_thread = global_state.flags & GLOBAL_STATE_F_QUEUE_CB_TH;
    global_unlock();
    for (kwvc_list *link = global_state.contexts.next; link != &global_state.contexts; link = link->next)
        if (callback_thread)
            KWVC_CONTAINER_OF(link, user_context, link)->flags |= UC_CB_THREAD;
    start_bootstrap(BOOTSTRAP_APPLICATION_INIT);
}

} // namespace

// pthread_atfork cannot remove handlers, so they are installed once; turning support off only
// makes before_fork return early.
void kwvc_fork_support(bool on)
{
    pthread_mutex_lock(&fork_mutex);
    fork_enabled = on;
    if (on && !fork_installed) {
        pthread_atfork(before_fork, after_fork_parent, child_reinit);
        fork_installed = true;
    }
    pthread_mutex_unlock(&fork_mutex);
}

void kwvc_fork_note_owner() { owner_pid.store(getpid(), std::memory_order_relaxed); }

// True only when the state was made in another process; an owner of 0 means no state exists yet.
bool kwvc_fork_inherited()
{
    pid_t owner = owner_pid.load(std::memory_order_relaxed);
    return owner != 0 && owner != getpid();
}

int kwvc_fork_refusal()
{
    if (!kwvc_fork_inherited())
        return 0;
    KWVC_WARN("state inherited through a fork without fork support: nothing runs here to do the work\n");
    return KWVAPORA_EBADFD;
}

// Builds the process-wide state when the library is loaded and destroys it when the library is
// unloaded.
__attribute__((constructor)) static void kwvc_library_load() { global_state_construct(); }

__attribute__((destructor)) static void kwvc_library_unload() { global_state_destruct(); }
