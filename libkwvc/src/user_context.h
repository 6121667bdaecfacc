// The client handle: owns its callers' requests from queuing to completion.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "kwvapora.h"
#include "kwvc_list.h"

struct event;
struct runtime_settings;

enum : uint32_t {
    UC_CANCELLED = 0x002,
    UC_SIGNAL_UNINIT = 0x004,
    UC_WAKEUP_PENDING = 0x008,
    UC_DELETE_UPLOAD = 0x010,
    UC_PLAIN_UPLOAD = 0x020,
    UC_WAIT_UPLOADS = 0x040,
    UC_CLOSING = 0x080,
    UC_DRAINED = 0x100,
    UC_CB_THREAD = 0x200,
    UC_TLS = 0x400,
};

// Lives on the stack of the caller of kwvapora_uninit (or on the heap when
// the teardown is handed off to a thread of its own).
struct uc_uninit_record {
    pthread_cond_t cond;
    bool done;
    bool waiting;
};

struct user_context {
    kwvc_list link;
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    int wr_fd;
    int rd_fd;
    event *wakeup;
    uint32_t flags;
    kwvc_list queue;
    kwvc_list fallback_pending;
    kwvc_list in_flight;
    kwvc_list timers;
    kwvc_list push_registrations;
    kwvc_list lane_asks; // synchronous asks running on their callers' threads (sync_lane)
    uint32_t active_uploads;
    uint32_t upload_timeout_ms;
    runtime_settings *local;
    kwvapora_delete_upload_cb_t delete_upload_cb;
    void *delete_upload_ctx;
    uc_uninit_record *uninit_record;
    void (*uninit_cb)(void *);
    void *uninit_cb_ctx;
};

constexpr uint32_t KWVC_DEFAULT_UPLOAD_TIMEOUT_MS = 20000;
constexpr size_t KWVC_MAX_SERVER_TEXT = 511;

int user_context_alloc(user_context **out);
int request_perform(user_context *uc, const kwvapora_request_t *record, kwvapora_callback_t callback, void *user_data,
                    uint32_t mode);
// request_perform in two steps: validate and build, then queue for the
// network thread (a closing handle frees the request and gives 125).
struct kwvc_request;
int request_prepare(user_context *uc, const kwvapora_request_t *record, kwvapora_callback_t callback,
                    void *user_data, uint32_t mode, kwvc_request **out);
int request_enqueue(user_context *uc, kwvc_request *request);
// A synchronous ask run by its caller joins the handle while it runs, so
// that closing the handle cancels it and waits for it; false when closing.
bool user_context_attach_lane_ask(user_context *uc, kwvc_list *ask);
void user_context_detach_lane_ask(user_context *uc, kwvc_list *ask);
void user_context_signal_uninit(user_context *uc);
int user_context_add_timer(user_context *uc, void (*function)(void *), void *argument, uint32_t seconds);
int set_local_cloud(user_context *uc, const char *server);
int set_proxy_for_local_cloud(user_context *uc, const char *proxy, const char *user, const char *password);
int user_context_local_cloud_host(user_context *uc, char **out);
void user_context_set_tls(user_context *uc, bool on);
void user_context_set_flag(user_context *uc, uint32_t flag, bool on);
uint32_t user_context_flags(user_context *uc);
void user_context_set_upload_timeout(user_context *uc, uint32_t seconds);
uint32_t user_context_upload_timeout(user_context *uc);
uint32_t user_context_active_uploads(user_context *uc);
void user_context_set_delete_upload_cb(user_context *uc, kwvapora_delete_upload_cb_t callback, void *context);
// Called from the drain marker on the callback thread.
void user_context_drained(user_context *uc);
// The fallback delay in milliseconds, or 0 when no timer is armed.
uint32_t kwvc_fallback_delay(uint32_t primary_ms, uint32_t fallback_ms, uint32_t timeout_ms);
// The completion of a request carried by a pooled connection of the network
// thread: counted, finished, and the connection handed back to its pool.
struct kwvc_conn;
struct conn_pool_node;
void pooled_request_done(kwvc_conn *conn, int rc, kwvapora_response_t *response);
// Puts a connection that carries an internal request (a server test) on the
// first open handle's in-flight list, so that closing the handle cancels it.
void user_context_adopt_connection(conn_pool_node *node);
// A child after fork: rebuild the handle's wake-up channel.
void reinit_clean_context(user_context *uc);
int reinit_fix_context(user_context *uc);
