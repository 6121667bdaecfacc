// The one process-wide record of the library: handles, threads, the event
// base, option values, current and retired runtime settings.
#pragma once

#include <cstdint>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/time.h>

#include "kwvapora.h"
#include "kwvc_list.h"
#include "kwvc_queue.h"
#include "unix/kwvc_file.h"

struct event;
struct event_base;
struct runtime_settings;
struct kwvc_hash_table;
struct user_context;

enum : uint32_t {
    GLOBAL_STATE_F_BASE_NET_TH = 0x001,
    GLOBAL_STATE_F_TEARDOWN = 0x004,
    GLOBAL_STATE_F_INIT_WAITING = 0x008,
    GLOBAL_STATE_F_BOOTSTRAP_RUNNING = 0x010,
    GLOBAL_STATE_F_BOOTSTRAP_JOIN = 0x020,
    GLOBAL_STATE_F_STOP_LOOPS = 0x040,
    GLOBAL_STATE_F_QUEUE_CB_TH = 0x200,
    GLOBAL_STATE_F_QUEUE_CB_ENDED = 0x400,
    GLOBAL_STATE_F_RPC = 0x800,
};

struct kwvc_generic_cb {
    kwvc_list link;
    kwvapora_cloud_cb_t callback;
    void *user_data;
    uint32_t flags; // 0x1 being called, 0x2 removal requested
    void *postponed_user_data;
    bool has_postponed;
    void (*forward)(void *context, int event, kwvapora_cloud_cb_t callback, void *user_data);
    void *forward_context;
};

struct global_state_t {
    uint32_t ref_count;
    uint32_t max_ref_count;
    uint32_t total_inits;
    kwvc_list contexts;
    event_base *base;
    pthread_t net_thread;
    pthread_t cb_thread;
    pthread_t bootstrap_thread;
    event *bootstrap_timer;
    event *rt_sweep;
    event *run_on_network;
    event *ssl_cache_expire;
    event *bootstrap_request;
    kwvc_list bootstrap_pending;
    uint32_t bootstrap_pending_count;
    uint32_t benchmark_status;
    kwvc_queue queue;
    uint32_t flags;
    // options
    char *ini_path;
    file_identity ini_identity;
    bool ini_loaded;
    char *client_id;
    char *uuid;
    char *proxy_name;
    char *proxy_user;
    char *proxy_pass;
    char *servers;
    char *bootstrap_host;
    uint16_t bootstrap_port;
    bool use_ssl_default;
    bool auto_config_server;
    bool use_cb_thread;
    bool suspend_all;
    bool force_apply;
    bool randomize_dns;
    bool accept_dns_truncate;
    bool wait_first_bootstrap;
    uint32_t push_poll_timeout_ms;
    runtime_settings *current;
    kwvc_list retired;
    kwvc_list bootstrap_waiters;
    kwvc_list run_on_network_list;
    kwvc_list cloud_up;
    kwvc_list cloud_down;
    kwvc_hash_table *disabled_services;
    timeval load_time;
    pthread_cond_t *init_cond;
    uint32_t init_waiters;
    uint32_t generation; // teardowns so far: what was kept across one is stale
};

extern global_state_t global_state;
extern pthread_mutex_t global_mutex;
extern pthread_cond_t global_cond;

void global_lock();
void global_unlock();

int global_state_init();
void global_state_uninit_nolock();
void set_runtime_configuration(runtime_settings *settings);
// Settings built from the process-wide values: identity headers and, when a
// proxy name is set, the proxy's name, user and password.
runtime_settings *runtime_settings_create_from_globals();
// The identity header block from the process-wide uuid and client identifier.
int fill_kwvc_headers(runtime_settings *settings);
void runtime_settings_reconfiguration();
int global_state_cloud_status();
uint32_t global_state_generation();
bool global_state_on_library_thread();
bool global_state_on_network_thread();
bool global_state_on_callback_thread();

int add_generic_cb(kwvc_list *list, kwvapora_cloud_cb_t callback, void *user_data,
                   void (*forward)(void *, int, kwvapora_cloud_cb_t, void *), void *forward_context);
int del_generic_cb(kwvc_list *list, kwvapora_cloud_cb_t callback);
void call_callback_list(kwvc_list *list);
// Calls the cloud-down (or cloud-up) list on the callback thread when it
// runs, else right here.
void global_state_cloud_event(bool up);

int global_state_run_on_network(void (*function)(void *), void *argument);
void kwvc_revision_marker(char *buffer, size_t size);

void disabled_services_set(const char *name, uint32_t seconds);
bool disabled_services_check(const char *name);

// The bootstrap sits above the process-wide state and hands it what the
// state must run of it (queued bootstrap requests, the bootstrap timer at
// first-time initialisation and teardown); until it does, they are skipped.
struct global_state_bootstrap_hooks {
    int (*start)(uint32_t reason);
    int (*timer_init)();
    void (*timer_free)();
    // Teardown: waits for a run under way (mutex held, released meanwhile).
    void (*join_nolock)();
    // Network thread: sends the requests a run queued.
    void (*send_pending)();
};

// A caller waiting for the bootstrap's result (KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP),
// in global_state.bootstrap_waiters: woken when a run posts its result.
struct bootstrap_waiter {
    kwvc_list link;
    pthread_cond_t *cond;
};
void global_state_set_bootstrap_hooks(const global_state_bootstrap_hooks *hooks);

// The child after a fork: the awareness thread stayed in the parent; the
// child forgets its copy of the record and starts a thread of its own.
void global_state_restart_awareness();
// Whether this process has a running awareness thread (diagnostics, tests).
bool global_state_awareness_running();

// Teardowns that kwvapora_uninit hands from a library thread to a thread of
// its own: the library's unload at exit frees the state they still tear
// down, so it waits for those this process started and that have not ended.
void global_state_teardown_thread_started();
void global_state_teardown_thread_ended();

// Library constructor and destructor work (called from the unix helpers).
void global_state_construct();
void global_state_destruct();
// Thread (re)starts used by initialisation and the fork handlers.
int global_state_start_threads_nolock();
void global_state_stop_threads_nolock();
