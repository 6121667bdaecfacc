// A counted snapshot of everything a request needs to reach the cloud:
// servers, pools, proxy, identity headers and thresholds.
#pragma once

#include <cstdint>
#include <ctime>
#include <netinet/in.h>
#include <pthread.h>

#include "kwvc_list.h"
#include "kwvc_conn.h"
#include "server_info.h"

struct conn_pool;
struct dns_client;
struct event_base;
struct kwvc_buf;

enum : uint8_t {
    RTS_F_PRIMARY_ENABLED = 0x01,
    RTS_F_FALLBACK_ENABLED = 0x02,
    RTS_F_BOOTSTRAP_ASKED = 0x04,
    RTS_F_OWNS_RESOLVER = 0x08,
    RTS_F_NO_CONNECTION_STATE = 0x10,
    RTS_F_TEST_IN_FLIGHT = 0x20,
    RTS_F_ROUND_ROBIN_MASK = 0xC0,
};

// The proxy and the identity header block live in the connection's view of
// the settings (kwvc_conn_env, the base), which the settings implement.
struct runtime_settings final : kwvc_conn_env {
    kwvc_list link;
    conn_pool *primary_pool;
    conn_pool *fallback_pool;
    dns_client *resolver;
    server_info primary;
    server_info fallback;
    pthread_mutex_t mutex;
    uint32_t benchmark_threshold;
    uint32_t disable_threshold;
    uint32_t client_id_error;
    int32_t refs;
    uint8_t flags;
    bool plain; // pools use plain connections (local cloud without TLS)

    int address_of(server_info *server, sockaddr_in *out) override;
    void *resolve(server_info *server, event_base *base, kwvc_address_cb callback, void *user_data) override;
    void resolve_cancel(server_info *server, void *waiter) override;
    void client_id_rejected(uint32_t code) override;
    bool sends_connection_state() override;
    void retain() override;
    void release() override;
};

// What the settings tell the layer above them (set once by it): a server's
// run of failures reached the benchmark threshold and the server should be
// tested (the test request, its answer and the bootstrap it may ask for live
// above); every server of the settings is disabled (the cloud is down).
struct runtime_settings_events {
    void (*server_test_due)(runtime_settings *settings, conn_pool *pool);
    void (*servers_lost)(runtime_settings *settings);
};
void runtime_settings_set_events(const runtime_settings_events *events);
// The thresholds after a counted failure (the pools' owner callback): a test
// at the benchmark threshold unless one was made less than 60 s ago, the
// server dropped at the disable threshold unless a test is in flight.
void runtime_settings_pool_failures(runtime_settings *settings, conn_pool *pool, uint32_t failures);

void server_info_clear(server_info *server);
int server_info_copy(server_info *to, const server_info *from);

runtime_settings *runtime_settings_create();
// A copy for reconfiguration: servers, proxy, verification name, thresholds
// and the no-X-Connection-State flag; the caller builds its identity block.
runtime_settings *runtime_settings_clone(runtime_settings *source);
runtime_settings *runtime_settings_create_derived(runtime_settings *source);
int runtime_settings_set_primary(runtime_settings *settings, const server_info *server);
int runtime_settings_set_fallback(runtime_settings *settings, const server_info *server);
int runtime_settings_set_proxy(runtime_settings *settings, const kwvc_proxy *proxy);
int runtime_settings_set_headers(runtime_settings *settings, const char *block, uint32_t length);
int runtime_settings_set_verify_name(runtime_settings *settings, const char *name);
// The identity header block ("X-Vapora-UUID" for a 36-character uuid,
// "X-Vapora-ClientID" for a non-empty client identifier).
int runtime_settings_fill_headers(runtime_settings *settings, const char *uuid, const char *client_id);

int32_t runtime_settings_get_refcount(runtime_settings *settings);
int32_t runtime_settings_ref(runtime_settings *settings);
void runtime_settings_unref(runtime_settings *settings);

uint32_t runtime_settings_set_client_id_error(runtime_settings *settings, uint32_t code);
uint32_t runtime_settings_client_id_error(runtime_settings *settings);

int runtime_settings_create_pools_nolock(runtime_settings *settings);
int runtime_settings_create_pools(runtime_settings *settings);
int runtime_settings_select_pools(runtime_settings *settings, conn_pool **first, conn_pool **second);
int runtime_settings_disable_pool(runtime_settings *settings, conn_pool *pool);
void runtime_settings_pool_closing(runtime_settings *settings);
void runtime_settings_nossl(runtime_settings *settings, int on);
void runtime_settings_flush_pools(runtime_settings *settings, uint32_t flags);
int runtime_settings_cloud_status(runtime_settings *settings);
void runtime_settings_set_flags(runtime_settings *settings, uint8_t set, uint8_t clear);
uint8_t runtime_settings_flags(runtime_settings *settings);

int runtime_settings_get_address(runtime_settings *settings, server_info *server, sockaddr_in *out);
// The server's address when it is known without a lookup (static, or
// resolved and still fresh); any thread may ask.
bool runtime_settings_known_address(runtime_settings *settings, server_info *server, in_addr *out);
// Starts a lookup; the answer comes on the loop of `base` (the asker's).
void *runtime_settings_resolve(runtime_settings *settings, server_info *server, event_base *base,
                               kwvc_address_cb callback, void *user_data);
void runtime_settings_resolve_cancel(runtime_settings *settings, server_info *server, void *waiter);
int rt_resolver_init(runtime_settings *settings, event_base *base);
void runtime_settings_resolver_clear(runtime_settings *settings);
void runtime_settings_free_resolver(runtime_settings *settings);
void server_resolution_free(server_resolution *record);
// Stops the object's own work (resolver, pools) at teardown.
void runtime_settings_stop(runtime_settings *settings);
