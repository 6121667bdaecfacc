/*
 * Runs requests for one handle. A caller on any thread prepares a request with the handle's local
 * settings or the global ones, queues it under the handle's mutex and writes one byte to a socket
 * pair. The event loop's wake-up callback then empties the queue and sends each request on a
 * pooled connection, arming a timer that may later try the second pool. That mutex guards the
 * handle's queue, fallback_pending, in_flight, timers and lane_asks lists.
 * user_context_signal_uninit starts teardown, which the loop finishes by cancelling all work and
 * freeing the handle once queued callbacks and lane asks are done; after fork,
 * reinit_clean_context then reinit_fix_context drop the parent's work and reopen the channel.
 */
#include "user_context.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <event2/event.h>
#include <new>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bootstrap.h"
#include "conn_pool.h"
#include "dns_client.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_error.h"
#include "push_api.h"
#include "request.h"
#include "runtime_settings.h"
#include "sync_lane.h"
#include "unix/at_fork.h"
#include "unix/kwvc_log.h"
#include "unix/unix_error.h"

namespace {

// One-shot timer of a handle, kept on uc->timers until it fires or user_context_cancel_all runs
// its function early; in the child after fork it is freed without running.
struct uc_timer {
    kwvc_list link;
    event *ev;
    void (*function)(void *);
    void *argument;
    user_context *uc;
};

// Floor for kwvc_fallback_delay: a non-zero result is never below it.
constexpr uint32_t KWVC_MIN_FALLBACK_DELAY_MS = 200;

void user_context_free(user_context *uc);

// One pending byte per handle: a burst of requests costs one wake-up.
void send_wakeup_locked(user_context *uc)
{
    // The caller holds uc->mutex, so testing and setting UC_WAKEUP_PENDING is one step; the
    // wake-up callback clears the mark once it finds the queue empty.
    if (uc->flags & UC_WAKEUP_PENDING)
        return;
    char one = 1;
    ssize_t sent;
    do {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the loop retries only a send
        // interrupted by a signal.
        sent = send(uc->wr_fd, &one, 1, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    uc->flags |= UC_WAKEUP_PENDING;
}

void fallback_timer_cb(evutil_socket_t, short, void *arg);

// Called after the request went out on the first pool. With a second pool and a non-zero delay it
// schedules fallback_timer_cb on the event loop and holds an extra request reference for that
// timer.
void arm_fallback(user_context *uc, kwvc_request *request)
{
    if ((request->desc.flags & REQ_F_NO_FALLBACK_TIMER) || !request->second)
        return;
    // With primary and fallback averages of 300 ms and 500 ms and a time-out of 2000 ms, the delay
    // is 300 + (2000 - 300 - 500) / 2 = 900 ms.
    uint32_t delay = kwvc_fallback_delay(request->first->server->avg_time_ms, request->second->server->avg_time_ms,
                                         request->desc.timeout_ms);
    if (!delay)
        return;
    event *timer = evtimer_new(global_state.base, fallback_timer_cb, request);
    if (!timer)
        return;
    // The reference is taken up front; every exit below that leaves the timer unarmed drops it
    // again.
    request_ref(request);
    pthread_mutex_lock(&uc->mutex);
    // A closing handle takes no new timer, so nothing joins fallback_pending once closing has
    // begun.
    if (uc->flags & UC_CLOSING) {
        pthread_mutex_unlock(&uc->mutex);
        event_free(timer);
        request_unref(request);
        return;
    }
    // The request's link is free here, as the wake-up callback popped it from uc->queue; it now
    // marks the request on fallback_pending.
    kwvc_list_add_tail(&uc->fallback_pending, &request->link);
    request->fallback_timer = timer;
    // A delay of 1500 ms gives 1 s and 500000 µs.
    timeval tv{(time_t)(delay / 1000), (suseconds_t)((delay % 1000) * 1000)};
    if (evtimer_add(timer, &tv) != 0) {
        kwvc_list_del(&request->link);
        request->fallback_timer = nullptr;
        pthread_mutex_unlock(&uc->mutex);
        event_free(timer);
        request_unref(request);
        return;
    }
    // The armed mark is set only after evtimer_add succeeded.
    request->desc.flags |= REQ_F_FALLBACK_ARMED;
    pthread_mutex_unlock(&uc->mutex);
}

// Ties a pooled connection to the handle, so user_context_cancel_all can reach it and
// pooled_request_done can unhook it.
void add_in_flight(user_context *uc, conn_pool_node *node)
{
    pthread_mutex_lock(&uc->mutex);
    node->uc = uc;
    kwvc_list_add_tail(&uc->in_flight, &node->link);
    pthread_mutex_unlock(&uc->mutex);
}

// Sends the request on a fresh connection of `pool`; on failure the
// connection is given back and the error returned.
int send_on_pool(user_context *uc, conn_pool *pool, kwvc_request *request)
{
    // Completion of this connection is routed through pooled_request_done, which unhooks it from
    // the handle.
    conn_pool_node *node = conn_pool_get(pool, global_state.base);
    if (!node)
        return KWVAPORA_ENOTCONN;
    node->conn->done = pooled_request_done;
    int rc = conn_pool_send(node, request, &request->desc);
    if (rc) {
        // The request is detached from the node before the release, leaving it with the caller,
        // who finishes it or tries the other pool.
        node->request = nullptr;
        conn_pool_release(node);
        return rc;
    }
    add_in_flight(uc, node);
    return 0;
}

// A second attempt is refused with KWVAPORA_ECANCELED once REQ_F_DELIVERED is set, and with
// KWVAPORA_EINVAL when there is no second pool.
int make_request_fb(kwvc_request *request)
{
    if (request->desc.flags & REQ_F_DELIVERED)
        return KWVAPORA_ECANCELED;
    if (!request->second)
        return KWVAPORA_EINVAL;
    KWVC_LOG(2, "sending fallback req for %p\n", (void *)request);
    return send_on_pool(request->uc, request->second, request);
}

// Runs on the event loop when the delay has passed. The request leaves fallback_pending and is
// disarmed under the mutex before anything else, so user_context_cancel_all, which splices that
// list under the same mutex, cannot free this timer too.
void fallback_timer_cb(evutil_socket_t, short, void *arg)
{
    auto *request = static_cast<kwvc_request *>(arg);
    user_context *uc = request->uc;
    pthread_mutex_lock(&uc->mutex);
    kwvc_list_del(&request->link);
    event *timer = request->fallback_timer;
    request->fallback_timer = nullptr;
    request->desc.flags &= ~REQ_F_FALLBACK_ARMED;
    uint32_t flags = uc->flags;
    pthread_mutex_unlock(&uc->mutex);
    if (timer)
        event_free(timer);
    // A handle that is being torn down gets no second attempt; the request ends cancelled.
    if (flags & UC_SIGNAL_UNINIT) {
        request_finish(request, KWVAPORA_ECANCELED, nullptr);
        return;
    }
    // Set before the attempt, so it also shows a fallback was tried when the send fails.
    request->desc.flags |= REQ_F_FALLBACK_MADE;
    int rc = make_request_fb(request);
    if (rc)
        request_finish(request, rc, nullptr);
    // A successful fallback attempt carries the timer's reference.
}

// Called for each request taken from the queue. With no first pool it ends with KWVAPORA_ENONET.
// If sending on the first pool fails, the second pool is tried at once without waiting, and if
// that fails too, the first pool's error ends the request.
void dispatch(user_context *uc, kwvc_request *request)
{
    if (!request->first) {
        request_finish(request, KWVAPORA_ENONET, nullptr);
        return;
    }
    int rc = send_on_pool(uc, request->first, request);
    if (rc == 0) {
        arm_fallback(uc, request);
        return;
    }
    if (request->second) {
        request->desc.flags |= REQ_F_FALLBACK_MADE;
        if (make_request_fb(request) == 0)
            return;
    }
    request_finish(request, rc, nullptr);
}

void user_context_wakeup_cb(evutil_socket_t fd, short what, void *arg)
{
    auto *uc = static_cast<user_context *>(arg);
    // At most one byte is ever pending (UC_WAKEUP_PENDING).
    if (what & EV_READ) {
        char drain[128];
        // The read is non-blocking, so a wake-up with nothing to read returns at once.
        recv(fd, drain, sizeof drain, MSG_DONTWAIT);
    }
    // The pending mark stays while the queue is being emptied: requests that
    // come meanwhile are taken in this same pass, without a byte and a wake-up
    // each. It goes when the queue is found empty, under the same mutex that
    // callers queue under, so no request is left behind.
    for (;;) {
        pthread_mutex_lock(&uc->mutex);
        // Teardown comes before the queue: requests still queued are cancelled by
        // user_context_free through user_context_cancel_all rather than sent.
        if (uc->flags & UC_SIGNAL_UNINIT) {
            uc->flags &= ~UC_WAKEUP_PENDING;
            pthread_mutex_unlock(&uc->mutex);
            // user_context_free may return without freeing, while callbacks drain or lane asks
            // remain; user_context_drained and user_context_detach_lane_ask wake the loop to enter
            // it again, which works because the pending mark was cleared just above.
            user_context_free(uc);
            return;
        }
        kwvc_list *node = kwvc_list_pop_head(&uc->queue);
        if (!node)
            uc->flags &= ~UC_WAKEUP_PENDING;
        pthread_mutex_unlock(&uc->mutex);
        if (!node)
            return;
        // Dispatch runs without the mutex because add_in_flight and arm_fallback take it
        // themselves.
        dispatch(uc, KWVC_CONTAINER_OF(node, kwvc_request, link));
    }
}

// The timer unlinks itself before its function runs, so user_context_cancel_all, which takes
// uc->timers under the same mutex, cannot run it a second time.
void timer_cb(evutil_socket_t, short, void *arg)
{
    auto *timer = static_cast<uc_timer *>(arg);
    pthread_mutex_lock(&timer->uc->mutex);
    kwvc_list_del(&timer->link);
    pthread_mutex_unlock(&timer->uc->mutex);
    timer->function(timer->argument);
    event_free(timer->ev);
    delete timer;
}

// Moves all four lists out under one lock and works through them unlocked, so the mutex is not
// held while requests are finished and timer functions run. Each request ends with
// KWVAPORA_ECANCELED.
void user_context_cancel_all(user_context *uc)
{
    uint32_t in_flight = 0, queued = 0, fallback = 0;
    kwvc_list lists[3];
    for (auto &list : lists)
        kwvc_list_init(&list);
    kwvc_list timers;
    kwvc_list_init(&timers);
    pthread_mutex_lock(&uc->mutex);
    kwvc_list_splice_tail(&lists[0], &uc->fallback_pending);
    kwvc_list_splice_tail(&lists[1], &uc->queue);
    kwvc_list_splice_tail(&lists[2], &uc->in_flight);
    kwvc_list_splice_tail(&timers, &uc->timers);
    pthread_mutex_unlock(&uc->mutex);

    while (kwvc_list *node = kwvc_list_pop_head(&lists[0])) {
        auto *request = KWVC_CONTAINER_OF(node, kwvc_request, link);
        // Freeing the event also removes it from the loop, so fallback_timer_cb cannot fire for
        // this request afterwards.
        if (request->fallback_timer)
            event_free(request->fallback_timer);
        request->fallback_timer = nullptr;
        request->desc.flags &= ~REQ_F_FALLBACK_ARMED;
        request_finish(request, KWVAPORA_ECANCELED, nullptr);
        ++fallback;
    }
    while (kwvc_list *node = kwvc_list_pop_head(&lists[1])) {
        request_finish(KWVC_CONTAINER_OF(node, kwvc_request, link), KWVAPORA_ECANCELED, nullptr);
        ++queued;
    }
    while (kwvc_list *node = kwvc_list_pop_head(&lists[2])) {
        auto *pool_node = KWVC_CONTAINER_OF(node, conn_pool_node, link);
        kwvc_request *request = pool_node->request;
        // The node drops its request before it is freed, and the request is then finished here
        // with KWVAPORA_ECANCELED.
        pool_node->request = nullptr;
        pool_node->conn->flags |= CONN_F_RESET;
        conn_pool_free_node(pool_node);
        if (request)
            request_finish(request, KWVAPORA_ECANCELED, nullptr);
        ++in_flight;
    }
    while (kwvc_list *node = kwvc_list_pop_head(&timers)) {
        auto *timer = KWVC_CONTAINER_OF(node, uc_timer, link);
        // Cancelled timers still run their function before their event is freed.
        timer->function(timer->argument);
        event_free(timer->ev);
        delete timer;
    }
    push_registrations_free(uc);
    pthread_mutex_lock(&uc->mutex);
    // Lane asks are only signalled here and stay linked; each one leaves through
    // user_context_detach_lane_ask on its own thread.
    for (kwvc_list *node = uc->lane_asks.next; node != &uc->lane_asks; node = node->next)
        sync_lane_cancel(node);
    pthread_mutex_unlock(&uc->mutex);
    if (in_flight || queued || fallback)
        KWVC_LOG(2, "context %p: closed %u requests, canceled %u+%u pending (requests+fallback)\n", (void *)uc,
                 in_flight, queued, fallback);
}

void release_local(runtime_settings *settings)
{
    if (!settings)
        return;
    runtime_settings_stop(settings);
    runtime_settings_unref(settings);
}

// Entered from the wake-up callback after UC_SIGNAL_UNINIT and entered again on later wake-ups
// until it can finish. Each pass starts with user_context_cancel_all, so work added between passes
// is cancelled as well.
void user_context_free(user_context *uc)
{
    user_context_cancel_all(uc);
    pthread_mutex_lock(&uc->mutex);
    // The first pass sets UC_CANCELLED and, with a callback thread, asks it to drain. When
    // kwvc_queue_drain returns 0, the pass stops and waits for user_context_drained to set
    // UC_DRAINED and wake the loop. Any other result goes straight on.
    if (uc->flags & UC_CANCELLED) {
        if (!(uc->flags & UC_DRAINED)) {
            pthread_mutex_unlock(&uc->mutex);
            return;
        }
    } else {
        uc->flags |= UC_CANCELLED;
        // Callbacks already queued for this handle run before its memory goes.
        if ((uc->flags & UC_CB_THREAD) && kwvc_queue_drain(user_context_drained, uc) == 0) {
            pthread_mutex_unlock(&uc->mutex);
            return;
        }
    }
    // Synchronous asks running on their callers' threads end on those
    // threads; each one that ends wakes this free again.
    bool lane_asks_left = !kwvc_list_empty(&uc->lane_asks);
    pthread_mutex_unlock(&uc->mutex);
    if (lane_asks_left)
        return;

    event_free(uc->wakeup);
    close(uc->wr_fd);
    close(uc->rd_fd);
    pthread_cond_destroy(&uc->cond);
    pthread_mutex_destroy(&uc->mutex);
    runtime_settings *local = uc->local;
    uc->local = nullptr;

    // Leaving the global list under the global lock wakes a teardown that waits for contexts to
    // go, and a caller waiting on uninit_record.
    global_lock();
    kwvc_list_del(&uc->link);
    if (global_state.flags & GLOBAL_STATE_F_TEARDOWN)
        pthread_cond_broadcast(&global_cond);
    if (uc->uninit_record && uc->uninit_record->waiting) {
        uc->uninit_record->done = true;
        pthread_cond_broadcast(&uc->uninit_record->cond);
    }
    global_unlock();

    release_local(local);
    KWVC_LOG(2, "context %p\n", (void *)uc);
    // The callback and its context are copied out before delete; the callback runs when the
    // handle's memory is already gone.
    void (*uninit_cb)(void *) = uc->uninit_cb;
    void *uninit_cb_ctx = uc->uninit_cb_ctx;
    delete uc;
    if (uninit_cb)
        uninit_cb(uninit_cb_ctx);
}

// The event loop watches the read end rd_fd persistently; send_wakeup_locked writes to wr_fd. Both
// ends are non-blocking and close on exec.
int open_channel(user_context *uc)
{
    int pair[2];
    // A failure that leaves errno at 0 is reported as KWVAPORA_EMFILE.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return errno ? map_system_error(errno, KWVAPORA_EMFILE) : KWVAPORA_EMFILE;
    uc->rd_fd = pair[0];
    uc->wr_fd = pair[1];
    uc->wakeup = event_new(global_state.base, uc->rd_fd, EV_READ | EV_PERSIST, user_context_wakeup_cb, uc);
    if (!uc->wakeup) {
        close(pair[0]);
        close(pair[1]);
        uc->rd_fd = uc->wr_fd = -1;
        return KWVAPORA_ENOMEM;
    }
    // The mutex and condition are set up only after the event exists, so a failed open leaves
    // nothing of them to destroy.
    pthread_mutex_init(&uc->mutex, nullptr);
    pthread_cond_init(&uc->cond, nullptr);
    event_add(uc->wakeup, nullptr);
    return 0;
}

// Puts the handle into its empty state without touching the mutex, condition or event. This suits
// both a new handle and the child after fork, where reinit_clean_context already freed those.
void reset_fields(user_context *uc)
{
    uc->wakeup = nullptr;
    uc->flags = 0;
    kwvc_list_init(&uc->queue);
    kwvc_list_init(&uc->fallback_pending);
    kwvc_list_init(&uc->in_flight);
    kwvc_list_init(&uc->timers);
    kwvc_list_init(&uc->push_registrations);
    kwvc_list_init(&uc->lane_asks);
    uc->upload_timeout_ms = KWVC_DEFAULT_UPLOAD_TIMEOUT_MS;
    uc->active_uploads = 0;
    uc->local = nullptr;
    uc->delete_upload_cb = nullptr;
    uc->delete_upload_ctx = nullptr;
    uc->uninit_record = nullptr;
    uc->uninit_cb = nullptr;
    uc->uninit_cb_ctx = nullptr;
    uc->wr_fd = uc->rd_fd = -1;
}

// "host[:port]": the port must print back exactly as written.
int fill_server_info(const char *text, server_info *server)
{
    // The address starts as KWVC_ADDR_NONE, which user_context_make_pool takes to mean the host
    // still needs a resolver.
    memset(server, 0, sizeof *server);
    server->address.sin_family = AF_INET;
    server->address.sin_addr.s_addr = KWVC_ADDR_NONE;
    server->avg_time_ms = 0xFFFFFFFFu;
    const char *colon = strchr(text, ':');
    size_t host_length = colon ? (size_t)(colon - text) : strlen(text);
    if (host_length == 0)
        return KWVAPORA_EINVAL;
    // The host goes into the Host header: a control character or a space
    // there would end the header line and add others.
    for (size_t i = 0; i < host_length; ++i)
        if ((unsigned char)text[i] <= ' ' || text[i] == 0x7F)
            return KWVAPORA_EINVAL;
    if (colon) {
        unsigned short port = 0;
        char printed[16];
        // The port must print back as written: "8080" passes, while "08080" reads as 8080 and
        // prints as "8080", so it is refused, as is "80x". An empty text after the colon fails
        // sscanf.
        if (sscanf(colon + 1, "%hu", &port) != 1 ||
            (snprintf(printed, sizeof printed, "%u", (unsigned)port), strcmp(printed, colon + 1) != 0)) {
            KWVC_ERR_FN("load_port", "invalid port value : '%s' -> %d ( '%s' )\n", colon + 1, (int)port, printed);
            return KWVAPORA_EINVAL;
        }
        server->port = port;
    }
    // The host is copied up to the colon; on any error return after this, the caller frees it with
    // server_info_clear.
    server->host = strndup(text, host_length);
    if (!server->host)
        return KWVAPORA_ENOMEM;
    server->host_length = (uint32_t)host_length;
    in_addr literal;
    // An IPv4 literal gives the address directly; any other host keeps KWVC_ADDR_NONE.
    if (inet_pton(AF_INET, server->host, &literal) == 1)
        server->address.sin_addr = literal;
    // With no port, or port 0, the connection goes to 80 while server->port stays 0.
    server->address.sin_port = htons(server->port ? server->port : 80);
    return 0;
}

// Two null texts count as equal; a null text and a non-null one never do.
bool same_text(const char *a, const char *b) { return (!a && !b) || (a && b && strcmp(a, b) == 0); }

// Builds fresh settings for the handle's local cloud from the global ones and swaps them in under
// the handle's mutex. The settings they replace are marked as closing and put on
// global_state.retired rather than released here. Any failure before the swap releases the new
// settings and leaves the handle's current ones in place.
int user_context_make_pool(user_context *uc, const server_info *server, const kwvc_proxy *proxy)
{
    runtime_settings *settings = runtime_settings_create_from_globals();
    if (!settings)
        return KWVAPORA_ENOMEM;
    settings->flags |= RTS_F_NO_CONNECTION_STATE;
    int rc = runtime_settings_set_primary(settings, server);
    if (rc == 0 && proxy)
        rc = runtime_settings_set_proxy(settings, proxy);
    if (rc == 0)
        rc = runtime_settings_create_pools(settings);
    if (rc) {
        runtime_settings_unref(settings);
        return rc;
    }
    if (proxy)
        KWVC_LOG(2, "[%p] local rt setts host: %s, proxy: %s ( %X:%hd )\n", (void *)settings, server->host,
                 proxy->host ? proxy->host : "", ntohl(proxy->address.sin_addr.s_addr),
                 (short)ntohs(proxy->address.sin_port));
    else
        KWVC_LOG(2, "[%p] local rt setts host: %s, port: %hd\n", (void *)settings, server->host, (short)server->port);
    // Only a host that is not an IPv4 literal needs a resolver.
    if (server->address.sin_addr.s_addr == KWVC_ADDR_NONE && (rc = rt_resolver_init(settings, global_state.base)) != 0) {
        runtime_settings_unref(settings);
        return rc;
    }
    conn_pool_set_flags(settings->primary_pool, POOL_F_LOCAL_CLOUD);
    pthread_mutex_lock(&uc->mutex);
    // UC_TLS is read under the same mutex that user_context_set_tls takes, so the TLS choice
    // cannot change between this read and the swap.
    runtime_settings_nossl(settings, !(uc->flags & UC_TLS));
    runtime_settings *previous = uc->local;
    uc->local = settings;
    pthread_mutex_unlock(&uc->mutex);
    if (previous) {
        runtime_settings_pool_closing(previous);
        global_lock();
        kwvc_list_add_tail(&global_state.retired, &previous->link);
        global_unlock();
    }
    return 0;
}

} // namespace

// Completion of a pooled connection. The node leaves the handle's in_flight list first, so
// user_context_cancel_all cannot also take it. conn_pool_count_reply then returns the request
// still attached, which is finished with the response; with no request, the response is freed
// here.
void pooled_request_done(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    auto *node = static_cast<conn_pool_node *>(conn->owner);
    if (node->uc) {
        pthread_mutex_lock(&node->uc->mutex);
        kwvc_list_del(&node->link);
        pthread_mutex_unlock(&node->uc->mutex);
        node->uc = nullptr;
    }
    kwvc_request *request = conn_pool_count_reply(node, rc, response);
    if (request)
        request_finish(request, rc, response);
    else
        kwvapora_free_response(response);
    conn_pool_release(node);
}

// Hands the connection to the first context on the global list that is not closing. If every
// context is closing, node->uc is left as it was.
void user_context_adopt_connection(conn_pool_node *node)
{
    global_lock();
    for (kwvc_list *link = global_state.contexts.next; link != &global_state.contexts; link = link->next) {
        auto *uc = KWVC_CONTAINER_OF(link, user_context, link);
        pthread_mutex_lock(&uc->mutex);
        bool open = !(uc->flags & UC_CLOSING);
        if (open) {
            node->uc = uc;
            kwvc_list_add_tail(&uc->in_flight, &node->link);
        }
        pthread_mutex_unlock(&uc->mutex);
        if (open)
            break;
    }
    global_unlock();
}

// Waits half of the time left after both averages, counted from the primary's average. With values
// of 50, 400 and 700 ms, the result is 50 + 250 / 2 = 175, raised to 200 since 400 + 200 still
// fits in 700. With values of 50, 600 and 700 ms, the floor would not fit, so the result is 0,
// meaning no fallback. The sums are taken in 64 bits, so two 32-bit inputs cannot overflow.
uint32_t kwvc_fallback_delay(uint32_t primary_ms, uint32_t fallback_ms, uint32_t timeout_ms)
{
    uint64_t p = primary_ms, f = fallback_ms, t = timeout_ms;
    if (t <= p + f)
        return 0;
    uint64_t delay = p + (t - p - f) / 2;
    if (delay < KWVC_MIN_FALLBACK_DELAY_MS) {
        if (f + KWVC_MIN_FALLBACK_DELAY_MS > t)
            return 0;
        delay = KWVC_MIN_FALLBACK_DELAY_MS;
    }
    return delay > UINT32_MAX ? UINT32_MAX : (uint32_t)delay;
}

int user_context_alloc(user_context **out)
{
    *out = nullptr;
    // The handle is linked on no list yet; a failed channel deletes it with nothing else to undo.
    auto *uc = new (std::nothrow) user_context;
    if (!uc)
        return KWVAPORA_ENOMEM;
    kwvc_list_init(&uc->link);
    reset_fields(uc);
    int rc = open_channel(uc);
    if (rc) {
        delete uc;
        return rc;
    }
    KWVC_LOG(2, "context %p\n", (void *)uc);
    *out = uc;
    return 0;
}

// The caller holds the global lock. With no proxy, the settings are usable when the primary has an
// address or a resolver to find one; with a proxy, a primary host name is enough. Success returns
// with a reference the caller must drop.
static int take_usable_settings_locked(runtime_settings **out)
{
    runtime_settings *current = global_state.current;
    if (!current)
        return KWVAPORA_EINVAL;
    bool usable = current->proxy.address.sin_addr.s_addr == KWVC_ADDR_NONE
                      ? current->primary.address.sin_addr.s_addr != KWVC_ADDR_NONE || current->resolver
                      : current->primary.host != nullptr;
    if (!usable)
        return KWVAPORA_ENOTCONN;
    runtime_settings_ref(current);
    *out = current;
    return 0;
}

static int global_settings_for_request(uint32_t mode, runtime_settings **out)
{
    global_lock();
    int rc = take_usable_settings_locked(out);
    // Internal requests, and a library that does not wait for its first bootstrap, get the first
    // error as it is.
    if (rc && global_state.wait_first_bootstrap && !(mode & KWVC_MODE_INTERNAL)) {
        if (global_state.benchmark_status) {
            rc = (int)global_state.benchmark_status;
        } else if (bootstrap_running_nolock()) {
            // The waiter lives on this thread's stack, linked on bootstrap_waiters only while it
            // waits. pthread_cond_wait releases the global mutex while waiting, and the loop
            // checks again after each wake-up.
            pthread_cond_t wait;
            pthread_cond_init(&wait, nullptr);
            bootstrap_waiter me{{}, &wait};
            kwvc_list_init(&me.link);
            kwvc_list_add_tail(&global_state.bootstrap_waiters, &me.link);
            while (bootstrap_running_nolock())
                pthread_cond_wait(&wait, &global_mutex);
            kwvc_list_del(&me.link);
            pthread_cond_destroy(&wait);
            rc = take_usable_settings_locked(out);
            if (rc)
                rc = global_state.benchmark_status ? (int)global_state.benchmark_status : KWVAPORA_ENOTCONN;
        } else {
            // With no bootstrap running, the current settings' cloud status is the answer, or
            // KWVAPORA_ENOTCONN when that status is 0.
            rc = global_state.current ? runtime_settings_cloud_status(global_state.current) : 0;
            if (!rc)
                rc = KWVAPORA_ENOTCONN;
        }
    }
    global_unlock();
    return rc;
}

// Checks, in this order, the fork refusal, the name, disabled services and global suspension. Next
// come settings (the handle's local ones before the global ones), the client id, the choice of
// pools and the request object. The request keeps the settings reference; every failure after it
// was taken drops it.
int request_prepare(user_context *uc, const kwvapora_request_t *record, kwvapora_callback_t callback,
                    void *user_data, uint32_t mode, kwvc_request **out)
{
    *out = nullptr;
    if (int refused = kwvc_fork_refusal())
        return refused;
    const char *name = record->name;
    if (!request_name_valid(name))
        return KWVAPORA_EINVAL;
    if (disabled_services_check(name))
        return KWVAPORA_ENOENT; // disabled by a 429 reply
    global_lock();
    bool suspended = global_state.suspend_all;
    global_unlock();
    if (suspended)
        return KWVAPORA_ESUSPENDED;

    runtime_settings *settings = nullptr;
    bool local = false;
    // A handle with a local cloud never falls back to the global settings.
    pthread_mutex_lock(&uc->mutex);
    if (uc->local) {
        settings = uc->local;
        runtime_settings_ref(settings);
        local = true;
    }
    pthread_mutex_unlock(&uc->mutex);
    int rc = local ? 0 : global_settings_for_request(mode, &settings);
    if (rc)
        return rc;

    conn_pool *first = nullptr, *second = nullptr;
    rc = (int)runtime_settings_client_id_error(settings);
    if (rc == 0)
        rc = runtime_settings_select_pools(settings, &first, &second);
    kwvc_request *request = nullptr;
    if (rc == 0 && (rc = request_new(record, &request, mode & (KWVC_MODE_JSON | KWVC_MODE_BINARY))) != 0)
        KWVC_ERR("request '%s' create failed %d\n", name, rc);
    if (rc) {
        runtime_settings_unref(settings);
        return rc;
    }
    request->callback = callback;
    request->user_data = user_data;
    request->uc = uc;
    request->settings = settings;
    request->first = first;
    request->second = second;
    if (local)
        request->desc.flags |= REQ_F_LOCAL;
    if (mode & KWVC_MODE_ON_CB_THREAD)
        request->desc.flags |= REQ_F_ON_CB_THREAD;
    // A callback goes through the callback thread only when that thread is on globally and the
    // caller asked neither to run on it directly nor synchronously.
    if (!callback)
        request->desc.flags |= REQ_F_NO_CALLBACK;
    else if ((__atomic_load_n(&global_state.flags, __ATOMIC_ACQUIRE) & GLOBAL_STATE_F_QUEUE_CB_TH) &&
             !(mode & (KWVC_MODE_ON_CB_THREAD | KWVC_MODE_SYNC)))
        request->desc.flags |= REQ_F_VIA_CB_THREAD;
    *out = request;
    return 0;
}

// On a closing handle the request is dropped with its callback cleared and KWVAPORA_ECANCELED is
// returned. Otherwise it is queued and the loop woken, all under one lock.
int request_enqueue(user_context *uc, kwvc_request *request)
{
    pthread_mutex_lock(&uc->mutex);
    if (uc->flags & UC_CLOSING) {
        pthread_mutex_unlock(&uc->mutex);
        request->callback = nullptr;
        request_unref(request);
        return KWVAPORA_ECANCELED;
    }
    kwvc_list_add_tail(&uc->queue, &request->link);
    send_wakeup_locked(uc);
    pthread_mutex_unlock(&uc->mutex);
    return 0;
}

int request_perform(user_context *uc, const kwvapora_request_t *record, kwvapora_callback_t callback, void *user_data,
                    uint32_t mode)
{
    kwvc_request *request = nullptr;
    int rc = request_prepare(uc, record, callback, user_data, mode, &request);
    return rc ? rc : request_enqueue(uc, request);
}

// A closing handle refuses the ask and returns false, so no lane ask joins the list after closing
// began.
bool user_context_attach_lane_ask(user_context *uc, kwvc_list *ask)
{
    pthread_mutex_lock(&uc->mutex);
    bool open = !(uc->flags & UC_CLOSING);
    if (open)
        kwvc_list_add_tail(&uc->lane_asks, ask);
    pthread_mutex_unlock(&uc->mutex);
    return open;
}

void user_context_detach_lane_ask(user_context *uc, kwvc_list *ask)
{
    pthread_mutex_lock(&uc->mutex);
    kwvc_list_del(ask);
    // A free waiting for its lane asks goes on now.
    if (uc->flags & UC_SIGNAL_UNINIT)
        send_wakeup_locked(uc);
    pthread_mutex_unlock(&uc->mutex);
}

// Only sets the flag and wakes the loop; the handle is freed on the event loop thread, in
// user_context_wakeup_cb.
void user_context_signal_uninit(user_context *uc)
{
    pthread_mutex_lock(&uc->mutex);
    KWVC_LOG(2, "UC_SIGNAL_UNINIT %p\n", (void *)uc);
    uc->flags |= UC_SIGNAL_UNINIT;
    send_wakeup_locked(uc);
    pthread_mutex_unlock(&uc->mutex);
}

// Called once the callback thread has drained the handle's callbacks; the wake-up makes
// user_context_free go on.
void user_context_drained(user_context *uc)
{
    pthread_mutex_lock(&uc->mutex);
    uc->flags |= UC_DRAINED;
    send_wakeup_locked(uc);
    pthread_mutex_unlock(&uc->mutex);
}

// The link is added only after evtimer_add succeeded, with the mutex held throughout. timer_cb
// takes that mutex before unlinking, so it cannot run before the link exists.
int user_context_add_timer(user_context *uc, void (*function)(void *), void *argument, uint32_t seconds)
{
    if (!uc || !function)
        return KWVAPORA_EINVAL;
    auto *timer = new (std::nothrow) uc_timer{};
    if (!timer)
        return KWVAPORA_ENOMEM;
    timer->function = function;
    timer->argument = argument;
    timer->uc = uc;
    timer->ev = evtimer_new(global_state.base, timer_cb, timer);
    if (!timer->ev) {
        delete timer;
        return KWVAPORA_ENOMEM;
    }
    pthread_mutex_lock(&uc->mutex);
    if (uc->flags & UC_CLOSING) {
        pthread_mutex_unlock(&uc->mutex);
        event_free(timer->ev);
        delete timer;
        return KWVAPORA_ECANCELED;
    }
    timeval tv{(time_t)seconds, 0};
    if (evtimer_add(timer->ev, &tv) != 0) {
        pthread_mutex_unlock(&uc->mutex);
        event_free(timer->ev);
        delete timer;
        return KWVAPORA_EINVAL;
    }
    kwvc_list_init(&timer->link);
    kwvc_list_add_tail(&uc->timers, &timer->link);
    pthread_mutex_unlock(&uc->mutex);
    return 0;
}

// Keeps the current settings when host (ignoring case) and port are unchanged and no proxy is set;
// anything else builds new settings.
int set_local_cloud(user_context *uc, const char *text)
{
    if (!uc || !text || strlen(text) > KWVC_MAX_SERVER_TEXT)
        return KWVAPORA_EINVAL;
    server_info server;
    int rc = fill_server_info(text, &server);
    if (rc) {
        server_info_clear(&server);
        return rc;
    }
    pthread_mutex_lock(&uc->mutex);
    runtime_settings *local = uc->local;
    bool same = local && local->primary.host && local->primary.host_length == server.host_length &&
                strcasecmp(local->primary.host, server.host) == 0 && local->primary.port == server.port &&
                local->proxy.address.sin_addr.s_addr == KWVC_ADDR_NONE;
    pthread_mutex_unlock(&uc->mutex);
    if (same) {
        KWVC_LOG(3, "same local cloud as before\n");
        server_info_clear(&server);
        return 0;
    }
    rc = user_context_make_pool(uc, &server, nullptr);
    server_info_clear(&server);
    return rc;
}

// Needs a local cloud already set, else KWVAPORA_EINVAL. A proxy text must carry a port, and its
// host is resolved here. A null proxy_text yields settings with no proxy, and an empty user or
// password counts as none.
int set_proxy_for_local_cloud(user_context *uc, const char *proxy_text, const char *user, const char *password)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    kwvc_proxy proxy{};
    proxy.address.sin_family = AF_INET;
    proxy.address.sin_addr.s_addr = KWVC_ADDR_NONE;
    server_info parsed{};
    if (proxy_text) {
        if (strlen(proxy_text) > KWVC_MAX_SERVER_TEXT || !strchr(proxy_text, ':'))
            return KWVAPORA_EINVAL;
        int rc = fill_server_info(proxy_text, &parsed);
        if (rc) {
            server_info_clear(&parsed);
            return rc;
        }
        rc = kwvapora_resolve_name(parsed.host, &proxy.address.sin_addr);
        if (rc) {
            KWVC_ERR("kwvapora_resolve_name (%s) = %d\n", parsed.host, rc);
            server_info_clear(&parsed);
            return rc;
        }
        proxy.address.sin_port = htons(parsed.port);
        proxy.host = parsed.host;
        proxy.user = const_cast<char *>(user && *user ? user : nullptr);
        proxy.password = const_cast<char *>(password && *password ? password : nullptr);
    }
    pthread_mutex_lock(&uc->mutex);
    runtime_settings *local = uc->local;
    if (local)
        runtime_settings_ref(local);
    pthread_mutex_unlock(&uc->mutex);
    if (!local) {
        server_info_clear(&parsed);
        return KWVAPORA_EINVAL;
    }
    // The current settings are read after the mutex is released, while the reference taken above
    // keeps them alive.
    const kwvc_proxy &now = local->proxy;
    bool same = ((!now.host && !proxy.host) || (now.host && proxy.host && strcasecmp(now.host, proxy.host) == 0)) &&
                now.address.sin_addr.s_addr == proxy.address.sin_addr.s_addr &&
                now.address.sin_port == proxy.address.sin_port && same_text(now.user, proxy.user) &&
                same_text(now.password, proxy.password);
    int rc = 0;
    if (same)
        KWVC_LOG(2, "proxy info are the same\n");
    else
        rc = user_context_make_pool(uc, &local->primary, &proxy);
    runtime_settings_unref(local);
    // parsed is cleared only after user_context_make_pool, since proxy.host points into it.
    server_info_clear(&parsed);
    return rc;
}

// On success the caller owns a copy of the host; KWVAPORA_ENOENT means no local cloud is set.
int user_context_local_cloud_host(user_context *uc, char **out)
{
    *out = nullptr;
    pthread_mutex_lock(&uc->mutex);
    int rc = KWVAPORA_ENOENT;
    if (uc->local && uc->local->primary.host) {
        *out = strdup(uc->local->primary.host);
        rc = *out ? 0 : KWVAPORA_ENOMEM;
    }
    pthread_mutex_unlock(&uc->mutex);
    return rc;
}

// Applied to the current local settings, and kept in UC_TLS for settings that
// user_context_make_pool builds later.
void user_context_set_tls(user_context *uc, bool on)
{
    pthread_mutex_lock(&uc->mutex);
    if (on)
        uc->flags |= UC_TLS;
    else
        uc->flags &= ~UC_TLS;
    if (uc->local)
        runtime_settings_nossl(uc->local, !on);
    pthread_mutex_unlock(&uc->mutex);
}

void user_context_set_flag(user_context *uc, uint32_t flag, bool on)
{
    pthread_mutex_lock(&uc->mutex);
    if (on)
        uc->flags |= flag;
    else
        uc->flags &= ~flag;
    pthread_mutex_unlock(&uc->mutex);
}

uint32_t user_context_flags(user_context *uc)
{
    pthread_mutex_lock(&uc->mutex);
    uint32_t flags = uc->flags;
    pthread_mutex_unlock(&uc->mutex);
    return flags;
}

// 0 selects the default; larger values are capped, so 5000000 s, which is 5000000000 ms, becomes
// 4294967295 ms.
void user_context_set_upload_timeout(user_context *uc, uint32_t seconds)
{
    uint64_t ms = (uint64_t)seconds * 1000;
    pthread_mutex_lock(&uc->mutex);
    uc->upload_timeout_ms = seconds == 0 ? KWVC_DEFAULT_UPLOAD_TIMEOUT_MS : ms > UINT32_MAX ? UINT32_MAX : (uint32_t)ms;
    pthread_mutex_unlock(&uc->mutex);
}

uint32_t user_context_upload_timeout(user_context *uc)
{
    pthread_mutex_lock(&uc->mutex);
    uint32_t ms = uc->upload_timeout_ms;
    pthread_mutex_unlock(&uc->mutex);
    return ms;
}

uint32_t user_context_active_uploads(user_context *uc)
{
    pthread_mutex_lock(&uc->mutex);
    uint32_t count = uc->active_uploads;
    pthread_mutex_unlock(&uc->mutex);
    return count;
}

void user_context_set_delete_upload_cb(user_context *uc, kwvapora_delete_upload_cb_t callback, void *context)
{
    pthread_mutex_lock(&uc->mutex);
    uc->delete_upload_cb = callback;
    uc->delete_upload_ctx = context;
    pthread_mutex_unlock(&uc->mutex);
}

// The child's copy of a handle: whatever the parent had in flight belongs to
// the parent and is dropped without a callback.
void reinit_clean_context(user_context *uc)
{
    KWVC_LOG(3, "clean user context %p\n", (void *)uc);
    KWVC_LOG(3, "close pair (%d,%d)\n", uc->wr_fd, uc->rd_fd);
    if (uc->wakeup)
        event_free(uc->wakeup);
    uc->wakeup = nullptr;
    close(uc->wr_fd);
    close(uc->rd_fd);
    // Queued and fallback requests are dropped with their callbacks cleared and their fallback
    // timers freed.
    for (kwvc_list *list : {&uc->fallback_pending, &uc->queue}) {
        while (kwvc_list *node = kwvc_list_pop_head(list)) {
            auto *request = KWVC_CONTAINER_OF(node, kwvc_request, link);
            if (request->fallback_timer)
                event_free(request->fallback_timer);
            request->fallback_timer = nullptr;
            request->callback = nullptr;
            request_unref(request);
        }
    }
    while (kwvc_list *node = kwvc_list_pop_head(&uc->in_flight)) {
        auto *pool_node = KWVC_CONTAINER_OF(node, conn_pool_node, link);
        kwvc_request *request = pool_node->request;
        pool_node->request = nullptr;
        // The socket is the parent's too: close our copy, never shut it down.
        pool_node->conn->flags &= ~CONN_F_PEER_EOF;
        conn_pool_free_node(pool_node);
        if (request) {
            request->callback = nullptr;
            request_unref(request);
        }
    }
    // Unlike in user_context_cancel_all, timers are freed here without running their function.
    while (kwvc_list *node = kwvc_list_pop_head(&uc->timers)) {
        auto *timer = KWVC_CONTAINER_OF(node, uc_timer, link);
        event_free(timer->ev);
        delete timer;
    }
    pthread_cond_destroy(&uc->cond);
    pthread_mutex_destroy(&uc->mutex);
}

// Follows reinit_clean_context. reset_fields relinks the lists that function emptied, then a new
// channel gives a fresh socket pair, mutex and condition. UC_CB_THREAD is set again when the
// callback-thread queue is on globally.
int reinit_fix_context(user_context *uc)
{
    KWVC_LOG(3, "doing reinit on user context %p\n", (void *)uc);
    runtime_settings *local = uc->local;
    reset_fields(uc);
    uc->local = nullptr;
    // Kept connections are shared with the parent: the child must not read
    // the parent's answers from them.
    release_local(local);
    int rc = open_channel(uc);
    if (rc == 0 && (global_state.flags & GLOBAL_STATE_F_QUEUE_CB_TH))
        uc->flags |= UC_CB_THREAD;
    return rc;
}
