#include "sync_lane.h"

#include <event2/event.h>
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
    kwvc_list link;        // the handle's lane_asks
    event *cancel;         // activated by the handle's cancel stage
    conn_pool_node *node;  // the connection carrying the request, while it does
    kwvapora_response_t *response;
    bool done;
};

class lane {
public:
    lane() { kwvc_list_init(&m_kept); }
    ~lane()
    {
        drop_kept();
        if (m_base)
            event_base_free(m_base);
    }

    event_base *base();
    conn_pool_node *take(conn_pool *pool);
    void keep(conn_pool_node *node);
    void drop_kept();

private:
    event_base *m_base = nullptr;
    pid_t m_pid = 0;
    uint32_t m_generation = 0;
    kwvc_list m_kept;
    uint32_t m_kept_count = 0;
};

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
    kwvc_request *request = conn_pool_count_reply(node, rc, response);
    if (request) {
        static_cast<lane_ask *>(request->user_data)->node = nullptr;
        request_finish(request, rc, response);
    } else {
        kwvapora_free_response(response);
    }
    this_lane.keep(node);
}

void lane_cancel_cb(evutil_socket_t, short, void *arg)
{
    auto *ask = static_cast<lane_ask *>(arg);
    conn_pool_node *node = ask->node;
    if (ask->done || !node)
        return;
    ask->node = nullptr;
    kwvc_request *request = node->request;
    node->request = nullptr;
    node->conn->request = nullptr;
    node->conn->flags |= CONN_F_RESET; // mid-exchange: never kept
    conn_pool_free_node(node);
    request_finish(request, KWVAPORA_ECANCELED, nullptr);
}

} // namespace

int sync_lane_ask(user_context *uc, kwvc_request *request, kwvapora_response_t **out)
{
    *out = nullptr;
    if (request->second)
        return KWVC_LANE_DECLINED;
    conn_pool *pool = request->first;
    in_addr address{};
    bool proxy = request->settings->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE;
    if (!proxy && !runtime_settings_known_address(request->settings, pool->server, &address))
        return KWVC_LANE_DECLINED;
    event_base *base = this_lane.base();
    if (!base)
        return KWVC_LANE_DECLINED;

    lane_ask ask{};
    kwvc_list_init(&ask.link);
    ask.cancel = event_new(base, -1, EV_PERSIST, lane_cancel_cb, &ask);
    // Pending for good: the loop then waits for the connection or a cancel,
    // never returns empty-handed.
    if (!ask.cancel || event_add(ask.cancel, nullptr) != 0) {
        if (ask.cancel)
            event_free(ask.cancel);
        return KWVC_LANE_DECLINED;
    }
    conn_pool_node *node = this_lane.take(pool);
    if (!node) {
        event_free(ask.cancel);
        return KWVC_LANE_DECLINED;
    }
    if (!proxy && node->conn->address.sin_addr.s_addr == KWVC_ADDR_NONE)
        kwvc_conn_set_address(node->conn, address);
    node->conn->done = lane_conn_done;
    request->callback = lane_delivered;
    request->user_data = &ask;

    if (!user_context_attach_lane_ask(uc, &ask.link)) {
        this_lane.keep(node);
        event_free(ask.cancel);
        request->callback = nullptr;
        request_unref(request);
        return KWVAPORA_ECANCELED;
    }
    int rc = conn_pool_send(node, request, &request->desc);
    if (rc) {
        node->request = nullptr;
        node->conn->request = nullptr;
        this_lane.keep(node);
        request_finish(request, rc, nullptr);
    } else {
        ask.node = node;
    }
    while (!ask.done)
        event_base_loop(base, EVLOOP_ONCE);
    user_context_detach_lane_ask(uc, &ask.link);
    event_free(ask.cancel);
    *out = ask.response;
    return ask.response ? ask.response->rc : KWVAPORA_ENOMEM;
}

void sync_lane_cancel(kwvc_list *link)
{
    event_active(KWVC_CONTAINER_OF(link, lane_ask, link)->cancel, EV_TIMEOUT, 0);
}

void sync_lane_drop_kept() { this_lane.drop_kept(); }
