#include "sync_lane.h"

#include <event2/event.h>
#include <pthread.h>
#include <unistd.h>

#include "conn_pool.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_utils.h"
#include "request.h"
#include "runtime_settings.h"
#include "user_context.h"

namespace {

// One synchronous ask at a time per thread: a few kept connections cover a
// primary server or two local clouds.
constexpr uint32_t KWVC_LANE_MAX_KEPT = 4;

struct lane_ask {
    kwvc_list link;           // the handle's lane_asks
    event *cancel;            // activated by the handle's cancel stage
    kwvc_request *request;    // alive while an attempt or the timer holds it (not after delivery)
    conn_pool_node *nodes[2]; // the connections carrying the first and the fallback attempt
    event *fallback_timer;    // armed: it holds a reference on the request
    kwvapora_response_t *response;
    bool done;
};

class lane {
public:
    lane();
    ~lane();

    // Held by the owning thread for the whole of an ask; closing from
    // another thread only tries it, so an asking lane is never touched.
    pthread_mutex_t busy = PTHREAD_MUTEX_INITIALIZER;
    kwvc_list registered; // lanes of every thread

    event_base *base();
    conn_pool_node *take(conn_pool *pool);
    void keep(conn_pool_node *node);
    void drop_kept();
    void close_loop();

private:
    event_base *m_base = nullptr;
    pid_t m_pid = 0;
    uint32_t m_generation = 0;
    kwvc_list m_kept;
    uint32_t m_kept_count = 0;
};

// Every thread's lane, so that the end of the library closes them all, not
// only the one of the thread that ended it.
pthread_mutex_t lanes_mutex = PTHREAD_MUTEX_INITIALIZER;
kwvc_list lanes = {&lanes, &lanes};

lane::lane()
{
    kwvc_list_init(&m_kept);
    pthread_mutex_lock(&lanes_mutex);
    kwvc_list_add_tail(&lanes, &registered);
    pthread_mutex_unlock(&lanes_mutex);
}

lane::~lane()
{
    pthread_mutex_lock(&lanes_mutex);
    kwvc_list_del(&registered);
    pthread_mutex_unlock(&lanes_mutex);
    close_loop();
}

thread_local lane this_lane;

event_base *lane::base()
{
    pid_t pid = getpid();
    if (m_base && m_pid != pid) {
        // A forked child: the kept sockets and the loop's kernel objects are
        // shared with the parent. Close our copies of the sockets (never shut
        // them down) and leave the old loop alone: freeing it would remove
        // registrations the parent still uses.
        for (kwvc_list *node = m_kept.next; node != &m_kept; node = node->next)
            KWVC_CONTAINER_OF(node, conn_pool_node, link)->conn->flags &= ~CONN_F_PEER_EOF;
        drop_kept();
        m_base = nullptr;
    }
    uint32_t generation = global_state_generation();
    if (generation != m_generation) {
        drop_kept(); // their settings belong to a torn-down library
        m_generation = generation;
    }
    if (!m_base) {
        m_base = kwvc_event_base_new();
        m_pid = pid;
    }
    return m_base;
}

conn_pool_node *lane::take(conn_pool *pool)
{
    for (kwvc_list *link = m_kept.next; link != &m_kept;) {
        auto *node = KWVC_CONTAINER_OF(link, conn_pool_node, link);
        link = link->next;
        if (node->pool != pool)
            continue;
        kwvc_list_del(&node->link);
        m_kept_count--;
        uint32_t flags = conn_pool_flags(pool);
        bool pool_tls = !(flags & POOL_F_PLAIN);
        if (!(flags & (POOL_F_FREEING | POOL_F_CLOSING)) && pool_tls == ((node->conn->flags & CONN_F_TLS) != 0) &&
            kwvc_conn_unpark(node->conn))
            return node;
        conn_pool_free_node(node);
    }
    return conn_pool_new_node(pool, m_base, conn_pool_flags(pool));
}

void lane::keep(conn_pool_node *node)
{
    if (m_kept_count < KWVC_LANE_MAX_KEPT && conn_pool_keeps(node)) {
        kwvc_conn_park(node->conn);
        kwvc_list_add_head(&m_kept, &node->link);
        m_kept_count++;
        return;
    }
    conn_pool_free_node(node);
}

void lane::close_loop()
{
    bool ours = m_pid == getpid();
    // In a forked child the sockets are shared with the parent: only our
    // copies are closed (never shut down), and the parent's loop stays.
    for (kwvc_list *node = m_kept.next; !ours && node != &m_kept; node = node->next)
        KWVC_CONTAINER_OF(node, conn_pool_node, link)->conn->flags &= ~CONN_F_PEER_EOF;
    drop_kept();
    if (m_base && ours)
        event_base_free(m_base);
    m_base = nullptr;
}

void lane::drop_kept()
{
    while (kwvc_list *link = kwvc_list_pop_head(&m_kept))
        conn_pool_free_node(KWVC_CONTAINER_OF(link, conn_pool_node, link));
    m_kept_count = 0;
}

void lane_delivered(kwvapora_response_t *response, void *user_data)
{
    auto *ask = static_cast<lane_ask *>(user_data);
    ask->response = response;
    ask->done = true;
}

// The connection's completion, on the lane's loop: as the pools' own, but the
// connection stays with the lane.
void lane_conn_done(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    auto *node = static_cast<conn_pool_node *>(conn->owner);
    lane_ask *ask = node->request ? static_cast<lane_ask *>(node->request->user_data) : nullptr;
    kwvc_request *request = conn_pool_count_reply(node, rc, response);
    if (request) {
        for (conn_pool_node *&slot : ask->nodes)
            if (slot == node)
                slot = nullptr;
        request_finish(request, rc, response);
    } else {
        kwvapora_free_response(response);
    }
    this_lane.keep(node);
}

// Ends what is still under way for the ask: the fallback timer (and its
// reference) and every attempt in flight, finished with 125; the last one
// delivers 125 when nothing was delivered before.
void abandon(lane_ask *ask)
{
    kwvc_request *request = ask->request;
    if (ask->fallback_timer) {
        ask->fallback_timer = nullptr;
        event_free(request->fallback_timer);
        request->fallback_timer = nullptr;
        request->desc.flags &= ~REQ_F_FALLBACK_ARMED;
        request_unref(request);
    }
    for (conn_pool_node *&slot : ask->nodes) {
        conn_pool_node *node = slot;
        if (!node)
            continue;
        slot = nullptr;
        node->request = nullptr;
        node->conn->request = nullptr;
        node->conn->flags |= CONN_F_RESET; // mid-exchange: never kept
        conn_pool_free_node(node);
        request_finish(request, KWVAPORA_ECANCELED, nullptr);
    }
}

void lane_cancel_cb(evutil_socket_t, short, void *arg)
{
    auto *ask = static_cast<lane_ask *>(arg);
    if (!ask->done)
        abandon(ask);
}

// Sends the request on a connection of `pool` kept by (or made for) this
// thread; `slot` remembers it while it carries the request.
int lane_send(lane_ask *ask, conn_pool *pool, conn_pool_node *&slot)
{
    kwvc_request *request = ask->request;
    bool proxy = request->settings->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE;
    in_addr address{};
    if (!proxy && !runtime_settings_known_address(request->settings, pool->server, &address))
        return KWVAPORA_ENOTCONN;
    conn_pool_node *node = this_lane.take(pool);
    if (!node)
        return KWVAPORA_ENOTCONN;
    if (!proxy && node->conn->address.sin_addr.s_addr == KWVC_ADDR_NONE)
        kwvc_conn_set_address(node->conn, address);
    node->conn->done = lane_conn_done;
    int rc = conn_pool_send(node, request, &request->desc);
    if (rc) {
        node->request = nullptr;
        node->conn->request = nullptr;
        this_lane.keep(node);
        return rc;
    }
    slot = node;
    return 0;
}

// The fallback attempt, as on the network thread's road: once the timer
// runs out or the first attempt failed early.
void lane_fallback_cb(evutil_socket_t, short, void *arg)
{
    auto *ask = static_cast<lane_ask *>(arg);
    kwvc_request *request = ask->request;
    ask->fallback_timer = nullptr;
    event_free(request->fallback_timer);
    request->fallback_timer = nullptr;
    request->desc.flags &= ~REQ_F_FALLBACK_ARMED;
    request->desc.flags |= REQ_F_FALLBACK_MADE;
    int rc = (request->desc.flags & REQ_F_DELIVERED) ? KWVAPORA_ECANCELED : lane_send(ask, request->second, ask->nodes[1]);
    if (rc)
        request_finish(request, rc, nullptr); // the timer's reference goes with it
}

void arm_fallback(lane_ask *ask, event_base *base)
{
    kwvc_request *request = ask->request;
    if (!request->second || (request->desc.flags & REQ_F_NO_FALLBACK_TIMER))
        return;
    uint32_t delay = kwvc_fallback_delay(request->first->server->avg_time_ms, request->second->server->avg_time_ms,
                                         request->desc.timeout_ms);
    if (!delay)
        return;
    event *timer = evtimer_new(base, lane_fallback_cb, ask);
    timeval tv{(time_t)(delay / 1000), (suseconds_t)((delay % 1000) * 1000)};
    if (!timer || evtimer_add(timer, &tv) != 0) {
        if (timer)
            event_free(timer);
        return;
    }
    request_ref(request);
    request->fallback_timer = timer;
    ask->fallback_timer = timer;
    request->desc.flags |= REQ_F_FALLBACK_ARMED;
}

} // namespace

namespace {
int lane_ask_locked(user_context *uc, kwvc_request *request, kwvapora_response_t **out);
} // namespace

// Both servers' addresses must be known without a lookup (or a proxy used).
bool addresses_known(kwvc_request *request)
{
    if (request->settings->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE)
        return true;
    in_addr address{};
    return runtime_settings_known_address(request->settings, request->first->server, &address) &&
           (!request->second || runtime_settings_known_address(request->settings, request->second->server, &address));
}

int sync_lane_ask(user_context *uc, kwvc_request *request, kwvapora_response_t **out)
{
    *out = nullptr;
    if (!addresses_known(request))
        return KWVC_LANE_DECLINED;
    pthread_mutex_lock(&this_lane.busy);
    int rc = lane_ask_locked(uc, request, out);
    pthread_mutex_unlock(&this_lane.busy);
    return rc;
}

namespace {

int lane_ask_locked(user_context *uc, kwvc_request *request, kwvapora_response_t **out)
{
    event_base *base = this_lane.base();
    if (!base)
        return KWVC_LANE_DECLINED;

    lane_ask ask{};
    kwvc_list_init(&ask.link);
    ask.request = request;
    ask.cancel = event_new(base, -1, EV_PERSIST, lane_cancel_cb, &ask);
    // Pending for good: the loop then waits for a connection, a timer or a
    // cancel, and never returns empty-handed.
    if (!ask.cancel || event_add(ask.cancel, nullptr) != 0) {
        if (ask.cancel)
            event_free(ask.cancel);
        return KWVC_LANE_DECLINED;
    }
    request->callback = lane_delivered;
    request->user_data = &ask;
    if (!user_context_attach_lane_ask(uc, &ask.link)) {
        event_free(ask.cancel);
        request->callback = nullptr;
        request_unref(request);
        return KWVAPORA_ECANCELED;
    }

    int rc = lane_send(&ask, request->first, ask.nodes[0]);
    if (rc == 0) {
        arm_fallback(&ask, base);
    } else if (request->second) {
        request->desc.flags |= REQ_F_FALLBACK_MADE;
        if (lane_send(&ask, request->second, ask.nodes[1]) == 0)
            rc = 0;
    }
    if (rc)
        request_finish(request, rc, nullptr);
    while (!ask.done)
        event_base_loop(base, EVLOOP_ONCE);
    // The slower attempt of two is not waited for: this thread leaves its
    // loop now, so what is still under way ends here.
    abandon(&ask);
    user_context_detach_lane_ask(uc, &ask.link);
    event_free(ask.cancel);
    *out = ask.response;
    return ask.response ? ask.response->rc : KWVAPORA_ENOMEM;
}

} // namespace

void sync_lane_cancel(kwvc_list *link)
{
    event_active(KWVC_CONTAINER_OF(link, lane_ask, link)->cancel, EV_TIMEOUT, 0);
}

void sync_lane_close_all()
{
    pthread_mutex_lock(&lanes_mutex);
    for (kwvc_list *link = lanes.next; link != &lanes; link = link->next) {
        lane *each = KWVC_CONTAINER_OF(link, lane, registered);
        // A lane asking now belongs to a library made again meanwhile: it
        // drops what it kept on its next ask (its generation changed).
        if (pthread_mutex_trylock(&each->busy) != 0)
            continue;
        each->close_loop();
        pthread_mutex_unlock(&each->busy);
    }
    pthread_mutex_unlock(&lanes_mutex);
}
