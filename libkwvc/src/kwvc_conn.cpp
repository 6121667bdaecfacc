#include "kwvc_conn.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/bufferevent_ssl.h>
#include <event2/event.h>
#include <string>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "kwvapora.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "proxy_auth.h"
#include "request_head.h"
#include "response.h"
#include "ssl/ssl_ctx.h"
#include "unix/kwvc_log.h"
#include "unix/unix_error.h"

namespace {

constexpr int BEV_READING = 0x01;
constexpr int BEV_WRITING = 0x02;
constexpr int BEV_EOF = 0x10;
constexpr int BEV_ERROR = 0x20;
constexpr int BEV_TIMEOUT = 0x40;
constexpr int BEV_CONNECTED = 0x80;

// Exact 403 bodies naming a client-identifier problem.
constexpr char INVALID_CLIENT_ID[] = "Invalid X-Vapora-ClientID header value.";
constexpr char MISSING_CLIENT_ID[] = "Missing X-Vapora-ClientID header value.";
constexpr char DISABLED_CLIENT_ID[] = "Disabled X-Vapora-ClientID header value.";

void read_cb(bufferevent *bev, void *arg);
void event_cb(bufferevent *bev, short events, void *arg);
void write_cb(bufferevent *bev, void *arg);
int connect_now(kwvc_conn *conn);
int kwvc_conn_reconnect(kwvc_conn *conn, int code);

void stamp(timeval *tv) { gettimeofday(tv, nullptr); }

void arm_timeouts(kwvc_conn *conn)
{
    if (!conn->bev || !conn->request)
        return;
    // An inactivity limit: both directions restart it with every byte.
    uint32_t ms = conn->request->timeout_ms;
    if (ms == 0 || ms == KWVAPORA_NO_TIMEOUT) {
        bufferevent_set_timeouts(conn->bev, nullptr, nullptr);
        return;
    }
    timeval tv{(time_t)(ms / 1000), (suseconds_t)((ms % 1000) * 1000)};
    bufferevent_set_timeouts(conn->bev, &tv, &tv);
}

void clear_timeouts(kwvc_conn *conn)
{
    if (conn->bev)
        bufferevent_set_timeouts(conn->bev, nullptr, nullptr);
}

void finish(kwvc_conn *conn, int rc, kwvapora_response *response);

// The per-wait limit alone would let a server that sends a byte now and then
// hold an ask for ever, and a lookup has limits of its own: the exchange as a
// whole ends when its time is up, whatever stage it is in.
void deadline_cb(evutil_socket_t, short, void *arg)
{
    auto *conn = static_cast<kwvc_conn *>(arg);
    KWVC_WARN("%s: no answer within %u ms\n", conn->request && conn->request->name ? conn->request->name : "",
              conn->request ? conn->request->timeout_ms : 0);
    if (conn->pending_lookup) {
        conn->settings->resolve_cancel(conn->server, conn->pending_lookup);
        conn->pending_lookup = nullptr;
    }
    stamp(&conn->end);
    conn->flags |= CONN_F_TIMEDOUT;
    finish(conn, KWVAPORA_ETIMEDOUT, nullptr);
}

// The keep-alive time of a kept connection ran out: it ends as if the
// server had closed it.
void rest_ended_cb(evutil_socket_t, short, void *arg)
{
    auto *conn = static_cast<kwvc_conn *>(arg);
    if (conn->flags & CONN_F_IDLE)
        finish(conn, KWVAPORA_ESHUTDOWN, nullptr);
}

// Starts the deadline timer with the request's time-out unless it already
// runs; *started tells whether this call started it.
int start_deadline(kwvc_conn *conn, bool *started)
{
    *started = false;
    uint32_t ms = conn->request->timeout_ms;
    if (ms == 0 || ms == KWVAPORA_NO_TIMEOUT)
        return 0;
    if (!conn->deadline && !(conn->deadline = evtimer_new(conn->base, deadline_cb, conn)))
        return KWVAPORA_ENOMEM;
    if (evtimer_pending(conn->deadline, nullptr))
        return 0;
    timeval tv{(time_t)(ms / 1000), (suseconds_t)((ms % 1000) * 1000)};
    if (evtimer_add(conn->deadline, &tv) != 0)
        return KWVAPORA_ENOMEM;
    *started = true;
    return 0;
}

// Armed once per exchange: reconnects and a proxy's second round go on
// under the limit the exchange started with.
int arm_deadline(kwvc_conn *conn)
{
    bool started;
    if (!conn->request || !(conn->request->flags & KWVC_DESC_F_EXCHANGE_LIMIT))
        return 0;
    return start_deadline(conn, &started);
}

// Interim replies ("102 Processing") are no answer: each one's bytes would
// restart the wait, so that a server sending them now and then could hold
// an upload or a poll for ever. The wait for the final reply runs on from
// the first of them, on the deadline timer; an ask's exchange limit, when
// it runs, comes first anyway.
int arm_interim_wait(kwvc_conn *conn)
{
    if (!conn->request)
        return 0;
    bool started;
    int rc = start_deadline(conn, &started);
    if (started)
        conn->flags |= CONN_F_INTERIM_WAIT;
    return rc;
}

// The final reply began: from here its bytes are progress again.
void end_interim_wait(kwvc_conn *conn)
{
    if (!(conn->flags & CONN_F_INTERIM_WAIT))
        return;
    conn->flags &= ~CONN_F_INTERIM_WAIT;
    evtimer_del(conn->deadline);
}

void finish(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    conn->flags &= ~CONN_F_INTERIM_WAIT;
    clear_timeouts(conn);
    if (conn->deadline)
        evtimer_del(conn->deadline);
    if (conn->rest)
        evtimer_del(conn->rest);
    if (conn->done) {
        conn->done(conn, rc, response); // may free the connection
        return;
    }
    kwvc_conn_close(conn);
    kwvapora_free_response(response);
}

void release_buf(const void *, size_t, void *arg) { kwvc_buf_release(static_cast<kwvc_buf *>(arg)); }

// Appends the buffer from `offset` on to the output by reference.
int append_buf(kwvc_conn *conn, kwvc_buf *buf, size_t offset = 0)
{
    evbuffer *output = bufferevent_get_output(conn->bev);
    if (!output)
        return KWVAPORA_EINVAL;
    if (buf->length <= offset)
        return 0;
    kwvc_buf_ref(buf);
    conn->flags |= CONN_F_IN_CALL;
    int added = evbuffer_add_reference(output, buf->data + offset, buf->length - offset, release_buf, buf);
    conn->flags &= ~CONN_F_IN_CALL;
    if (added != 0)
        kwvc_buf_release(buf);
    if (conn->flags & CONN_FAILURE_MASK)
        return KWVAPORA_ECONNRESET;
    if (conn->flags & CONN_F_RECONNECT_ASKED)
        return KWVAPORA_ERESTART;
    return added != 0 ? KWVAPORA_ENOMEM : 0;
}

// Whether the transport is the socket itself (no TLS layer over it), so that
// bytes may go straight to it.
bool plain_socket(const kwvc_conn *conn)
{
    return !(conn->flags & CONN_F_TLS) || ((conn->flags & CONN_F_PROXY) && !(conn->flags & CONN_F_TUNNEL));
}

// Head and body in one write when they can go straight to the socket (plain,
// connected, nothing queued before them, no streamed body that waits for the
// output to drain): no write event to add and remove for each request. What
// the socket does not take, and everything after a failed write, waits in the
// output, whose own write then reports the failure as the connection's event.
int send_bufs(kwvc_conn *conn, kwvc_buf *head, kwvc_buf *body)
{
    size_t written = 0;
    evbuffer *output = bufferevent_get_output(conn->bev);
    evutil_socket_t fd = bufferevent_getfd(conn->bev);
    if (output && fd >= 0 && plain_socket(conn) && (conn->flags & CONN_F_CONNECTED) &&
        !(conn->flags & CONN_F_STREAMED) && evbuffer_get_length(output) == 0) {
        iovec parts[2] = {{head->data, head->length}, {body ? body->data : nullptr, body ? body->length : 0}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = body && body->length ? 2 : 1;
        ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
            written = (size_t)sent;
    }
    int rc = append_buf(conn, head, written);
    if (rc || !body)
        return rc;
    return append_buf(conn, body, written > head->length ? written - head->length : 0);
}

// Identifiers and credentials never reach the log.
void log_head(const kwvc_buf *head)
{
    if (!g_kwvc_log || kwvc_log_get_level() < 4)
        return;
    static const char *const secret_headers[] = {"Proxy-Authorization:", "X-Vapora-ClientID:", "X-Vapora-UUID:"};
    std::string text(head->data, head->length);
    for (const char *header : secret_headers) {
        size_t at = text.find(header);
        if (at == std::string::npos)
            continue;
        size_t value = at + strlen(header);
        size_t end = text.find("\r\n", value);
        text.replace(value, end == std::string::npos ? std::string::npos : end - value, " <redacted>");
    }
    KWVC_LOG(4, "%.*s", (int)text.size(), text.data());
}

int get_request_buffer(kwvc_conn *conn, kwvc_buf **out, int connection_state)
{
    *out = nullptr;
    kwvc_buf *extra = nullptr;
    if (conn->flags & CONN_F_407) {
        if (proxy_auth_failed(conn->auth)) {
            KWVC_WARN("AUTH_STATE_ERROR => 407\n");
            return KWVAPORA_E407;
        }
        int rc = proxy_auth_step_407(conn->auth, &conn->parser.proxy_authenticate, &extra);
        if (rc)
            return rc;
    } else if (conn->flags & CONN_F_PROXY) {
        // A failed authentication (or its mechanism's error) ends the
        // request here: a head without credentials would only draw another 407.
        int rc = proxy_auth_step_200(conn->auth, &extra);
        if (rc) {
            kwvc_buf_release(extra);
            return rc;
        }
    }
    if ((conn->flags & (CONN_F_PROXY | CONN_F_TLS | CONN_F_TUNNEL)) == (CONN_F_PROXY | CONN_F_TLS)) {
        *out = kwvc_connect_head_build(conn, extra);
        conn->flags |= CONN_F_CONNECT_SENT;
        parser_context_expect_connect(&conn->parser);
    } else {
        *out = kwvc_request_head_build(conn, extra, connection_state);
    }
    kwvc_buf_release(extra);
    return *out ? 0 : KWVAPORA_ENOMEM;
}

// Head and body on a connected transport.
int send_request(kwvc_conn *conn, int connection_state)
{
    kwvc_buf *head = nullptr;
    int rc = get_request_buffer(conn, &head, connection_state);
    if (rc)
        return rc;
    parser_context_prepare(&conn->parser);
    log_head(head);
    // The body follows the head unless a CONNECT went out, the body is
    // streamed by its writer, or the proxy authentication holds it back.
    kwvc_buf *body = conn->request->body;
    if ((conn->flags & (CONN_F_CONNECT_SENT | CONN_F_STREAMED)) ||
        ((conn->flags & CONN_F_PROXY) && conn->auth && proxy_auth_withholds_body(conn->auth)))
        body = nullptr;
    rc = send_bufs(conn, head, body);
    kwvc_buf_release(head);
    if (rc == 0 && (conn->flags & CONN_F_STREAMED) && !(conn->flags & CONN_F_CONNECT_SENT)) {
        KWVC_LOG(3, "enabling ev_write_cb\n");
        bufferevent_setcb(conn->bev, read_cb, write_cb, event_cb, conn);
    }
    return rc;
}

// Pooled connections without a proxy resume sessions per server name and
// address: "host:" and the address as stored (network order) read as a
// little-endian number, in hexadecimal. Through a proxy the address is the
// proxy's, so no key is made.
void build_session_key(kwvc_conn *conn)
{
    if (conn->session_key || !(conn->flags & CONN_F_POOLED) || (conn->flags & CONN_F_PROXY))
        return;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&conn->address.sin_addr.s_addr);
    uint32_t value = (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
    const char *host = conn->server && conn->server->host ? conn->server->host : "";
    if (asprintf(&conn->session_key, "%s:%x", host, value) < 0)
        conn->session_key = nullptr;
}

ssl_st *get_ssl(kwvc_conn *conn)
{
    build_session_key(conn);
    const char *key = (conn->flags & CONN_F_PROXY) ? nullptr : conn->session_key;
    ssl_st *ssl = kwvc_ssl_new(key);
    if (!ssl)
        return nullptr;
    const char *host = conn->server ? conn->server->host : nullptr;
    if (host && *host)
        SSL_set_tlsext_host_name(ssl, host);
    SSL_set_verify_result(ssl, X509_V_OK);
    conn->peer.verify_name = conn->settings->verify_name ? conn->settings->verify_name : host;
    conn->peer.session_key = key;
    kwvc_ssl_set_conn(ssl, &conn->peer);
    return ssl;
}

// A TLS buffer event over `fd` (-1: the connect gives it one), owning
// neither the socket nor the TLS object; null when it cannot be made.
bufferevent *new_tls_bev(kwvc_conn *conn, evutil_socket_t fd)
{
    ssl_st *ssl = get_ssl(conn);
    if (!ssl)
        return nullptr;
    bufferevent *bev = bufferevent_openssl_socket_new(conn->base, fd, ssl, BUFFEREVENT_SSL_CONNECTING, 0);
    if (!bev) {
        kwvc_ssl_free(ssl);
        return nullptr;
    }
    // Servers often end a connection without a close notification; that is
    // an end of stream (which the reconnect logic reads), not an error.
    bufferevent_openssl_set_allow_dirty_shutdown(bev, 1);
    conn->ssl = ssl;
    return bev;
}

int create_tls_bev(kwvc_conn *conn)
{
    conn->bev = new_tls_bev(conn, -1);
    if (!conn->bev)
        return KWVAPORA_ENOMEM;
    bufferevent_setcb(conn->bev, read_cb, nullptr, event_cb, conn);
    return 0;
}

// The proxy said 200 to CONNECT: the same socket now carries TLS to the
// server, and the handshake's connected event sends the request.
void switch_to_tunnel(kwvc_conn *conn)
{
    evutil_socket_t fd = bufferevent_getfd(conn->bev);
    bufferevent *tls = new_tls_bev(conn, fd);
    if (!tls) {
        stamp(&conn->end);
        finish(conn, KWVAPORA_ENOMEM, nullptr);
        return;
    }
    bufferevent *plain = conn->bev;
    bufferevent_setcb(plain, nullptr, nullptr, nullptr, nullptr);
    bufferevent_disable(plain, EV_READ | EV_WRITE);
    bufferevent_free(plain);
    conn->bev = tls;
    bufferevent_setcb(tls, read_cb, nullptr, event_cb, conn);
    parser_context_end_connect(&conn->parser);
    conn->flags &= ~(CONN_F_CONNECTED | CONN_F_COMPLETE | CONN_F_CONNECT_SENT);
    conn->flags |= CONN_F_TUNNEL;
    arm_timeouts(conn);
    conn->flags |= CONN_F_IN_CALL;
    bufferevent_enable(tls, EV_READ | EV_WRITE);
    conn->flags &= ~CONN_F_IN_CALL;
    if (conn->flags & CONN_FAILURE_MASK) {
        stamp(&conn->end);
        finish(conn, KWVAPORA_ECONNREFUSED, nullptr);
    }
}

int create_bev(kwvc_conn *conn)
{
    if ((conn->flags & CONN_F_TLS) && !(conn->flags & CONN_F_PROXY))
        return create_tls_bev(conn);
    conn->bev = bufferevent_socket_new(conn->base, -1, 0);
    if (!conn->bev)
        return KWVAPORA_ENOMEM;
    bufferevent_setcb(conn->bev, read_cb, nullptr, event_cb, conn);
    return 0;
}

void set_port(kwvc_conn *conn)
{
    uint16_t port = conn->server->port;
    if (port == 0)
        port = (conn->flags & CONN_F_TLS) ? 443 : 80;
    conn->address.sin_port = htons(port);
}

int kwvc_conn_resolve(kwvc_conn *conn)
{
    if (conn->address.sin_addr.s_addr != KWVC_ADDR_NONE)
        return 0;
    if (conn->flags & CONN_F_PROXY) {
        conn->address = conn->settings->proxy.address;
        conn->address.sin_family = AF_INET;
        return conn->address.sin_addr.s_addr == KWVC_ADDR_NONE ? KWVAPORA_EINVAL : 0;
    }
    sockaddr_in found;
    int rc = conn->settings->address_of(conn->server, &found);
    if (rc == 0) {
        conn->address.sin_family = AF_INET;
        conn->address.sin_addr = found.sin_addr;
        set_port(conn);
        // An all-ones answer is no address at all.
        return conn->address.sin_addr.s_addr == KWVC_ADDR_NONE ? KWVAPORA_ENONAME : 0;
    }
    if (rc != KWVAPORA_ERESTART)
        return rc;
    conn->pending_lookup = conn->settings->resolve(conn->server, conn->base, kwvc_conn_resolved_cb, conn);
    return conn->pending_lookup ? KWVAPORA_ERESTART : KWVAPORA_ENODSN;
}

// The socket is made here rather than inside libevent so that a failure
// reports its cause: out of descriptors is 24, not a refused connection.
int open_socket(kwvc_conn *conn)
{
    if (bufferevent_getfd(conn->bev) >= 0)
        return 0;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        int error = errno;
        int rc = error == EMFILE || error == ENFILE ? KWVAPORA_EMFILE : map_system_error(error, KWVAPORA_ECONNREFUSED);
        KWVC_ERR("socket: %s => %d\n", strerror(error), rc);
        return rc;
    }
    // A request goes out whole (head and body in one write); nothing is gained
    // by holding its last segment back for an acknowledgement.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (bufferevent_setfd(conn->bev, fd) != 0) {
        close(fd);
        return KWVAPORA_ENOMEM;
    }
    return 0;
}

int connect_now(kwvc_conn *conn)
{
    if (!conn->bev) {
        int rc = create_bev(conn);
        if (rc)
            return rc;
    }
    if ((conn->flags & CONN_F_PROXY) && !conn->auth)
        conn->auth = proxy_auth_new(&conn->settings->proxy);
    arm_timeouts(conn);
    conn->flags &= ~(CONN_F_COMPLETE | CONN_F_REPLY_STARTED | CONN_F_REUSED);
    stamp(&conn->start);
    if (!(conn->flags & CONN_F_CONNECTED)) {
        int rc = open_socket(conn);
        if (rc)
            return rc;
        conn->flags |= CONN_F_IN_CALL;
        int connected = bufferevent_socket_connect(conn->bev, reinterpret_cast<sockaddr *>(&conn->address),
                                                   sizeof conn->address);
        conn->flags &= ~CONN_F_IN_CALL;
        rc = connected != 0 || (conn->flags & CONN_FAILURE_MASK) ? KWVAPORA_ECONNREFUSED : 0;
        if (rc) {
            char dotted[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &conn->address.sin_addr, dotted, sizeof dotted);
            KWVC_ERR("%s:%d, retcode %d\n", dotted, (int)ntohs(conn->address.sin_port), rc);
        }
        return rc;
    }
    conn->flags |= CONN_F_REUSED;
    int rc = send_request(conn, 1);
    if (rc && (conn->flags & CONN_F_RECONNECT_ASKED)) {
        // The peer closed the kept connection while we were sending.
        conn->flags &= ~(CONN_F_RESET | CONN_F_RECONNECT_ASKED);
        return kwvc_conn_reconnect(conn, KWVAPORA_ECONNRESET);
    }
    return rc;
}

int kwvc_conn_reconnect(kwvc_conn *conn, int code)
{
    if (conn->reconnects++ >= KWVC_MAX_RECONNECTS)
        return code;
    if (conn->bev) {
        bufferevent_setcb(conn->bev, nullptr, nullptr, nullptr, nullptr);
        bufferevent_disable(conn->bev, EV_READ | EV_WRITE);
    }
    kwvc_conn_close(conn);
    parser_context_reset(&conn->parser);
    proxy_auth_reset(conn->auth);
    if (conn->before_reconnect)
        conn->before_reconnect(conn);
    conn->flags |= CONN_F_RETRIED;
    return kwvc_conn_connect(conn);
}

void handle_407(kwvc_conn *conn, kwvapora_response *response, int *rc)
{
    if (proxy_auth_failed(conn->auth)) {
        conn->flags |= CONN_F_PROXY_AUTH_FAILED;
        return;
    }
    conn->flags |= CONN_F_407;
    int next = conn->parser.parser.flags & F_CONNECTION_CLOSE ? kwvc_conn_reconnect(conn, KWVAPORA_E407)
                                                                 : kwvc_conn_connect(conn);
    if (next == 0) {
        kwvapora_free_response(response);
        *rc = -1; // the exchange goes on
        return;
    }
    conn->flags |= CONN_F_PROXY_AUTH_FAILED;
}

void complete_reply(kwvc_conn *conn)
{
    conn->flags &= ~CONN_F_407;
    int status = conn->parser.parser.status_code;
    if ((conn->flags & CONN_F_CONNECT_SENT) && status == 200) {
        switch_to_tunnel(conn);
        return;
    }
    kwvapora_response *response = response_new();
    int rc = response ? kwvc_conn_get_response(conn) : KWVAPORA_ENOMEM;
    if (status != 200)
        KWVC_WARN("parser.status_code : %d\n", status);
    if (response && (status == 200 || status == 429)) {
        char *body = nullptr;
        uint32_t length = 0;
        uint64_t budget = 0;
        if (parser_context_take_body(&conn->parser, &body, &length, &budget) == 0) {
            response->priv_body = body;
            response->priv_body_length = length;
            response_hold_budget(response, budget);
        }
        response->priv_content_kind = parser_context_content_kind(&conn->parser);
        response->priv_header_value = status == 200 ? conn->parser.processing_time : conn->parser.retry_after;
        conn->flags &= ~CONN_F_RETRIED;
        conn->reconnects = 0;
    }
    if (status == 407) {
        handle_407(conn, response, &rc);
        if (rc == -1)
            return;
    }
    if (response)
        response->rc = rc;
    conn->flags |= CONN_F_COMPLETE;
    // After a failed reply the connection's state is not known (the rest of
    // that reply may still be on its way): another ask on it could take those
    // bytes for its own answer.
    if (parser_context_no_keep_alive(&conn->parser) || rc != 0)
        conn->flags |= CONN_F_NO_KEEP_ALIVE;
    stamp(&conn->end);
    finish(conn, rc, response);
}

void read_cb(bufferevent *bev, void *arg)
{
    auto *conn = static_cast<kwvc_conn *>(arg);
    if (conn->flags & CONN_F_IDLE) {
        clear_timeouts(conn);
        finish(conn, KWVAPORA_ESHUTDOWN, nullptr);
        return;
    }
    if (conn->flags & CONN_F_IN_CALL) {
        conn->flags |= CONN_F_RESET;
        return;
    }
    evbuffer *input = bufferevent_get_input(bev);
    int outcome = 0;
    if (evbuffer_get_length(input) != 0)
        conn->flags |= CONN_F_REPLY_STARTED;
    if (evbuffer_get_length(input) == 0) {
        outcome = parse_buffer(&conn->parser, nullptr, 0, nullptr);
        conn->flags &= ~CONN_F_CONNECTED;
    }
    while (evbuffer_get_length(input) > 0) {
        size_t piece = evbuffer_get_contiguous_space(input);
        const char *data = reinterpret_cast<const char *>(evbuffer_pullup(input, (ev_ssize_t)piece));
        size_t consumed = 0;
        outcome = parse_buffer(&conn->parser, data, piece, &consumed);
        // A complete reply stops the parser where it ends: what follows it in
        // the same piece is dealt with below, as when it comes in the next.
        if (outcome < 0 || (consumed != piece && outcome != 1)) {
            conn->flags |= CONN_F_PARSE_ERROR;
            stamp(&conn->end);
            finish(conn, KWVAPORA_ERESPDECODE, nullptr);
            return;
        }
        evbuffer_drain(input, consumed);
        if (outcome == 1)
            break;
    }
    if (outcome < 0) {
        conn->flags |= CONN_F_PARSE_ERROR;
        stamp(&conn->end);
        finish(conn, KWVAPORA_ERESPDECODE, nullptr);
        return;
    }
    if (outcome != 1) {
        if (parser_context_only_interim(&conn->parser)) {
            int rc = arm_interim_wait(conn);
            if (rc) {
                stamp(&conn->end);
                finish(conn, rc, nullptr);
            }
            return;
        }
        end_interim_wait(conn);
        arm_timeouts(conn);
        return;
    }
    // Bytes beyond the reply belong to no request of ours.
    if (evbuffer_get_length(input) != 0)
        conn->flags |= CONN_F_NO_KEEP_ALIVE;
    complete_reply(conn);
}

void write_cb(bufferevent *, void *arg)
{
    auto *conn = static_cast<kwvc_conn *>(arg);
    arm_timeouts(conn);
    if (conn->request && conn->body_writer)
        conn->body_writer(conn);
}

// What the server is told about the connection a request came on: 2 for a
// resumed TLS session of a pooled connection, 0 for a fresh one.
int connection_state_number(kwvc_conn *conn)
{
    return conn->session_key && conn->ssl && SSL_session_reused(conn->ssl) ? 2 : 0;
}

// Sending again is safe only when the peer cannot have acted on the request:
// a kept connection it had closed while idle, with no byte of a reply seen,
// and only once per exchange.
bool may_resend(const kwvc_conn *conn)
{
    return (conn->flags & (CONN_F_RETRIED | CONN_F_REUSED | CONN_F_REPLY_STARTED)) == CONN_F_REUSED;
}

void on_connected(kwvc_conn *conn)
{
    conn->flags |= CONN_F_CONNECTED;
    bufferevent_enable(conn->bev, EV_READ);
    arm_timeouts(conn);
    int rc = send_request(conn, connection_state_number(conn));
    if (rc)
        finish(conn, rc, nullptr);
}

void event_cb(bufferevent *, short events, void *arg)
{
    auto *conn = static_cast<kwvc_conn *>(arg);
    if (conn->flags & CONN_F_IDLE) {
        clear_timeouts(conn);
        finish(conn, KWVAPORA_ESHUTDOWN, nullptr);
        return;
    }
    if (events & BEV_CONNECTED) {
        on_connected(conn);
        return;
    }
    bool eof_reading = (events & (BEV_EOF | BEV_READING)) == (BEV_EOF | BEV_READING);
    if (eof_reading)
        conn->flags |= CONN_F_PEER_EOF;
    // A reply without a length that is not chunked ends where the server
    // closes the connection (RFC 9112, 6.3 rule 8), in HTTP/1.1 as in 1.0.
    if (eof_reading && !(events & BEV_TIMEOUT) && parser_context_body_until_close(&conn->parser)) {
        KWVC_LOG(2, "body ends with the connection -> kwvc_conn_read_cb\n");
        read_cb(conn->bev, conn);
        return;
    }
    int rc;
    bool connected = conn->flags & CONN_F_CONNECTED;
    if (events & BEV_TIMEOUT) {
        stamp(&conn->end);
        conn->flags |= CONN_F_TIMEDOUT;
        rc = KWVAPORA_ETIMEDOUT;
    } else if (may_resend(conn) && (eof_reading || ((events & BEV_ERROR) && connected))) {
        KWVC_LOG(2, "[%p] reconnect for %s/%s ( eof: %d, reset: %d )\n", (void *)conn,
                 conn->server && conn->server->host ? conn->server->host : "",
                 conn->request && conn->request->name ? conn->request->name : "", (int)eof_reading,
                 (int)((events & BEV_ERROR) != 0));
        if (conn->flags & CONN_F_IN_CALL) {
            conn->flags |= CONN_F_RECONNECT_ASKED | CONN_F_RESET;
            return;
        }
        rc = kwvc_conn_reconnect(conn, KWVAPORA_ESHUTDOWN);
        if (rc == 0)
            return;
        finish(conn, rc, nullptr);
        return;
    } else {
        stamp(&conn->end);
        // Before the connection is up (for TLS: the handshake done) any
        // failure is a refused connection: a TLS socket reports a refusal or
        // a hang-up during the handshake as the end of its stream.
        if ((events & BEV_ERROR) && connected) {
            conn->flags |= CONN_F_RESET;
            rc = KWVAPORA_ECONNRESET;
        } else if (!connected) {
            conn->flags |= CONN_F_TRANSPORT_ERROR;
            rc = KWVAPORA_ECONNREFUSED;
        } else {
            conn->flags |= CONN_F_TRANSPORT_ERROR;
            rc = KWVAPORA_ESHUTDOWN;
        }
    }
    conn->flags &= ~CONN_F_CONNECTED;
    if (conn->flags & CONN_F_IN_CALL)
        return;
    if (conn->ssl) {
        int verified = ssl_verify_result_code(SSL_get_verify_result(conn->ssl));
        if (verified) {
            KWVC_ERR("verify result = %s\n", kwvc_strerror(verified));
            rc = verified;
        }
    }
    finish(conn, rc, nullptr);
}

} // namespace

int kwvc_conn_new(kwvc_conn **out)
{
    *out = nullptr;
    auto *conn = static_cast<kwvc_conn *>(calloc(1, sizeof(kwvc_conn)));
    if (!conn)
        return KWVAPORA_ENOMEM;
    parser_context_init(&conn->parser);
    conn->address.sin_family = AF_INET;
    conn->address.sin_addr.s_addr = KWVC_ADDR_NONE;
    conn->address.sin_port = 0;
    *out = conn;
    return 0;
}

void kwvc_conn_init(kwvc_conn *conn, server_info *server, kwvc_conn_env *settings, uint32_t flags)
{
    if (conn->bev)
        KWVC_ERR("conn->bev %p\n", (void *)conn->bev);
    conn->server = server;
    settings->retain();
    if (conn->settings)
        conn->settings->release();
    conn->settings = settings;
    conn->flags |= flags;
    if (settings->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE)
        conn->flags |= CONN_F_PROXY;
}

void kwvc_conn_set_base(kwvc_conn *conn, event_base *base)
{
    if (!conn->base)
        conn->base = base;
}

int kwvc_conn_connect(kwvc_conn *conn)
{
    if (!conn->base)
        return KWVAPORA_EINVAL;
    if (conn->rest)
        evtimer_del(conn->rest);
    int rc = arm_deadline(conn);
    if (rc)
        return rc;
    rc = kwvc_conn_resolve(conn);
    if (rc == KWVAPORA_ERESTART)
        return 0;
    if (rc)
        return rc;
    return connect_now(conn);
}

void kwvc_conn_resolved_cb(void *user_data, const sockaddr_in *address)
{
    auto *conn = static_cast<kwvc_conn *>(user_data);
    conn->pending_lookup = nullptr;
    if (!address || address->sin_addr.s_addr == KWVC_ADDR_NONE) {
        stamp(&conn->end);
        finish(conn, KWVAPORA_ENONAME, nullptr);
        return;
    }
    conn->address.sin_family = AF_INET;
    conn->address.sin_addr = address->sin_addr;
    set_port(conn);
    int rc = kwvc_conn_connect(conn);
    if (rc)
        finish(conn, rc, nullptr);
}

int kwvc_conn_write(kwvc_conn *conn, const void *data, size_t length)
{
    if (!conn->bev)
        return KWVAPORA_EINVAL;
    evbuffer *output = bufferevent_get_output(conn->bev);
    conn->flags |= CONN_F_IN_CALL;
    int added = evbuffer_add_reference(output, data, length, nullptr, nullptr);
    conn->flags &= ~CONN_F_IN_CALL;
    if (conn->flags & CONN_FAILURE_MASK)
        return KWVAPORA_ECONNRESET;
    return added != 0 ? KWVAPORA_ENOMEM : 0;
}

void kwvc_conn_set_address(kwvc_conn *conn, in_addr address)
{
    conn->address.sin_family = AF_INET;
    conn->address.sin_addr = address;
    set_port(conn);
}

void kwvc_conn_park(kwvc_conn *conn)
{
    conn->flags |= CONN_F_IDLE;
    conn->flags &= ~CONN_F_RETRIED;
    conn->request = nullptr;
    if (conn->bev) {
        bufferevent_set_timeouts(conn->bev, nullptr, nullptr);
        bufferevent_disable(conn->bev, EV_READ);
    }
}

void kwvc_conn_rest(kwvc_conn *conn, uint32_t ms)
{
    if (!conn->bev || !conn->base)
        return;
    if (!conn->rest && !(conn->rest = evtimer_new(conn->base, rest_ended_cb, conn)))
        return;
    timeval tv{(time_t)(ms / 1000), (suseconds_t)((ms % 1000) * 1000)};
    evtimer_add(conn->rest, &tv);
}

bool kwvc_conn_unpark(kwvc_conn *conn)
{
    evutil_socket_t fd = conn->bev ? bufferevent_getfd(conn->bev) : -1;
    if (fd < 0 || !(conn->flags & CONN_F_CONNECTED))
        return false;
    // Nothing may be waiting on a kept connection: bytes mean a stray reply,
    // an end of stream means the peer closed it while it was set aside.
    char probe;
    ssize_t got = recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        return false;
    conn->flags &= ~CONN_F_IDLE;
    bufferevent_enable(conn->bev, EV_READ);
    return true;
}

int32_t kwvc_conn_duration_ms(const kwvc_conn *conn)
{
    if (!(conn->flags & CONN_F_COMPLETE))
        return 0;
    return (int32_t)((conn->end.tv_sec - conn->start.tv_sec) * 1000 + (conn->end.tv_usec - conn->start.tv_usec) / 1000);
}

int kwvc_conn_close(kwvc_conn *conn)
{
    int rc = 0;
    if (conn->bev) {
        evutil_socket_t fd = bufferevent_getfd(conn->bev);
        // The buffer event does not own the TLS object; it is freed here,
        // after our close notification, once the buffer event is gone.
        ssl_st *ssl = conn->ssl;
        conn->ssl = nullptr;
        if (ssl && fd >= 0)
            kwvc_ssl_shutdown(ssl);
        bufferevent_disable(conn->bev, EV_READ | EV_WRITE);
        bufferevent_free(conn->bev);
        conn->bev = nullptr;
        kwvc_ssl_free(ssl);
        if (fd >= 0) {
            if (conn->flags & CONN_F_PEER_EOF) {
                conn->flags &= ~CONN_F_PEER_EOF;
                shutdown(fd, SHUT_RDWR);
            }
            rc = close(fd);
        }
    }
    conn->flags &= ~(CONN_F_CONNECTED | CONN_F_TUNNEL | CONN_F_CONNECT_SENT);
    return rc;
}

void kwvc_conn_free(kwvc_conn *conn)
{
    if (!conn)
        return;
    kwvc_conn_close(conn);
    if (conn->deadline)
        event_free(conn->deadline);
    if (conn->rest)
        event_free(conn->rest);
    parser_context_free(&conn->parser);
    if (conn->pending_lookup)
        conn->settings->resolve_cancel(conn->server, conn->pending_lookup);
    if (conn->settings)
        conn->settings->release();
    proxy_auth_free(conn->auth);
    free(conn->session_key);
    free(conn);
}

int kwvc_conn_get_response(kwvc_conn *conn)
{
    int status = conn->parser.parser.status_code;
    if (status == 200)
        return 0;
    if (status >= 100 && status <= 399)
        return KWVAPORA_EHTTPSTATUS;
    if (status == 403) {
        const char *body = conn->parser.body ? conn->parser.body : "";
        size_t length = conn->parser.body_length;
        uint32_t code = 0;
        if (length == sizeof INVALID_CLIENT_ID - 1 && memcmp(body, INVALID_CLIENT_ID, length) == 0)
            code = KWVAPORA_ECLIENTID;
        else if (length == sizeof MISSING_CLIENT_ID - 1 && memcmp(body, MISSING_CLIENT_ID, length) == 0)
            code = KWVAPORA_EMISCLIENTID;
        else if (length == sizeof DISABLED_CLIENT_ID - 1 && memcmp(body, DISABLED_CLIENT_ID, length) == 0)
            code = KWVAPORA_EDISCLIENTID;
        if (!code)
            return KWVAPORA_E403;
        conn->settings->client_id_rejected(code);
        return (int)code;
    }
    if (status == 404)
        return KWVAPORA_E404;
    if (status == 407)
        return KWVAPORA_E407;
    if (status == 429)
        return KWVAPORA_E429;
    if (status >= 400 && status <= 499)
        return KWVAPORA_E4XX;
    if (status == 501)
        return KWVAPORA_E501;
    if (status >= 500 && status <= 599)
        return KWVAPORA_E5XX;
    return KWVAPORA_EINVAL;
}
