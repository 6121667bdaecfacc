// Kept-alive connections to one server and the counters of its requests.
#pragma once

#include <cstdint>
#include <pthread.h>
#include <sys/time.h>

#include "kwvc_list.h"
#include "server_info.h"

struct event_base;
struct kwvc_conn;
struct kwvc_conn_env;
struct kwvc_request;
struct user_context;
struct runtime_settings;
struct kwvapora_response;

struct request_stats {
    uint32_t ok;
    uint32_t timeouts;
    uint32_t errors;
    uint32_t not_found;
    uint32_t client_errors;
    uint32_t server_errors;
    uint64_t total_time_ms;
    timeval start;
};

struct conn_pool;
struct kwvc_request_desc;

// What a pool tells the settings that own it: a failure was counted and
// `failures` in a row have now failed (never for a local-cloud pool). The
// owner applies the thresholds (server test, disabling the server).
struct conn_pool_owner {
    void (*failures)(void *context, conn_pool *pool, uint32_t failures);
    void *context;
};

// A pool keeps as many idle connections as it recently had in use, and at
// least this many: connections that come back beyond that are closed, so a
// burst's surplus goes once the load falls, while a steady load keeps every
// connection it needs (closing them would make the next asks connect again).
// Each idle connection also ends when its server stays silent for the
// keep-alive time, which is also how long "recently" lasts.
constexpr uint32_t KWVC_POOL_MAX_IDLE = 16;
constexpr uint32_t KWVC_POOL_KEEP_ALIVE_MS = 30000;

enum : uint32_t {
    POOL_F_FREEING = 0x01,
    POOL_F_FALLBACK = 0x02,
    POOL_F_CLOSING = 0x04,
    POOL_F_PLAIN = 0x10,
    POOL_F_LOCAL_CLOUD = 0x20,
};

struct conn_pool {
    pthread_mutex_t mutex;
    kwvc_list idle;
    request_stats stats;
    uint32_t consecutive_failures;
    uint32_t open;
    uint32_t max_open;
    uint32_t created;
    uint32_t flags;
    runtime_settings *settings; // the owner, for the layers above; the pool calls nothing of it
    kwvc_conn_env *env;         // what the pool's connections work under (the same settings)
    server_info *server;
    timeval last_test;
    conn_pool_owner owner;
    uint32_t idle_count;
    // Connections handed out by conn_pool_get and not yet back: the peak of
    // the current keep-alive period and of the one before it bound the idle list.
    uint32_t lent;
    uint32_t lent_peak;
    uint32_t lent_peak_before;
    uint64_t peak_period_start_ms;
};

// A pooled connection. Whoever takes one sets its connection's completion
// (conn->done) and hands the node back with conn_pool_release or
// conn_pool_free_node.
struct conn_pool_node {
    kwvc_list link; // the pool's idle list, or a handle's in-flight list
    conn_pool *pool;
    kwvc_request *request;
    kwvc_conn *conn;
    user_context *uc; // the handle whose in-flight list holds the node
    bool idle;        // in the pool's idle list
    bool lent;        // handed out by conn_pool_get
};

int conn_pool_new(conn_pool **out, runtime_settings *settings, kwvc_conn_env *env, server_info *server,
                  const conn_pool_owner &owner);
void conn_pool_destroy(conn_pool *pool);
// A connection on the loop of `base`: an idle one first, else a new one.
conn_pool_node *conn_pool_get(conn_pool *pool, event_base *base);
// A new connection counted in the pool, driven by the loop of `base` (a
// synchronous caller's own loop, see sync_lane); `pool_flags` as read under
// the pool's mutex (conn_pool_flags).
conn_pool_node *conn_pool_new_node(conn_pool *pool, event_base *base, uint32_t pool_flags);
uint32_t conn_pool_flags(conn_pool *pool);
// After a reply or a failure: detaches the request, counts the outcome and
// returns the request for the caller to finish.
kwvc_request *conn_pool_count_reply(conn_pool_node *node, int rc, kwvapora_response *response);
// Whether the connection may carry another request (connected, nothing
// failed, its pool still open and of its TLS mode).
bool conn_pool_keeps(conn_pool_node *node);
// Attaches the request (opaque to the pool) and sends what `desc` describes.
int conn_pool_send(conn_pool_node *node, kwvc_request *request, kwvc_request_desc *desc);
void conn_pool_release(conn_pool_node *node);
void conn_pool_free_node(conn_pool_node *node);
void conn_pool_set_flags(conn_pool *pool, uint32_t flags);
// Tests only: the keep-alive time of idle connections from now on; returns
// the previous one.
uint32_t conn_pool_set_keep_alive_ms(uint32_t ms);
void conn_pool_set_nossl(conn_pool *pool, int on);
void conn_pool_flush(conn_pool *pool, uint32_t flags);
void verify_request(conn_pool_node *node, int status, uint32_t elapsed_ms);
uint32_t conn_pool_failures(conn_pool *pool);
void conn_pool_reset_failures(conn_pool *pool);
// Whether the pool's server was tested less than `ms` ago; marking it tested.
bool conn_pool_tested_within(conn_pool *pool, uint64_t ms);
void conn_pool_mark_tested(conn_pool *pool);
void request_stats_init(request_stats *stats);
void request_stats_count(request_stats *stats, int status, uint32_t elapsed_ms, uint32_t *failures);
void dump_pool_stats(const request_stats *stats, const char *server_name, const char *suffix);
