// One HTTP/1.1 client connection driven by a libevent buffer event. It
// carries one request at a time and stays connected between requests.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <sys/time.h>

#include "parser_context.h"
#include "server_info.h"
#include "ssl/ssl_ctx.h"

struct bufferevent;
struct event;
struct event_base;
struct kwvc_buf;
struct proxy_auth;
struct ssl_st;
struct kwvapora_response;

// The settings a connection works under, as the connection sees them: what
// its requests carry (the proxy, the identity header block) and what it asks
// of them or tells them. The runtime settings are the implementation; the
// connection hands its questions and events up through these calls and
// never names the layers above it.
struct kwvc_conn_env {
    kwvc_proxy proxy{};           // address all-ones: no proxy
    char *headers = nullptr;      // identity header block, verbatim in every head
    uint32_t headers_length = 0;
    // The name a server certificate must carry when it is not the server's
    // host name (the configuration's domain name); null: the host name.
    char *verify_name = nullptr;

    // The server's address: 0, KWVAPORA_ERESTART when a lookup must run
    // first, or the lookup's failure.
    virtual int address_of(server_info *server, sockaddr_in *out) = 0;
    // Starts a lookup answered on the loop of `base`; the waiter, or null.
    virtual void *resolve(server_info *server, event_base *base, kwvc_address_cb callback, void *user_data) = 0;
    virtual void resolve_cancel(server_info *server, void *waiter) = 0;
    // The service refused the client identifier (a 403 naming it).
    virtual void client_id_rejected(uint32_t code) = 0;
    // Whether heads carry "X-Connection-State".
    virtual bool sends_connection_state() = 0;
    // A connection holds its settings for as long as it lives.
    virtual void retain() = 0;
    virtual void release() = 0;

protected:
    ~kwvc_conn_env() = default;
};

// The part of a request the connection and the head builder read.
struct kwvc_request_desc {
    char *name;
    kwvc_buf *body;
    uint32_t kind; // 2 JSON, 0 binary
    uint32_t timeout_ms;
    uint32_t flags;
    // A streamed body (CONN_F_STREAMED): its declared length, which the head
    // announces while the body writer sends the bytes.
    uint32_t body_length;
};

// A flag of kwvc_request_desc.flags (beside the request's own): timeout_ms
// also bounds the whole exchange, name lookup and reconnects included, not
// only each wait. An ask's limit is such; an upload's or a poll's is not.
constexpr uint32_t KWVC_DESC_F_EXCHANGE_LIMIT = 0x8000;

enum : uint32_t {
    CONN_F_IDLE = 0x1,
    CONN_F_CONNECTED = 0x2,
    CONN_F_COMPLETE = 0x4,
    CONN_F_PARSE_ERROR = 0x8,
    CONN_F_TIMEDOUT = 0x10,
    CONN_F_TRANSPORT_ERROR = 0x20,
    CONN_F_RESET = 0x40,
    CONN_F_RETRIED = 0x80,
    CONN_F_IN_CALL = 0x100,
    CONN_F_TLS = 0x200,
    CONN_F_TUNNEL = 0x400,
    CONN_F_CONNECT_SENT = 0x800,
    CONN_F_FALLBACK = 0x1000,
    CONN_F_STREAMED = 0x2000,
    CONN_F_PROXY = 0x4000,
    CONN_F_PROXY_AUTH_FAILED = 0x8000,
    CONN_F_407 = 0x10000,
    CONN_F_RECONNECT_ASKED = 0x20000,
    CONN_F_PEER_EOF = 0x40000,
    CONN_F_NO_KEEP_ALIVE = 0x80000,
    CONN_F_POOLED = 0x100000,
    // Bytes of the current reply arrived: the peer saw the request, so it is
    // never sent again (a POST must not run twice).
    CONN_F_REPLY_STARTED = 0x200000,
    // The current request went out on a kept connection, which the peer may
    // have closed while it sat idle: the only case worth sending it again.
    CONN_F_REUSED = 0x400000,
    // Only interim replies came since the request went out: the deadline
    // timer runs for them, which their bytes do not restart.
    CONN_F_INTERIM_WAIT = 0x800000,
};

// Any of these ends the exchange as a failure.
constexpr uint32_t CONN_FAILURE_MASK =
    CONN_F_PARSE_ERROR | CONN_F_TIMEDOUT | CONN_F_TRANSPORT_ERROR | CONN_F_RESET | CONN_F_PROXY_AUTH_FAILED;
// A pool keeps a connection only when, of these, exactly CONN_F_CONNECTED is set.
constexpr uint32_t CONN_REUSE_MASK = CONN_FAILURE_MASK | CONN_F_IDLE | CONN_F_CONNECTED | CONN_F_NO_KEEP_ALIVE;
static_assert(CONN_FAILURE_MASK == 0x8078 && CONN_REUSE_MASK == 0x8807B, "the masks the pools are specified with");
constexpr uint32_t KWVC_MAX_RECONNECTS = 3;

struct kwvc_conn;
using kwvc_conn_done_cb = void (*)(kwvc_conn *conn, int rc, kwvapora_response *response);
using kwvc_conn_hook = void (*)(kwvc_conn *conn);

struct kwvc_conn {
    event_base *base;
    bufferevent *bev;
    sockaddr_in address;
    char *session_key;
    uint32_t flags;
    uint32_t reconnects;
    parser_context parser;
    timeval start;
    timeval end;
    server_info *server;
    kwvc_request_desc *request;
    kwvc_conn_env *settings;
    kwvc_conn_done_cb done;
    kwvc_conn_hook body_writer;
    kwvc_conn_hook before_reconnect;
    void *owner;
    proxy_auth *auth;
    void *pending_lookup;
    // The TLS object of the current transport (the buffer event does not own
    // it), and what its verification and session callbacks read of us.
    ssl_st *ssl;
    kwvc_ssl_peer peer;
    // The limit of the whole exchange (KWVC_DESC_F_EXCHANGE_LIMIT), made on
    // first use and pending from the exchange's start to its end.
    event *deadline;
    // Pending while the connection rests in a pool (kwvc_conn_rest).
    event *rest;
};

int kwvc_conn_new(kwvc_conn **out);
void kwvc_conn_init(kwvc_conn *conn, server_info *server, kwvc_conn_env *settings, uint32_t flags);
void kwvc_conn_set_base(kwvc_conn *conn, event_base *base);
int kwvc_conn_connect(kwvc_conn *conn);
int kwvc_conn_write(kwvc_conn *conn, const void *data, size_t length);
int32_t kwvc_conn_duration_ms(const kwvc_conn *conn);
int kwvc_conn_close(kwvc_conn *conn);
// The server's address when the owner already knows it (no lookup then).
void kwvc_conn_set_address(kwvc_conn *conn, in_addr address);
// A kept connection set aside by a loop that only runs while its owner asks:
// reading stops (no callback can come while nobody drives the loop) until
// kwvc_conn_unpark, which is false when the peer has closed meanwhile.
void kwvc_conn_park(kwvc_conn *conn);
// A kept connection waiting in a pool on its loop: when the server stays
// silent for `ms`, the connection ends as if the server had closed it.
void kwvc_conn_rest(kwvc_conn *conn, uint32_t ms);
bool kwvc_conn_unpark(kwvc_conn *conn);
void kwvc_conn_free(kwvc_conn *conn);
// Maps the status of a complete reply onto a result code (and records a
// client-identifier rejection in the connection's settings).
int kwvc_conn_get_response(kwvc_conn *conn);
void kwvc_conn_resolved_cb(void *user_data, const sockaddr_in *address);
