#include "conn_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "bootstrap.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_utils.h"
#include "request.h"
#include "runtime_settings.h"
#include "unix/kwvc_log.h"
#include "user_context.h"

namespace {

constexpr uint64_t KWVC_TEST_REQUEST_INTERVAL_MS = 60000;
constexpr uint32_t KWVC_TEST_REQUEST_TIMEOUT_MS = 4000;

bool tls_matches(const conn_pool *pool, const kwvc_conn *conn)
{
    bool pool_tls = !(pool->flags & POOL_F_PLAIN);
    bool conn_tls = conn->flags & CONN_F_TLS;
    return pool_tls == conn_tls;
}

void free_node_unlocked(conn_pool_node *node)
{
    kwvc_conn_free(node->conn);
    delete node;
}

void conn_pool_request_done(kwvc_conn *conn, int rc, kwvapora_response *response)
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

void test_req_cb(kwvapora_response_t *response, void *arg)
{
    auto *pool = static_cast<conn_pool *>(arg);
    int status = response ? response->rc : KWVAPORA_EINVAL;
    kwvapora_free_response(response);
    KWVC_LOG(2, "test request status: %d\n", status);
    pthread_mutex_lock(&pool->mutex);
    uint32_t failures = pool->consecutive_failures;
    uint32_t flags = pool->flags;
    pthread_mutex_unlock(&pool->mutex);
    runtime_settings *settings = pool->settings;
    runtime_settings_set_flags(settings, 0, RTS_F_TEST_IN_FLIGHT);
    if ((flags & POOL_F_CLOSING) || status == 0 || (runtime_settings_flags(settings) & RTS_F_BOOTSTRAP_ASKED))
        return;
    runtime_settings_set_flags(settings, RTS_F_BOOTSTRAP_ASKED, 0);
    start_bootstrap(BOOTSTRAP_REQUEST_ERROR);
    uint32_t d = settings->disable_threshold;
    if (d && failures >= d && runtime_settings_disable_pool(settings, pool) == 0)
        global_state_cloud_event(false);
}

// The server's test request, on the first handle still open so that closing
// it cancels the test.
void send_test_request(conn_pool *pool)
{
    kwvapora_request_t record{"_ServerStatus", KWVC_TEST_REQUEST_TIMEOUT_MS, 0, nullptr, 0};
    kwvc_request *request = nullptr;
    if (request_new(&record, &request, KWVC_MODE_AUTO) != 0)
        return;
    runtime_settings_ref(pool->settings);
    request->settings = pool->settings;
    request->callback = test_req_cb;
    request->user_data = pool;
    request->desc.flags |= REQ_F_NO_FALLBACK_TIMER;
    conn_pool_node *node = conn_pool_get(pool);
    int rc = node ? conn_pool_send(node, request) : KWVAPORA_ENOTCONN;
    KWVC_LOG(2, "benchmark_threshold reached, sending test request: %d\n", rc);
    if (rc) {
        if (node) {
            node->request = nullptr;
            conn_pool_release(node);
        }
        request_finish(request, rc, nullptr);
        return;
    }
    gettimeofday(&pool->last_test, nullptr);
    runtime_settings_set_flags(pool->settings, RTS_F_TEST_IN_FLIGHT, 0);
    global_lock();
    user_context *holder = nullptr;
    for (kwvc_list *link = global_state.contexts.next; link != &global_state.contexts; link = link->next) {
        auto *uc = KWVC_CONTAINER_OF(link, user_context, link);
        pthread_mutex_lock(&uc->mutex);
        if (!(uc->flags & UC_CLOSING)) {
            holder = uc;
            node->uc = uc;
            kwvc_list_add_tail(&uc->in_flight, &node->link);
        }
        pthread_mutex_unlock(&uc->mutex);
        if (holder)
            break;
    }
    global_unlock();
}

void send_test_request_later(void *arg)
{
    auto *pool = static_cast<conn_pool *>(arg);
    send_test_request(pool);
    runtime_settings_unref(pool->settings);
}

} // namespace

void request_stats_init(request_stats *stats)
{
    memset(stats, 0, sizeof *stats);
    gettimeofday(&stats->start, nullptr);
}

void request_stats_count(request_stats *stats, int status, uint32_t elapsed_ms, uint32_t *failures)
{
    switch (status) {
    case 0: stats->ok++; stats->total_time_ms += elapsed_ms; *failures = 0; break;
    case KWVAPORA_ETIMEDOUT: stats->timeouts++; (*failures)++; break;
    case KWVAPORA_ECANCELED: break;
    case KWVAPORA_E404: stats->not_found++; stats->total_time_ms += elapsed_ms; *failures = 0; break;
    case KWVAPORA_E4XX:
    case KWVAPORA_E403: stats->client_errors++; stats->total_time_ms += elapsed_ms; *failures = 0; break;
    case KWVAPORA_E5XX: stats->server_errors++; stats->total_time_ms += elapsed_ms; (*failures)++; break;
    case KWVAPORA_E501: stats->server_errors++; stats->total_time_ms += elapsed_ms; *failures = 0; break;
    case KWVAPORA_ECLIENTID:
    case KWVAPORA_EDISCLIENTID:
    case KWVAPORA_EMISCLIENTID: *failures = 0; break;
    default: stats->errors++; (*failures)++; break;
    }
}

int conn_pool_new(conn_pool **out, runtime_settings *settings, server_info *server)
{
    if (!out || !settings || !server)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    auto *pool = new (std::nothrow) conn_pool{};
    if (!pool)
        return KWVAPORA_ENOMEM;
    pthread_mutex_init(&pool->mutex, nullptr);
    kwvc_list_init(&pool->idle);
    request_stats_init(&pool->stats);
    pool->settings = settings;
    pool->server = server;
    *out = pool;
    return 0;
}

void conn_pool_destroy(conn_pool *pool)
{
    if (!pool)
        return;
    pthread_mutex_lock(&pool->mutex);
    pool->flags |= POOL_F_FREEING;
    kwvc_list idle;
    kwvc_list_init(&idle);
    kwvc_list_splice_tail(&idle, &pool->idle);
    pthread_mutex_unlock(&pool->mutex);
    while (kwvc_list *link = kwvc_list_pop_head(&idle)) {
        auto *node = KWVC_CONTAINER_OF(link, conn_pool_node, link);
        pool->open--;
        free_node_unlocked(node);
    }
    if (pool->created) {
        char suffix[64];
        snprintf(suffix, sizeof suffix, "%s", (pool->flags & POOL_F_FALLBACK) ? "(fallback)" : "(primary)");
        dump_pool_stats(&pool->stats, pool->server ? pool->server->host : nullptr, suffix);
        KWVC_LOG(3, "connections: %d, max %d, total %d\n", (int)pool->open, (int)pool->max_open, (int)pool->created);
    }
    pthread_mutex_destroy(&pool->mutex);
    delete pool;
}

conn_pool_node *conn_pool_get(conn_pool *pool)
{
    pthread_mutex_lock(&pool->mutex);
    // The flags change under the mutex (local cloud, plain or TLS): read once here.
    uint32_t pool_flags = pool->flags;
    while (kwvc_list *link = kwvc_list_pop_head(&pool->idle)) {
        auto *node = KWVC_CONTAINER_OF(link, conn_pool_node, link);
        if (tls_matches(pool, node->conn)) {
            pthread_mutex_unlock(&pool->mutex);
            node->conn->flags &= ~CONN_F_IDLE;
            return node;
        }
        node->conn->flags |= CONN_F_RESET;
        pool->open--;
        free_node_unlocked(node);
    }
    pthread_mutex_unlock(&pool->mutex);
    return conn_pool_new_node(pool, global_state.base, pool_flags);
}

conn_pool_node *conn_pool_new_node(conn_pool *pool, event_base *base, uint32_t pool_flags)
{
    auto *node = new (std::nothrow) conn_pool_node{};
    if (!node)
        return nullptr;
    kwvc_list_init(&node->link);
    if (kwvc_conn_new(&node->conn) != 0) {
        delete node;
        return nullptr;
    }
    node->pool = pool;
    uint32_t flags = CONN_F_POOLED;
    if (pool_flags & POOL_F_FALLBACK)
        flags |= CONN_F_FALLBACK;
    if (!(pool_flags & POOL_F_PLAIN))
        flags |= CONN_F_TLS;
    kwvc_conn_init(node->conn, pool->server, pool->settings, flags);
    node->conn->done = conn_pool_request_done;
    node->conn->owner = node;
    kwvc_conn_set_base(node->conn, base);
    pthread_mutex_lock(&pool->mutex);
    pool->created++;
    pool->open++;
    if (pool->open > pool->max_open)
        pool->max_open = pool->open;
    pthread_mutex_unlock(&pool->mutex);
    return node;
}

kwvc_request *conn_pool_count_reply(conn_pool_node *node, int rc, kwvapora_response *response)
{
    kwvc_conn *conn = node->conn;
    kwvc_request *request = node->request;
    node->request = nullptr;
    conn->request = nullptr;
    if (!request)
        return nullptr;
    int64_t elapsed = ((int64_t)conn->end.tv_sec - conn->start.tv_sec) * 1000 +
                      ((int64_t)conn->end.tv_usec - conn->start.tv_usec) / 1000;
    if (elapsed < 0)
        elapsed = 0;
    if (response && response->priv_header_value > 0 && response->priv_header_value < elapsed && rc == 0)
        elapsed -= response->priv_header_value;
    verify_request(node, rc, (uint32_t)(elapsed > UINT32_MAX ? UINT32_MAX : elapsed));
    return request;
}

bool conn_pool_keeps(conn_pool_node *node)
{
    conn_pool *pool = node->pool;
    kwvc_conn *conn = node->conn;
    uint32_t state = conn->flags & CONN_REUSE_MASK;
    pthread_mutex_lock(&pool->mutex);
    bool keep = !(pool->flags & (POOL_F_FREEING | POOL_F_CLOSING)) && state == CONN_F_CONNECTED &&
                tls_matches(pool, conn);
    pthread_mutex_unlock(&pool->mutex);
    return keep;
}

uint32_t conn_pool_flags(conn_pool *pool)
{
    pthread_mutex_lock(&pool->mutex);
    uint32_t flags = pool->flags;
    pthread_mutex_unlock(&pool->mutex);
    return flags;
}

int conn_pool_send(conn_pool_node *node, kwvc_request *request)
{
    node->request = request;
    node->conn->request = &request->desc;
    return kwvc_conn_connect(node->conn);
}

void conn_pool_free_node(conn_pool_node *node)
{
    conn_pool *pool = node->pool;
    pthread_mutex_lock(&pool->mutex);
    kwvc_list_del(&node->link);
    pool->open--;
    pthread_mutex_unlock(&pool->mutex);
    free_node_unlocked(node);
}

void conn_pool_release(conn_pool_node *node)
{
    conn_pool *pool = node->pool;
    kwvc_conn *conn = node->conn;
    uint32_t state = conn->flags & CONN_REUSE_MASK;
    conn->flags |= CONN_F_IDLE;
    conn->flags &= ~CONN_F_RETRIED;
    conn->request = nullptr;
    pthread_mutex_lock(&pool->mutex);
    kwvc_list_del(&node->link);
    bool keep = !(pool->flags & (POOL_F_FREEING | POOL_F_CLOSING)) && state == CONN_F_CONNECTED &&
                tls_matches(pool, conn);
    if (keep) {
        kwvc_list_add_tail(&pool->idle, &node->link);
        pthread_mutex_unlock(&pool->mutex);
        return;
    }
    pool->open--;
    pthread_mutex_unlock(&pool->mutex);
    free_node_unlocked(node);
}

void conn_pool_set_flags(conn_pool *pool, uint32_t flags)
{
    if (!pool)
        return;
    pthread_mutex_lock(&pool->mutex);
    pool->flags |= flags;
    pthread_mutex_unlock(&pool->mutex);
}

void conn_pool_set_nossl(conn_pool *pool, int on)
{
    if (!pool)
        return;
    pthread_mutex_lock(&pool->mutex);
    if (on)
        pool->flags |= POOL_F_PLAIN;
    else
        pool->flags &= ~POOL_F_PLAIN;
    pthread_mutex_unlock(&pool->mutex);
}

void conn_pool_flush(conn_pool *pool, uint32_t flags)
{
    if (!pool)
        return;
    pthread_mutex_lock(&pool->mutex);
    kwvc_list idle;
    kwvc_list_init(&idle);
    kwvc_list_splice_tail(&idle, &pool->idle);
    pool->flags |= flags;
    pthread_mutex_unlock(&pool->mutex);
    int closed = 0;
    while (kwvc_list *link = kwvc_list_pop_head(&idle)) {
        conn_pool_node *node = KWVC_CONTAINER_OF(link, conn_pool_node, link);
        pthread_mutex_lock(&pool->mutex);
        pool->open--;
        pthread_mutex_unlock(&pool->mutex);
        free_node_unlocked(node);
        ++closed;
    }
    if (closed)
        KWVC_LOG(3, "closed %d conns\n", closed);
}

void verify_request(conn_pool_node *node, int status, uint32_t elapsed_ms)
{
    conn_pool *pool = node->pool;
    runtime_settings *settings = pool->settings;
    pthread_mutex_lock(&pool->mutex);
    request_stats_count(&pool->stats, status, elapsed_ms, &pool->consecutive_failures);
    uint32_t failures = pool->consecutive_failures;
    uint32_t flags = pool->flags;
    timeval last_test = pool->last_test;
    pthread_mutex_unlock(&pool->mutex);
    if ((flags & POOL_F_LOCAL_CLOUD) || failures == 0)
        return;
    uint32_t t = settings->benchmark_threshold;
    uint32_t d = settings->disable_threshold;
    if (t && failures == t) {
        if ((last_test.tv_sec || last_test.tv_usec) && kwvc_elapsed_ms(last_test) < KWVC_TEST_REQUEST_INTERVAL_MS) {
            KWVC_WARN("benchmark_threshold reached in less then 60s, ignore for now!\n");
            pthread_mutex_lock(&pool->mutex);
            pool->consecutive_failures = 0;
            pthread_mutex_unlock(&pool->mutex);
            failures = 0;
        } else if (global_state_on_network_thread()) {
            send_test_request(pool);
        } else {
            // Counted on a caller's own loop (a synchronous ask): the test
            // request belongs to the network thread's connections.
            runtime_settings_ref(settings);
            if (global_state_run_on_network(send_test_request_later, pool) != 0)
                runtime_settings_unref(settings);
        }
        if (failures == 0)
            return;
    }
    if (d && failures == d && !(runtime_settings_flags(settings) & RTS_F_TEST_IN_FLIGHT) &&
        runtime_settings_disable_pool(settings, pool) == 0)
        global_state_cloud_event(false);
}

void dump_pool_stats(const request_stats *stats, const char *server_name, const char *suffix)
{
    uint32_t total = stats->ok + stats->timeouts + stats->not_found + stats->client_errors + stats->server_errors +
                     stats->errors;
    uint32_t received = stats->ok + stats->not_found + stats->client_errors + stats->server_errors;
    KWVC_LOG(3, "%s %s\n", server_name ? server_name : "?", suffix ? suffix : "");
    KWVC_LOG(3, "requests: ok %d, timeout %d, 404 %d, 4xx %d, 5xx %d, err %d , TOTAL %d ( received %u in %lu avg speed %lu)\n",
             (int)stats->ok, (int)stats->timeouts, (int)stats->not_found, (int)stats->client_errors,
             (int)stats->server_errors, (int)stats->errors, (int)total, received,
             (unsigned long)stats->total_time_ms, (unsigned long)(received ? stats->total_time_ms / received : 0));
}
