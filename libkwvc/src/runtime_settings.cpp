/*
 * Holds a counted, mutex-guarded set of cloud settings: primary and fallback servers, their
 * connection pools, proxy, identity header block and failure thresholds. The mutex guards the
 * count, the flags, the client-id error and each server's lookup record; the last unref frees
 * everything. Pools report failure counts through pool_failures_cb into
 * runtime_settings_pool_failures, which may ask the layer above for a server test or disable a
 * pool. Address lookups go through a per-server record: get_address answers from static or fresh
 * data or returns KWVAPORA_ERESTART, resolve queues a waiter and starts at most one query, and
 * store_ip_cb updates the record and posts each waiter's answer to its own event loop.
 */
#include "runtime_settings.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <event2/event.h>
#include <new>
#include <string>

#include "conn_pool.h"
#include "kwvapora.h"
#include "dns_client.h"
#include "kwvc_utils.h"
#include "unix/kwvc_log.h"

// One caller waiting for a lookup. It stays on the record's waiters list until deliver_waiters
// pops it. `address` is filled at delivery, and call_waiter passes null for it when the address is
// KWVC_ADDR_NONE.
struct resolution_waiter {
    kwvc_list link;
    event_base *base; // the loop of the connection that waits: the answer is delivered there
    kwvc_address_cb callback;
    void *user_data;
    sockaddr_in address;
    runtime_settings *settings;
};

// Lookup state for one server, made on first use by resolution_for and hung on server->resolution.
// last_success and ttl decide freshness, and current is the address handed out. previous is the
// one before it, with 0 meaning none. numeric marks a dotted IPv4 host that never needs a query,
// and query_running keeps one query in flight.
struct server_resolution {
    time_t last_success;
    uint32_t ttl;
    bool query_running;
    bool numeric;
    bool have_address;
    uint8_t waiting;
    sockaddr_in current;
    in_addr_t previous;
    kwvc_list waiters;
    server_info *server;
    pthread_mutex_t *guard; // the owning settings' mutex: callers' own loops read the record too
};

namespace {

// Floor on a stored TTL: an answer with ttl 5 is kept as 60, so a fresh address is reused for at
// least a minute.
constexpr uint32_t KWVC_MIN_TTL = 60;
// Passed to conn_pool_tested_within. Reaching the benchmark threshold again within 60000 ms of a
// test resets the count instead of testing again.
constexpr uint64_t KWVC_TEST_REQUEST_INTERVAL_MS = 60000;

// Written with a release store and read with an acquire load; null means nothing is notified.
const runtime_settings_events *settings_events = nullptr;

// Owner callback given to every conn_pool_new, with the settings as its context.
void pool_failures_cb(void *context, conn_pool *pool, uint32_t failures)
{
    runtime_settings_pool_failures(static_cast<runtime_settings *>(context), pool, failures);
}
constexpr size_t KWVC_UUID_LENGTH = 36;

// Frees the strings and cached header, then zeroes. The address is reset to AF_INET with
// KWVC_ADDR_NONE, so a cleared proxy carries no usable address.
void proxy_clear(kwvc_proxy *proxy)
{
    free(proxy->host);
    free(proxy->user);
    free(proxy->password);
    kwvc_buf_release(proxy->cached_header);
    memset(proxy, 0, sizeof *proxy);
    proxy->address.sin_family = AF_INET;
    proxy->address.sin_addr.s_addr = KWVC_ADDR_NONE;
}

// Resets without freeing; a caller holding a host frees it first, as server_info_clear does.
// avg_time_ms starts at its maximum 0xFFFFFFFF.
void server_init(server_info *server)
{
    memset(server, 0, sizeof *server);
    server->address.sin_family = AF_INET;
    server->address.sin_addr.s_addr = KWVC_ADDR_NONE;
    server->avg_time_ms = 0xFFFFFFFFu;
}

// `*out` is written before any check, so a null text gives null and 0. Only a failed strdup gives
// KWVAPORA_ENOMEM.
int dup_or_null(const char *text, char **out)
{
    *out = nullptr;
    if (!text)
        return 0;
    *out = strdup(text);
    return *out ? 0 : KWVAPORA_ENOMEM;
}

// Runs on the waiter's loop, or directly when scheduling failed. A callback cleared by
// resolve_cancel is skipped, but the waiter is freed either way.
void call_waiter(evutil_socket_t, short, void *arg)
{
    auto *waiter = static_cast<resolution_waiter *>(arg);
    if (waiter->callback)
        waiter->callback(waiter->user_data,
                         waiter->address.sin_addr.s_addr == KWVC_ADDR_NONE ? nullptr : &waiter->address);
    delete waiter;
}

// Empties the waiters list. Each waiter gets a copy of current, or KWVC_ADDR_NONE while
// have_address is false. The call is posted with a zero timeout to the waiter's own base, so the
// callback runs on the asker's loop. Once popped, a waiter is no longer linked, which tells
// resolve_cancel its call is already queued.
void deliver_waiters(server_resolution *record)
{
    while (kwvc_list *link = kwvc_list_pop_head(&record->waiters)) {
        auto *waiter = KWVC_CONTAINER_OF(link, resolution_waiter, link);
        record->waiting--;
        waiter->address = record->current;
        if (!record->have_address)
            waiter->address.sin_addr.s_addr = KWVC_ADDR_NONE;
        timeval now{0, 0};
        if (event_base_once(waiter->base, -1, EV_TIMEOUT, call_waiter, waiter, &now) != 0)
            call_waiter(-1, EV_TIMEOUT, waiter);
    }
}

// DNS completion. A failed or empty answer changes nothing but query_running, so the waiters
// receive whatever the record already held.
void store_ip_cb(const dns_answer *answer, void *user_data)
{
    auto *record = static_cast<server_resolution *>(user_data);
    pthread_mutex_lock(record->guard);
    if (answer->result == 0 && answer->count > 0) {
        record->last_success = time(nullptr);
        // A successful answer restarts the freshness window that get_address_locked checks.
        record->ttl = answer->ttl < KWVC_MIN_TTL ? KWVC_MIN_TTL : answer->ttl;
        bool has_current = false, has_previous = false;
        for (uint32_t i = 0; i < answer->count; ++i) {
            // Stickiness. Take current A and previous B. Answer {B, C} swaps them, giving current
            // B and previous A. Answer {C} logs a change, giving current C and previous A. Any
            // answer that holds A keeps A.
            has_current |= record->have_address && answer->addresses[i].s_addr == record->current.sin_addr.s_addr;
            has_previous |= record->previous && answer->addresses[i].s_addr == record->previous;
        }
        if (has_current) {
            // addresses are sticky
        } else if (has_previous) {
            in_addr_t old = record->current.sin_addr.s_addr;
            record->current.sin_addr.s_addr = record->previous;
            record->previous = old;
        } else {
            char from[INET_ADDRSTRLEN], to[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &record->current.sin_addr, from, sizeof from);
            inet_ntop(AF_INET, &answer->addresses[0], to, sizeof to);
            KWVC_LOG(2, "IP change %s -> %s\n", from, to);
            record->previous = record->current.sin_addr.s_addr;
            record->current.sin_addr = answer->addresses[0];
            record->have_address = true;
        }
    }
    // Cleared before delivery, so a resolve arriving now starts a new query rather than joining a
    // finished one.
    record->query_running = false;
    pthread_mutex_unlock(record->guard);
    // Runs after the guard is released, so a callback called directly from here never holds the
    // settings mutex.
    deliver_waiters(record);
}

// Returns the server's record or makes one; both callers hold the settings mutex. Port 0 becomes
// 443. A host that parses as dotted IPv4 is marked numeric. On allocation failure it returns null
// and attaches nothing.
server_resolution *resolution_for(runtime_settings *settings, server_info *server)
{
    if (server->resolution)
        return server->resolution;
    auto *record = new (std::nothrow) server_resolution{};
    if (!record)
        return nullptr;
    kwvc_list_init(&record->waiters);
    record->server = server;
    record->guard = &settings->mutex;
    record->current.sin_family = AF_INET;
    record->current.sin_port = htons(server->port ? server->port : 443);
    record->current.sin_addr.s_addr = KWVC_ADDR_NONE;
    in_addr literal;
    if (server->host && inet_pton(AF_INET, server->host, &literal) == 1)
        record->numeric = true;
    server->resolution = record;
    return record;
}

} // namespace

// Frees the host and the lookup record, and freeing the record answers any pending waiters with
// null. It then resets the fields; a null server is ignored.
void server_info_clear(server_info *server)
{
    if (!server)
        return;
    free(server->host);
    if (server->resolution)
        server_resolution_free(server->resolution);
    server_init(server);
}

// The lookup record is not copied, so `to` starts with no record. On ENOMEM, `to` holds no host
// and needs no freeing.
int server_info_copy(server_info *to, const server_info *from)
{
    server_init(to);
    if (from->host && !(to->host = strdup(from->host)))
        return KWVAPORA_ENOMEM;
    to->host_length = from->host_length;
    to->address = from->address;
    to->port = from->port;
    to->avg_time_ms = from->avg_time_ms;
    return 0;
}

// Starts with one reference, a benchmark threshold of 5 failures and a disable threshold of 10. No
// flags are set, so no pool is enabled until pools are created.
runtime_settings *runtime_settings_create()
{
    auto *settings = new (std::nothrow) runtime_settings{};
    if (!settings)
        return nullptr;
    kwvc_list_init(&settings->link);
    server_init(&settings->primary);
    server_init(&settings->fallback);
    proxy_clear(&settings->proxy);
    pthread_mutex_init(&settings->mutex, nullptr);
    settings->benchmark_threshold = 5;
    settings->disable_threshold = 10;
    settings->refs = 1;
    return settings;
}

// The uuid counts only at exactly 36 characters. Example: a 35-character uuid with an empty
// client_id yields an empty block, which frees the stored headers and leaves none.
int runtime_settings_fill_headers(runtime_settings *settings, const char *uuid, const char *client_id)
{
    std::string block;
    if (uuid && strlen(uuid) == KWVC_UUID_LENGTH)
        block += std::string("X-Vapora-UUID: ") + uuid + "\r\n";
    if (client_id && *client_id)
        block += std::string("X-Vapora-ClientID: ") + client_id + "\r\n";
    if (block.empty()) {
        free(settings->headers);
        settings->headers = nullptr;
        settings->headers_length = 0;
        return 0;
    }
    return runtime_settings_set_headers(settings, block.data(), (uint32_t)block.size());
}

// Pools, resolver, headers and the reference count are not shared with the source; of the flags
// only RTS_F_NO_CONNECTION_STATE carries over. On failure, unref drops the single reference and
// frees the partial clone.
runtime_settings *runtime_settings_clone(runtime_settings *source)
{
    runtime_settings *clone = runtime_settings_create();
    if (!clone)
        return nullptr;
    clone->benchmark_threshold = source->benchmark_threshold;
    clone->disable_threshold = source->disable_threshold;
    clone->flags = source->flags & RTS_F_NO_CONNECTION_STATE;
    clone->plain = source->plain;
    if (server_info_copy(&clone->primary, &source->primary) != 0 ||
        server_info_copy(&clone->fallback, &source->fallback) != 0 ||
        runtime_settings_set_verify_name(clone, source->verify_name) != 0) {
        runtime_settings_unref(clone);
        return nullptr;
    }
    runtime_settings_set_proxy(clone, &source->proxy);
    return clone;
}

// Always marked RTS_F_NO_CONNECTION_STATE. From a source it takes only the proxy and header block,
// not the servers; a null source gives bare settings.
runtime_settings *runtime_settings_create_derived(runtime_settings *source)
{
    runtime_settings *derived = runtime_settings_create();
    if (!derived)
        return nullptr;
    derived->flags |= RTS_F_NO_CONNECTION_STATE;
    if (source) {
        runtime_settings_set_proxy(derived, &source->proxy);
        if (source->headers && runtime_settings_set_headers(derived, source->headers, source->headers_length) != 0) {
            runtime_settings_unref(derived);
            return nullptr;
        }
    }
    return derived;
}

// The copy is made first, so on ENOMEM the old primary stays intact. Clearing the old entry also
// frees its lookup record.
int runtime_settings_set_primary(runtime_settings *settings, const server_info *server)
{
    server_info copy;
    if (server_info_copy(&copy, server) != 0)
        return KWVAPORA_ENOMEM;
    server_info_clear(&settings->primary);
    settings->primary = copy;
    return 0;
}

int runtime_settings_set_fallback(runtime_settings *settings, const server_info *server)
{
    server_info copy;
    if (server_info_copy(&copy, server) != 0)
        return KWVAPORA_ENOMEM;
    server_info_clear(&settings->fallback);
    settings->fallback = copy;
    return 0;
}

// A failed string copy leaves that field null and is not reported; the result is always 0. The
// cached header is duplicated through kwvc_buf_new.
int runtime_settings_set_proxy(runtime_settings *settings, const kwvc_proxy *proxy)
{
    proxy_clear(&settings->proxy);
    dup_or_null(proxy->host, &settings->proxy.host);
    dup_or_null(proxy->user, &settings->proxy.user);
    dup_or_null(proxy->password, &settings->proxy.password);
    settings->proxy.address = proxy->address;
    settings->proxy.auth_mechanism = proxy->auth_mechanism;
    if (proxy->cached_header)
        settings->proxy.cached_header = kwvc_buf_new(proxy->cached_header->data, proxy->cached_header->length);
    return 0;
}

// Copies `length` bytes and adds a terminator, so the block need not be NUL-terminated. The old
// block is freed only after the allocation succeeds.
int runtime_settings_set_headers(runtime_settings *settings, const char *block, uint32_t length)
{
    char *copy = static_cast<char *>(malloc((size_t)length + 1));
    if (!copy)
        return KWVAPORA_ENOMEM;
    memcpy(copy, block, length);
    copy[length] = '\0';
    free(settings->headers);
    settings->headers = copy;
    settings->headers_length = length;
    return 0;
}

// A null or empty name clears the verification name.
int runtime_settings_set_verify_name(runtime_settings *settings, const char *name)
{
    char *copy = nullptr;
    if (name && *name && !(copy = strdup(name)))
        return KWVAPORA_ENOMEM;
    free(settings->verify_name);
    settings->verify_name = copy;
    return 0;
}

int32_t runtime_settings_get_refcount(runtime_settings *settings)
{
    pthread_mutex_lock(&settings->mutex);
    int32_t refs = settings->refs;
    pthread_mutex_unlock(&settings->mutex);
    return refs;
}

int32_t runtime_settings_ref(runtime_settings *settings)
{
    pthread_mutex_lock(&settings->mutex);
    int32_t refs = ++settings->refs;
    pthread_mutex_unlock(&settings->mutex);
    return refs;
}

// Pools go first, then the servers and their lookup records, the resolver, the proxy and the
// strings. The mutex goes last.
static void free_runtime_settings(runtime_settings *settings)
{
    conn_pool_destroy(settings->primary_pool);
    conn_pool_destroy(settings->fallback_pool);
    server_info_clear(&settings->primary);
    server_info_clear(&settings->fallback);
    dns_client_free(settings->resolver);
    proxy_clear(&settings->proxy);
    free(settings->headers);
    free(settings->verify_name);
    pthread_mutex_destroy(&settings->mutex);
    delete settings;
}

// The count drops under the mutex. The thread that takes it to 0 frees the settings after
// unlocking, since freeing destroys that mutex.
void runtime_settings_unref(runtime_settings *settings)
{
    if (!settings)
        return;
    pthread_mutex_lock(&settings->mutex);
    int32_t refs = --settings->refs;
    pthread_mutex_unlock(&settings->mutex);
    if (refs == 0)
        free_runtime_settings(settings);
}

// The first error wins: a code is stored only when none was. The previous value is returned, so 0
// tells the caller its own code was kept.
uint32_t runtime_settings_set_client_id_error(runtime_settings *settings, uint32_t code)
{
    pthread_mutex_lock(&settings->mutex);
    uint32_t previous = settings->client_id_error;
    if (!previous)
        settings->client_id_error = code;
    pthread_mutex_unlock(&settings->mutex);
    return previous;
}

uint32_t runtime_settings_client_id_error(runtime_settings *settings)
{
    pthread_mutex_lock(&settings->mutex);
    uint32_t code = settings->client_id_error;
    pthread_mutex_unlock(&settings->mutex);
    return code;
}

// The kwvc_conn_env overrides below forward to the C functions of this file.
int runtime_settings::address_of(server_info *server, sockaddr_in *out)
{
    return runtime_settings_get_address(this, server, out);
}

void *runtime_settings::resolve(server_info *server, event_base *base, kwvc_address_cb callback, void *user_data)
{
    return runtime_settings_resolve(this, server, base, callback, user_data);
}

void runtime_settings::resolve_cancel(server_info *server, void *waiter)
{
    runtime_settings_resolve_cancel(this, server, waiter);
}

// The returned previous code is dropped.
void runtime_settings::client_id_rejected(uint32_t code) { runtime_settings_set_client_id_error(this, code); }

bool runtime_settings::sends_connection_state()
{
    return !(runtime_settings_flags(this) & RTS_F_NO_CONNECTION_STATE);
}

void runtime_settings::retain() { runtime_settings_ref(this); }
void runtime_settings::release() { runtime_settings_unref(this); }

void runtime_settings_set_events(const runtime_settings_events *events)
{
    __atomic_store_n(&settings_events, events, __ATOMIC_RELEASE);
}

// Counts match exactly, so failures past a threshold do not fire again. With defaults, failure 5
// resets the count if a test ran within 60 s, and otherwise asks for a server test. Failure 10
// disables the pool unless a test is in flight. servers_lost fires only when no pool is left
// enabled. A threshold of 0 turns its check off.
void runtime_settings_pool_failures(runtime_settings *settings, conn_pool *pool, uint32_t failures)
{
    const runtime_settings_events *events = __atomic_load_n(&settings_events, __ATOMIC_ACQUIRE);
    uint32_t t = settings->benchmark_threshold;
    uint32_t d = settings->disable_threshold;
    if (t && failures == t) {
        if (conn_pool_tested_within(pool, KWVC_TEST_REQUEST_INTERVAL_MS)) {
            KWVC_WARN("benchmark_threshold reached in less then 60s, ignore for now!\n");
            conn_pool_reset_failures(pool);
            return;
        }
        if (events && events->server_test_due)
            events->server_test_due(settings, pool);
    }
    if (d && failures == d && !(runtime_settings_flags(settings) & RTS_F_TEST_IN_FLIGHT) &&
        runtime_settings_disable_pool(settings, pool) == 0 && events && events->servers_lost)
        events->servers_lost(settings);
}

// The caller holds the mutex. This does nothing once a primary pool exists, and a missing primary
// host gives KWVAPORA_EINVAL. A failed fallback pool is logged and skipped. The plain setting is
// applied to each new pool.
int runtime_settings_create_pools_nolock(runtime_settings *settings)
{
    if (settings->primary_pool)
        return 0;
    int rc = settings->primary.host ? conn_pool_new(&settings->primary_pool, settings, settings, &settings->primary,
                                                            {pool_failures_cb, settings}) : KWVAPORA_EINVAL;
    if (rc) {
        KWVC_ERR("create pool failed %d\n", rc);
        return rc;
    }
    settings->flags |= RTS_F_PRIMARY_ENABLED;
    if (settings->plain)
        conn_pool_set_nossl(settings->primary_pool, 1);
    if (settings->fallback.host) {
        rc = conn_pool_new(&settings->fallback_pool, settings, settings, &settings->fallback,
                           {pool_failures_cb, settings});
        if (rc) {
            KWVC_LOG(2, "create second pool failed %d (continue without)\n", rc);
        } else {
            conn_pool_set_flags(settings->fallback_pool, POOL_F_FALLBACK);
            if (settings->plain)
                conn_pool_set_nossl(settings->fallback_pool, 1);
            settings->flags |= RTS_F_FALLBACK_ENABLED;
        }
    }
    return 0;
}

int runtime_settings_create_pools(runtime_settings *settings)
{
    pthread_mutex_lock(&settings->mutex);
    int rc = runtime_settings_create_pools_nolock(settings);
    pthread_mutex_unlock(&settings->mutex);
    return rc;
}

// Bits 6-7 of flags hold the round-robin state, used only while both pools are enabled. 0 is off.
// 2 puts the fallback first and stores 1; any other non-zero value puts the primary first and
// stores 2, so successive calls alternate.
int runtime_settings_select_pools(runtime_settings *settings, conn_pool **first, conn_pool **second)
{
    pthread_mutex_lock(&settings->mutex);
    conn_pool *primary = (settings->flags & RTS_F_PRIMARY_ENABLED) ? settings->primary_pool : nullptr;
    conn_pool *fallback = (settings->flags & RTS_F_FALLBACK_ENABLED) ? settings->fallback_pool : nullptr;
    uint8_t round_robin = (settings->flags & RTS_F_ROUND_ROBIN_MASK) >> 6;
    if (primary && fallback && round_robin) {
        if (round_robin == 2) {
            *first = fallback;
            *second = primary;
        } else {
            *first = primary;
            *second = fallback;
        }
        uint8_t next = round_robin == 2 ? 1 : 2;
        settings->flags = (uint8_t)((settings->flags & ~RTS_F_ROUND_ROBIN_MASK) | (next << 6));
    } else {
        *first = primary;
        *second = fallback;
        // With the primary disabled, the fallback goes first. If both are disabled, the disabled
        // primary pool is still offered, so KWVAPORA_ENONET comes only when no pool was ever made.
        if (!primary) {
            *first = fallback ? fallback : settings->primary_pool;
            *second = nullptr;
        }
    }
    pthread_mutex_unlock(&settings->mutex);
    return *first ? 0 : KWVAPORA_ENONET;
}

// Returns how many pools stay enabled (0 to 2). A pool belonging to neither server changes nothing
// and is still counted.
int runtime_settings_disable_pool(runtime_settings *settings, conn_pool *pool)
{
    pthread_mutex_lock(&settings->mutex);
    if (pool == settings->primary_pool) {
        settings->flags &= ~RTS_F_PRIMARY_ENABLED;
        KWVC_WARN("Dropping primary server '%s'\n", settings->primary.host ? settings->primary.host : "");
    } else if (pool == settings->fallback_pool) {
        settings->flags &= ~RTS_F_FALLBACK_ENABLED;
        KWVC_WARN("Dropping fallback server '%s'\n", settings->fallback.host ? settings->fallback.host : "");
    }
    int enabled = !!(settings->flags & RTS_F_PRIMARY_ENABLED) + !!(settings->flags & RTS_F_FALLBACK_ENABLED);
    pthread_mutex_unlock(&settings->mutex);
    return enabled;
}

void runtime_settings_pool_closing(runtime_settings *settings)
{
    conn_pool_set_flags(settings->primary_pool, POOL_F_CLOSING);
    conn_pool_set_flags(settings->fallback_pool, POOL_F_CLOSING);
}

// `plain` is kept as well, so pools created later start without TLS too.
void runtime_settings_nossl(runtime_settings *settings, int on)
{
    settings->plain = on != 0;
    conn_pool_set_nossl(settings->primary_pool, on);
    conn_pool_set_nossl(settings->fallback_pool, on);
}

void runtime_settings_flush_pools(runtime_settings *settings, uint32_t flags)
{
    conn_pool_flush(settings->primary_pool, flags);
    conn_pool_flush(settings->fallback_pool, flags);
}

// Null settings or no enabled pool give KWVAPORA_ENOTCONN.
int runtime_settings_cloud_status(runtime_settings *settings)
{
    if (!settings)
        return KWVAPORA_ENOTCONN;
    pthread_mutex_lock(&settings->mutex);
    bool any = settings->flags & (RTS_F_PRIMARY_ENABLED | RTS_F_FALLBACK_ENABLED);
    pthread_mutex_unlock(&settings->mutex);
    return any ? 0 : KWVAPORA_ENOTCONN;
}

void runtime_settings_set_flags(runtime_settings *settings, uint8_t set, uint8_t clear)
{
    pthread_mutex_lock(&settings->mutex);
    // Set is applied before clear, so a bit named in both ends up cleared.
    settings->flags = (uint8_t)((settings->flags | set) & ~clear);
    pthread_mutex_unlock(&settings->mutex);
}

uint8_t runtime_settings_flags(runtime_settings *settings)
{
    pthread_mutex_lock(&settings->mutex);
    uint8_t flags = settings->flags;
    pthread_mutex_unlock(&settings->mutex);
    return flags;
}

// The caller holds the mutex. With no resolver, or a numeric host, it returns the static address.
// The first call only creates the record and returns KWVAPORA_ERESTART to ask for a lookup.
// Example: with last_success 1000 and ttl 60, time 1059 is fresh and 1060 gives KWVAPORA_ERESTART.
static int get_address_locked(runtime_settings *settings, server_info *server, sockaddr_in *out)
{
    if (!settings->resolver || (server->resolution && server->resolution->numeric)) {
        *out = server->address;
        return 0;
    }
    server_resolution *record = server->resolution;
    if (!record) {
        record = resolution_for(settings, server);
        if (!record)
            return KWVAPORA_ENOMEM;
        if (record->numeric) {
            *out = server->address;
            return 0;
        }
        return KWVAPORA_ERESTART;
    }
    int64_t elapsed = (int64_t)time(nullptr) - record->last_success;
    // A clock that stepped backwards counts as no time elapsed.
    if (elapsed < 0)
        elapsed = 0;
    if (!record->last_success || elapsed >= record->ttl)
        return KWVAPORA_ERESTART;
    if (!record->have_address)
        return KWVAPORA_ENONAME;
    *out = record->current;
    return 0;
}

int runtime_settings_get_address(runtime_settings *settings, server_info *server, sockaddr_in *out)
{
    pthread_mutex_lock(&settings->mutex);
    int rc = get_address_locked(settings, server, out);
    pthread_mutex_unlock(&settings->mutex);
    return rc;
}

// Any error code, or a static address of KWVC_ADDR_NONE, counts as unknown.
bool runtime_settings_known_address(runtime_settings *settings, server_info *server, in_addr *out)
{
    sockaddr_in found{};
    int rc = runtime_settings_get_address(settings, server, &found);
    if (rc != 0 || found.sin_addr.s_addr == KWVC_ADDR_NONE)
        return false;
    *out = found.sin_addr;
    return true;
}

// Returns the waiter as a handle for resolve_cancel, or null when there is no callback, no memory
// or the query cannot start. Only the caller that finds no query running starts one; the others
// join the list.
void *runtime_settings_resolve(runtime_settings *settings, server_info *server, event_base *base,
                               kwvc_address_cb callback, void *user_data)
{
    if (!callback)
        return nullptr;
    pthread_mutex_lock(&settings->mutex);
    server_resolution *record = resolution_for(settings, server);
    pthread_mutex_unlock(&settings->mutex);
    if (!record)
        return nullptr;
    auto *waiter = new (std::nothrow) resolution_waiter{};
    if (!waiter)
        return nullptr;
    waiter->callback = callback;
    waiter->user_data = user_data;
    waiter->settings = settings;
    waiter->base = base;
    kwvc_list_init(&waiter->link);
    kwvc_list_add_head(&record->waiters, &waiter->link);
    record->waiting++;
    pthread_mutex_lock(&settings->mutex);
    bool start = !record->query_running;
    record->query_running = true;
    pthread_mutex_unlock(&settings->mutex);
    if (start) {
        // If the query cannot start, the waiter just added is unlinked and freed, and
        // query_running is reset.
        if (dns_client_query_name(settings->resolver, server->host, store_ip_cb, record) != 0) {
            KWVC_ERR("dns_client_query_name failed, free cbi\n");
            pthread_mutex_lock(&settings->mutex);
            record->query_running = false;
            pthread_mutex_unlock(&settings->mutex);
            kwvc_list_del(&waiter->link);
            record->waiting--;
            delete waiter;
            return nullptr;
        }
    }
    return waiter;
}

// A waiter still linked has not been delivered, so it is unlinked and freed here. One already
// popped has its call posted; clearing the callback makes call_waiter free it silently.
void runtime_settings_resolve_cancel(runtime_settings *, server_info *server, void *handle)
{
    auto *waiter = static_cast<resolution_waiter *>(handle);
    if (!waiter)
        return;
    if (kwvc_list_linked(&waiter->link)) {
        kwvc_list_del(&waiter->link);
        if (server->resolution)
            server->resolution->waiting--;
        delete waiter;
        return;
    }
    waiter->callback = nullptr; // its call is already queued
}

// On success the settings are marked as owning the resolver; no resolver gives KWVAPORA_ENODSN.
int rt_resolver_init(runtime_settings *settings, event_base *base)
{
    settings->resolver = dns_client_init(base);
    if (!settings->resolver)
        return KWVAPORA_ENODSN;
    settings->flags |= RTS_F_OWNS_RESOLVER;
    KWVC_LOG(2, "resolver: %p\n", (void *)settings->resolver);
    return 0;
}

void runtime_settings_resolver_clear(runtime_settings *settings)
{
    KWVC_LOG(2, "cancel_all dns req, rt_setts: %p, rt_res: %p\n", (void *)settings, (void *)settings->resolver);
    // Nobody asks these settings any more: their lookups in flight are ended
    // here, on the resolver's own loop, instead of being answered to no one.
    dns_client_cancel_all(settings->resolver);
    // Ownership is given up only after the pending lookups are cancelled.
    runtime_settings_set_flags(settings, 0, RTS_F_OWNS_RESOLVER);
}

void runtime_settings_free_resolver(runtime_settings *settings)
{
    dns_client_free(settings->resolver);
    // Nulled so that free_runtime_settings later finds no resolver to free.
    settings->resolver = nullptr;
}

// Pending waiters are answered with null right here, on the calling thread, and freed. The record
// is then detached from its server.
void server_resolution_free(server_resolution *record)
{
    if (!record)
        return;
    while (kwvc_list *link = kwvc_list_pop_head(&record->waiters)) {
        auto *waiter = KWVC_CONTAINER_OF(link, resolution_waiter, link);
        if (waiter->callback)
            waiter->callback(waiter->user_data, nullptr);
        delete waiter;
    }
    if (record->server)
        record->server->resolution = nullptr;
    delete record;
}

// Flushes both pools with POOL_F_CLOSING and frees the resolver. The object itself lives until its
// last unref.
void runtime_settings_stop(runtime_settings *settings)
{
    if (!settings)
        return;
    runtime_settings_flush_pools(settings, POOL_F_CLOSING);
    runtime_settings_free_resolver(settings);
}
