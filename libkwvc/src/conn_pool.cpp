/*
 * Pools kept-alive connections to one server and counts the outcome of each request sent over
 * them. A caller takes a node with conn_pool_get (an idle connection of the pool's TLS mode, else
 * a new one) and sends with conn_pool_send. It counts the outcome with conn_pool_count_reply and
 * hands the node back through conn_pool_release, which may park it on the idle list, or through
 * conn_pool_free_node. The idle list, the open, lent and idle counters, the flags, the failure run
 * and the stats are shared and are changed under the pool's mutex. The idle list is capped by the
 * larger lent peak of the current and previous keep-alive periods, and at least
 * KWVC_POOL_MAX_IDLE. Failure runs go to the owner's callback after the mutex is released.
 */
#include "conn_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_utils.h"
#include "unix/kwvc_log.h"

namespace {

// Atomic so that conn_pool_set_keep_alive_ms can change it while other threads read it. It is both
// the idle timeout passed to kwvc_conn_rest and the length of a peak period.
std::atomic<uint32_t> keep_alive_ms{KWVC_POOL_KEEP_ALIVE_MS};

// Uses the monotonic clock so that changes to the wall clock do not move peak periods. For
// example, 2 s and 500000000 ns give 2500 ms.
uint64_t monotonic_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_nsec / 1000000;
}

// Starts a new peak period when the current one is over: the peak then
// forgets loads older than two keep-alive periods.
void roll_peak_period_nolock(conn_pool *pool)
{
    uint64_t now = monotonic_ms();
    uint64_t period = keep_alive_ms.load(std::memory_order_relaxed);
    if (now - pool->peak_period_start_ms < period)
        return;
    // With a period of 30000 and a start at 0: at 40000 the peak of the period just ended becomes
    // lent_peak_before. At 70000 the whole following period passed with no lend or release, so
    // lent stayed constant and its peak was simply lent.
    bool previousToo = now - pool->peak_period_start_ms >= 2 * period;
    pool->lent_peak_before = previousToo ? pool->lent : pool->lent_peak;
    pool->lent_peak = pool->lent;
    pool->peak_period_start_ms = now;
}

// The caller holds the mutex. The period is rolled before the comparison, so a new period's peak
// starts from the current count and then grows with this lend.
void lend_nolock(conn_pool *pool, conn_pool_node *node)
{
    node->lent = true;
    pool->lent++;
    roll_peak_period_nolock(pool);
    if (pool->lent > pool->lent_peak)
        pool->lent_peak = pool->lent;
}

// The guard leaves lent unchanged for nodes that never passed through lend_nolock, such as those
// freed before being handed out.
void unlend_nolock(conn_pool *pool, conn_pool_node *node)
{
    if (node->lent)
        pool->lent--;
    node->lent = false;
}

// The guard keeps idle_count equal to the number of nodes flagged idle, even when a node that is
// not on the list is unlinked.
void unlink_idle_nolock(conn_pool *pool, conn_pool_node *node)
{
    if (node->idle)
        pool->idle_count--;
    node->idle = false;
}

// Takes the larger of the two recent peaks, floored at KWVC_POOL_MAX_IDLE. Peaks of 40 and 5 give
// a cap of 40, while peaks of 3 and 2 give 16.
uint32_t idle_cap_nolock(conn_pool *pool)
{
    roll_peak_period_nolock(pool);
    uint32_t recent = pool->lent_peak > pool->lent_peak_before ? pool->lent_peak : pool->lent_peak_before;
    return recent > KWVC_POOL_MAX_IDLE ? recent : KWVC_POOL_MAX_IDLE;
}

// A connection keeps the CONN_F_TLS it got at creation. After conn_pool_set_nossl flips
// POOL_F_PLAIN, older connections stop matching and are dropped instead of reused.
bool tls_matches(const conn_pool *pool, const kwvc_conn *conn)
{
    bool pool_tls = !(pool->flags & POOL_F_PLAIN);
    bool conn_tls = conn->flags & CONN_F_TLS;
    return pool_tls == conn_tls;
}

// The caller must already have unlinked the node and adjusted the pool's counters, because this
// only frees the connection and the node.
void free_node_unlocked(conn_pool_node *node)
{
    kwvc_conn_free(node->conn);
    delete node;
}

} // namespace

// Zeroes every counter and records the wall-clock start used by the stats dump.
void request_stats_init(request_stats *stats)
{
    memset(stats, 0, sizeof *stats);
    gettimeofday(&stats->start, nullptr);
}

// A reply (ok, 404, 403, other 4xx, 501) adds its time and ends the failure run, except 5xx, which
// extends it. A timeout or an unlisted error extends the run without adding time. A cancel changes
// nothing, and client-id errors only end the run. Timeout, 5xx, then ok gives failures of 1, 2, 0.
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

// On a null argument it returns EINVAL, and *out is left as is when out itself is null. The
// value-initialized pool starts every counter and flag at zero, and the first peak period starts
// now.
int conn_pool_new(conn_pool **out, runtime_settings *settings, kwvc_conn_env *env, server_info *server,
                  const conn_pool_owner &owner)
{
    if (!out || !settings || !env || !server)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    auto *pool = new (std::nothrow) conn_pool{};
    if (!pool)
        return KWVAPORA_ENOMEM;
    pthread_mutex_init(&pool->mutex, nullptr);
    kwvc_list_init(&pool->idle);
    request_stats_init(&pool->stats);
    pool->settings = settings;
    pool->env = env;
    pool->server = server;
    pool->owner = owner;
    pool->peak_period_start_ms = monotonic_ms();
    *out = pool;
    return 0;
}

// POOL_F_FREEING stops later releases from parking nodes. The idle list is moved to a local list
// under the mutex, and those nodes are freed after it is released. Stats are logged only if the
// pool ever created a connection.
void conn_pool_destroy(conn_pool *pool)
{
    if (!pool)
        return;
    pthread_mutex_lock(&pool->mutex);
    pool->flags |= POOL_F_FREEING;
    kwvc_list idle;
    kwvc_list_init(&idle);
    kwvc_list_splice_tail(&idle, &pool->idle);
    pool->idle_count = 0;
    pthread_mutex_unlock(&pool->mutex);
    while (kwvc_list *link = kwvc_list_pop_head(&idle)) {
        auto *node = KWVC_CONTAINER_OF(link, conn_pool_node, link);
        node->idle = false;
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

conn_pool_node *conn_pool_get(conn_pool *pool, event_base *base)
{
    pthread_mutex_lock(&pool->mutex);
    // The flags change under the mutex (local cloud, plain or TLS): read once here.
    uint32_t pool_flags = pool->flags;
    // Releases add at the tail and this pops from the head, so the longest-idle connection is
    // reused first.
    while (kwvc_list *link = kwvc_list_pop_head(&pool->idle)) {
        auto *node = KWVC_CONTAINER_OF(link, conn_pool_node, link);
        unlink_idle_nolock(pool, node);
        if (tls_matches(pool, node->conn)) {
            lend_nolock(pool, node);
            pthread_mutex_unlock(&pool->mutex);
            // The node is already off the idle list and lent, so no other path reaches it while
            // this flag is cleared without the mutex.
            node->conn->flags &= ~CONN_F_IDLE;
            return node;
        }
        // A connection of the wrong TLS mode is marked for reset and closed rather than returned
        // to the list, so every mismatched idle node is dropped on the way to a match.
        node->conn->flags |= CONN_F_RESET;
        pool->open--;
        free_node_unlocked(node);
    }
    pthread_mutex_unlock(&pool->mutex);
    // The new connection's TLS and fallback mode come from the flags read at entry. It is lent
    // under a second lock because conn_pool_new_node takes the mutex itself.
    conn_pool_node *node = conn_pool_new_node(pool, base, pool_flags);
    if (node) {
        pthread_mutex_lock(&pool->mutex);
        lend_nolock(pool, node);
        pthread_mutex_unlock(&pool->mutex);
    }
    return node;
}

// If kwvc_conn_new fails, nothing is counted. created, open and max_open change only once the
// connection exists, and the connection points back to its node through owner.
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
    kwvc_conn_init(node->conn, pool->server, pool->env, flags);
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

// The request is detached from both the node and the connection before counting, so a second call
// finds none and counts nothing. Elapsed time runs from the connection's start to its end, floored
// at 0. On success it is reduced by a positive header value smaller than it: 250 ms with a header
// of 100 counts 150.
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

// The masked state must equal CONN_F_CONNECTED exactly, so any other bit of the mask blocks reuse.
// Unlike conn_pool_release, this does not check the idle cap.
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

// The result is whatever kwvc_conn_connect returns. The request and desc stay attached until
// conn_pool_count_reply detaches them.
int conn_pool_send(conn_pool_node *node, kwvc_request *request, kwvc_request_desc *desc)
{
    node->request = request;
    node->conn->request = desc;
    return kwvc_conn_connect(node->conn);
}

// kwvc_list_del takes the node off whichever list holds it, the idle list or a handle's in-flight
// list. The guarded helpers then undo only the counts that apply to the node.
void conn_pool_free_node(conn_pool_node *node)
{
    conn_pool *pool = node->pool;
    pthread_mutex_lock(&pool->mutex);
    kwvc_list_del(&node->link);
    unlink_idle_nolock(pool, node);
    unlend_nolock(pool, node);
    pool->open--;
    pthread_mutex_unlock(&pool->mutex);
    free_node_unlocked(node);
}

// The reuse state is captured before the flags below change. The node is parked only if the pool
// is neither freeing nor closing, the state and TLS mode fit, and the idle list is under its cap:
// with a cap of 16 and 16 idle, the connection is closed.
void conn_pool_release(conn_pool_node *node)
{
    conn_pool *pool = node->pool;
    kwvc_conn *conn = node->conn;
    uint32_t state = conn->flags & CONN_REUSE_MASK;
    conn->flags |= CONN_F_IDLE;
    conn->flags &= ~CONN_F_RETRIED;
    conn->request = nullptr;
    // Armed before the pool's mutex is taken: the loop's lock is never taken
    // inside it. A connection not kept is freed anyway.
    kwvc_conn_rest(conn, keep_alive_ms.load(std::memory_order_relaxed));
    pthread_mutex_lock(&pool->mutex);
    kwvc_list_del(&node->link);
    unlink_idle_nolock(pool, node);
    bool keep = !(pool->flags & (POOL_F_FREEING | POOL_F_CLOSING)) && state == CONN_F_CONNECTED &&
                tls_matches(pool, conn) && pool->idle_count < idle_cap_nolock(pool);
    unlend_nolock(pool, node);
    if (keep) {
        kwvc_list_add_tail(&pool->idle, &node->link);
        node->idle = true;
        pool->idle_count++;
        pthread_mutex_unlock(&pool->mutex);
        return;
    }
    pool->open--;
    pthread_mutex_unlock(&pool->mutex);
    free_node_unlocked(node);
}

// Only adds bits. POOL_F_PLAIN is cleared through conn_pool_set_nossl, and nothing shown here
// clears the other flags.
void conn_pool_set_flags(conn_pool *pool, uint32_t flags)
{
    if (!pool)
        return;
    pthread_mutex_lock(&pool->mutex);
    pool->flags |= flags;
    pthread_mutex_unlock(&pool->mutex);
}

// Returns the old value. Connections already resting keep the time they were armed with.
uint32_t conn_pool_set_keep_alive_ms(uint32_t ms) { return keep_alive_ms.exchange(ms); }

// Idle connections of the old mode are dropped at the next conn_pool_get, and lent ones at their
// release.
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

// The idle list is emptied and the flags are added in one critical section. A flag such as
// POOL_F_CLOSING therefore stops releases from refilling the list once it is emptied. Lent
// connections are untouched until they come back.
void conn_pool_flush(conn_pool *pool, uint32_t flags)
{
    if (!pool)
        return;
    pthread_mutex_lock(&pool->mutex);
    kwvc_list idle;
    kwvc_list_init(&idle);
    kwvc_list_splice_tail(&idle, &pool->idle);
    pool->idle_count = 0;
    pool->flags |= flags;
    pthread_mutex_unlock(&pool->mutex);
    int closed = 0;
    while (kwvc_list *link = kwvc_list_pop_head(&idle)) {
        conn_pool_node *node = KWVC_CONTAINER_OF(link, conn_pool_node, link);
        node->idle = false;
        pthread_mutex_lock(&pool->mutex);
        pool->open--;
        pthread_mutex_unlock(&pool->mutex);
        free_node_unlocked(node);
        ++closed;
    }
    if (closed)
        KWVC_LOG(3, "closed %d conns\n", closed);
}

// Counting happens under the mutex, and the owner is called after unlocking, so the callback may
// call conn_pool_failures or conn_pool_reset_failures. It is called whenever the run is non-zero
// after counting, including after a cancel that left an earlier run in place.
void verify_request(conn_pool_node *node, int status, uint32_t elapsed_ms)
{
    conn_pool *pool = node->pool;
    pthread_mutex_lock(&pool->mutex);
    request_stats_count(&pool->stats, status, elapsed_ms, &pool->consecutive_failures);
    uint32_t failures = pool->consecutive_failures;
    uint32_t flags = pool->flags;
    pthread_mutex_unlock(&pool->mutex);
    // A local cloud has no thresholds; the owner decides what a run means.
    if (!(flags & POOL_F_LOCAL_CLOUD) && failures && pool->owner.failures)
        pool->owner.failures(pool->owner.context, pool, failures);
}

uint32_t conn_pool_failures(conn_pool *pool)
{
    pthread_mutex_lock(&pool->mutex);
    uint32_t failures = pool->consecutive_failures;
    pthread_mutex_unlock(&pool->mutex);
    return failures;
}

void conn_pool_reset_failures(conn_pool *pool)
{
    pthread_mutex_lock(&pool->mutex);
    pool->consecutive_failures = 0;
    pthread_mutex_unlock(&pool->mutex);
}

// A zero last_test means the server was never tested, which gives false.
bool conn_pool_tested_within(conn_pool *pool, uint64_t ms)
{
    pthread_mutex_lock(&pool->mutex);
    timeval last = pool->last_test;
    pthread_mutex_unlock(&pool->mutex);
    return (last.tv_sec || last.tv_usec) && kwvc_elapsed_ms(last) < ms;
}

// The time is read before locking, to keep the critical section to one store.
void conn_pool_mark_tested(conn_pool *pool)
{
    timeval now;
    gettimeofday(&now, nullptr);
    pthread_mutex_lock(&pool->mutex);
    pool->last_test = now;
    pthread_mutex_unlock(&pool->mutex);
}

// received counts the outcomes whose time was added in request_stats_count, so the average is
// their time divided by them: 3 received in 600 ms average 200. total leaves out cancels and
// client-id errors, which are never counted.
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
