/*
 * Runs the client's bootstrap on a thread of its own, started by start_bootstrap, with each pass
 * set up by event_context_init and torn down by free_run_context. A pass collects candidate
 * servers from a static list, from the server in use or from a bootstrap server's "/kwvc/config"
 * reply. It resolves them, may time them with "/_ServerStatus" tests, picks a best and a second,
 * and installs runtime settings built over them. Requests are not sent from the bootstrap thread:
 * send_and_wait queues candidates on global_state.bootstrap_pending, bootstrap_send_pending starts
 * them on the network thread, and replies count down under wait_mutex. After a pass the thread
 * either reruns for newly requested reasons or arms the timer and exits; state is split between
 * the bootstrap thread and the global mutex.
 */
#include "bootstrap.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <event2/event.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include "bootstrap_requests.h"
#include "conn_pool.h"
#include "dns_client.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "response.h"
#include "runtime_settings.h"
#include "settings.h"
#include "ssl/ssl_ctx.h"
#include "unix/kwvc_file.h"
#include "unix/kwvc_log.h"

namespace {

// Stack size given to each bootstrap thread created in start_bootstrap.
constexpr size_t BOOTSTRAP_STACK_SIZE = 2 * 1024 * 1024;
constexpr size_t PROXY_TEXT_MAX = 262; // 255 host + ":" + 5 port + terminator
constexpr uint16_t DEFAULT_PROXY_PORT = 3128;
// Lower bound for a chosen server's avg_time_ms when the benchmark is off; order_candidates uses
// the larger of this and last_config_ms.
constexpr uint32_t MIN_BENCHMARK_AVERAGE_MS = 200;

// Bits of run_flags. CLOUD_UP_CALLED is set by a successful run and cleared on failure or on an
// init or request-error run. NO_UUID makes the run ask "/services/genid". NO_BENCHMARK skips the
// status tests. APPLY_NULL_ON_FAILURE installs empty settings when the run fails.
enum : uint8_t {
    BS_F_CLOUD_UP_CALLED = 0x01,
    BS_F_NO_UUID = 0x02,
    BS_F_NO_BENCHMARK = 0x04,
    BS_F_APPLY_NULL_ON_FAILURE = 0x08,
};

struct bootstrap_server;
using reply_fn = void (*)(bootstrap_server *candidate, int rc, kwvapora_response *response, uint32_t elapsed_ms);

// One candidate server, and the request being sent to it.
struct bootstrap_server {
    kwvc_list link;      // the run's candidates
    kwvc_list send_link; // waiting for the network thread
    server_info server;
    // The live connection for the current request; it is null between requests.
    kwvc_conn *conn;
    request_stats stats;
    kwvc_request_desc request;
    // Result of the candidate's last request; order_candidates passes it on to
    // bootstrap_common_status when no server can be chosen.
    int status;
    // Called on the network thread, once per finished or failed request.
    reply_fn on_reply;
    char *uuid; // a genid reply's identifier
};

// ---- process-wide bootstrap state ------------------------------------------------

std::atomic<uint32_t> requests_by_reason[5];

// The rest belongs to the bootstrap thread, except where noted.
kwvc_list candidates;
uint32_t candidates_with_three; // network thread, during a benchmark
// Settings built from the globals at the start of each run; they carry the proxy, verify name,
// headers and flags into the settings that get installed.
runtime_settings *working;
// The reasons pending when the run began, or APPLICATION_INIT when there were none; this picks
// where candidates come from.
uint32_t final_reason = BOOTSTRAP_APPLICATION_INIT;
char *static_servers;
kwvc_config config;
bool config_ready;
// Elapsed time of the last "/kwvc/config" reply, reset to 0 at each run.
uint32_t last_config_ms;
uint8_t run_flags;
// Counts failed runs in a row; from the second failure on, a random extra delay is added.
int consecutive_failures;
event_base *run_base;
dns_client *run_dns;
// Result of the previous pass; an issuer-certificate failure makes the next run reload the system
// certificates.
int previous_result;

// Under the global mutex.
timeval last_success{};
// UINT64_MAX until two successes have happened, so start_bootstrap never postpones a request-error
// start before then.
uint64_t ms_between_successes = UINT64_MAX;
uint32_t benchmark_interval_ms = BOOTSTRAP_DEFAULT_INTERVAL_MS;
uint32_t error_interval_ms = BOOTSTRAP_DEFAULT_ERROR_INTERVAL_MS;
// OR of the reasons requested since the last run began; event_context_init takes them and clears
// them.
uint32_t pending_reasons;
bool no_connection_state; // the configuration switched X-Connection-State off
uint32_t random_state;
bool random_seeded;
uint32_t last_delay_ms;

// Hand-over of replies from the network thread.
std::mutex wait_mutex;
std::condition_variable wait_cond;
// Set when outstanding drops to zero; it is the predicate send_and_wait waits on.
bool done_word;
// Replies still due; bootstrap_send_pending sets it and finish_one counts it down.
uint32_t outstanding;

// Picks a name by fixed priority rather than by bit order; a mask holding only REQUEST_ERROR, or
// no bit at all, gives "RequestError".
const char *reason_name(uint32_t reason)
{
    if (reason & BOOTSTRAP_APPLICATION_INIT)
        return "ApplicationInit";
    if (reason & BOOTSTRAP_NETWORK_RENEWAL)
        return "NetworkRenewal";
    if (reason & BOOTSTRAP_TIMER_EXPIRED)
        return "TimerExpired";
    if (reason & BOOTSTRAP_SETTINGS_CHANGED)
        return "SettingsChanged";
    return "RequestError";
}

// Highest set bit among bits 0 to 4, used as an index into requests_by_reason; 0x6 gives 2, and a
// reason with none of those bits falls to 4.
int reason_index(uint32_t reason)
{
    for (int bit = 4; bit >= 0; --bit)
        if (reason & (1u << bit))
            return bit;
    return 4;
}

// Linear congruential step on random_state; callers hold the global mutex.
uint32_t next_random_nolock()
{
    random_state = random_state * 1103515245u + 12345u;
    return random_state;
}

// The jitter is the sum of two upper 16-bit halves, so it runs from 0 to 131070 ms, and bit 16 of
// x1 picks the sign. A subtraction clamps at zero: a delay of 60000 with a jitter of 70000 gives
// 0, which later arms no timer.
uint32_t with_jitter_nolock(uint32_t delay)
{
    uint32_t x1 = next_random_nolock(), x2 = next_random_nolock(), x3 = next_random_nolock();
    uint32_t jitter = (x2 >> 16) + (x3 >> 16);
    if (x1 & 0x10000)
        return delay > jitter ? delay - jitter : 0;
    return delay + jitter;
}

// Release ordering on the running flag, which bootstrap_join_nolock and start_bootstrap test.
void set_running_nolock(bool on)
{
    if (on)
        __atomic_or_fetch(&global_state.flags, GLOBAL_STATE_F_BOOTSTRAP_RUNNING, __ATOMIC_RELEASE);
    else
        __atomic_and_fetch(&global_state.flags, ~GLOBAL_STATE_F_BOOTSTRAP_RUNNING, __ATOMIC_RELEASE);
}

// Wakes every registered waiter's condition and also global_cond, the one bootstrap_join_nolock
// waits on.
void wake_waiters_nolock()
{
    for (kwvc_list *node = global_state.bootstrap_waiters.next; node != &global_state.bootstrap_waiters;
         node = node->next)
        pthread_cond_broadcast(KWVC_CONTAINER_OF(node, bootstrap_waiter, link)->cond);
    pthread_cond_broadcast(&global_cond);
}

bool shutting_down_nolock() { return global_state.flags & (GLOBAL_STATE_F_TEARDOWN | GLOBAL_STATE_F_STOP_LOOPS); }

// ---- the timer ------------------------------------------------------------------

void bootstrap_timer_cb(evutil_socket_t, short, void *)
{
    // Teardown is read under the lock, but the queueing below runs after unlocking.
    global_lock();
    bool stopping = global_state.flags & GLOBAL_STATE_F_TEARDOWN;
    global_unlock();
    // Timed runs start on the callback thread; without it they do not start.
    if (!stopping && kwvc_queue_bootstrap(BOOTSTRAP_TIMER_EXPIRED) != 0)
        KWVC_LOG(2, "no callback thread: the timed bootstrap does not run\n");
}

int update_bootstrap_timer(event *timer, uint32_t ms)
{
    if (!timer)
        return KWVAPORA_EINVAL;
    // Splits milliseconds into a timeval; 1500 ms gives {1, 500000}.
    timeval tv{(time_t)(ms / 1000), (suseconds_t)((ms % 1000) * 1000)};
    int rc = evtimer_add(timer, &tv) == 0 ? 0 : KWVAPORA_ECREATEEVENT;
    KWVC_LOG(2, "next bootstrap in %d seconds, rc = %d\n", (int)(ms / 1000), rc);
    return rc;
}

// ---- candidates -------------------------------------------------------------------

bootstrap_server *bootstrap_server_new(const char *host, uint16_t port)
{
    // Value-initialised, so conn and uuid start null and status starts at 0.
    auto *candidate = new (std::nothrow) bootstrap_server{};
    if (!candidate)
        return nullptr;
    kwvc_list_init(&candidate->link);
    kwvc_list_init(&candidate->send_link);
    candidate->server.host = strdup(host);
    if (!candidate->server.host) {
        delete candidate;
        return nullptr;
    }
    candidate->server.host_length = (uint32_t)strlen(host);
    candidate->server.port = port;
    candidate->server.address.sin_family = AF_INET;
    // Marks the address as unknown until it is resolved; a dotted IPv4 host is filled in at once
    // and later skips DNS.
    candidate->server.address.sin_addr.s_addr = KWVC_ADDR_NONE;
    in_addr literal;
    if (inet_pton(AF_INET, host, &literal) == 1)
        candidate->server.address.sin_addr = literal;
    request_stats_init(&candidate->stats);
    return candidate;
}

void bootstrap_server_free(bootstrap_server *candidate)
{
    if (!candidate)
        return;
    free(candidate->server.host);
    free(candidate->uuid);
    delete candidate;
}

void bootstrap_cleanup()
{
    // Frees every candidate of the run, unlinking each one first.
    while (kwvc_list *node = kwvc_list_pop_head(&candidates))
        bootstrap_server_free(KWVC_CONTAINER_OF(node, bootstrap_server, link));
}

size_t candidate_count()
{
    size_t count = 0;
    for (kwvc_list *node = candidates.next; node != &candidates; node = node->next)
        ++count;
    return count;
}

// Matches the callback that parse_kwvc_config calls once for each server in a config reply; the
// last argument is unused.
int add_candidate(const char *host, uint16_t port, void *)
{
    bootstrap_server *candidate = bootstrap_server_new(host, port);
    if (!candidate)
        return KWVAPORA_ENOMEM;
    kwvc_list_add_tail(&candidates, &candidate->link);
    return 0;
}

int bootstrap_add_static_server(const char *entry)
{
    char *host = nullptr;
    uint16_t port = 0;
    // get_host_and_port allocates host; the candidate keeps its own copy, so this one is freed
    // either way.
    int rc = get_host_and_port(entry, &host, &port);
    if (rc)
        return rc;
    rc = add_candidate(host, port, nullptr);
    free(host);
    return rc;
}

// ---- sending on the network thread ------------------------------------------------

void finish_one()
{
    std::lock_guard<std::mutex> lock(wait_mutex);
    // The outstanding > 0 test keeps a stray extra call from wrapping the counter; only the call
    // that reaches zero sets done_word.
    if (outstanding > 0 && --outstanding == 0) {
        done_word = true;
        wait_cond.notify_all();
    }
}

// Network thread. The connection is freed before on_reply runs, so a callback may prepare a new
// one. The response is freed right after on_reply returns, so a callback must not keep pointers
// into it.
void conn_done(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    auto *candidate = static_cast<bootstrap_server *>(conn->owner);
    uint32_t elapsed = (uint32_t)kwvc_conn_duration_ms(conn);
    candidate->conn = nullptr;
    kwvc_conn_free(conn);
    candidate->status = rc;
    candidate->on_reply(candidate, rc, response, elapsed);
    kwvapora_free_response(response);
}

// A connection for the candidate's request on the network thread's loop: TLS,
// under the run's working settings.
int prepare_conn(bootstrap_server *candidate)
{
    kwvc_conn *conn = nullptr;
    int rc = kwvc_conn_new(&conn);
    if (rc)
        return rc;
    kwvc_conn_init(conn, &candidate->server, working, CONN_F_TLS);
    kwvc_conn_set_base(conn, global_state.base);
    // The address is set directly only when it is known and there is no proxy; through a proxy the
    // connection does not use the server's own address.
    if (candidate->server.address.sin_addr.s_addr != KWVC_ADDR_NONE && !(conn->flags & CONN_F_PROXY))
        kwvc_conn_set_address(conn, candidate->server.address.sin_addr);
    conn->request = &candidate->request;
    conn->done = conn_done;
    conn->owner = candidate;
    candidate->conn = conn;
    return 0;
}

// Network thread: a connect that fails at once is answered at once.
void start_request(bootstrap_server *candidate)
{
    // A null conn means prepare_conn failed, and that is reported as ENOMEM.
    int rc = candidate->conn ? kwvc_conn_connect(candidate->conn) : KWVAPORA_ENOMEM;
    if (rc == 0)
        return;
    if (candidate->conn) {
        kwvc_conn_free(candidate->conn);
        candidate->conn = nullptr;
    }
    candidate->status = rc;
    // Answered synchronously with no response and zero time; the callback still calls finish_one,
    // so the waiter is not left hanging.
    candidate->on_reply(candidate, rc, nullptr, 0);
}

// Bootstrap thread: queues the candidates (each with its request set) for
// the network thread and waits until every reply has been handled.
void send_and_wait(bootstrap_server **list, size_t count)
{
    {
        // Reset before anything is queued, because bootstrap_send_pending sets outstanding from
        // what it finds.
        std::lock_guard<std::mutex> lock(wait_mutex);
        done_word = false;
        outstanding = 0;
    }
    size_t queued = 0;
    global_lock();
    for (size_t i = 0; i < count; ++i) {
        // A candidate whose connection cannot be made never gets on_reply; only its status records
        // the failure.
        if (prepare_conn(list[i]) != 0) {
            list[i]->status = KWVAPORA_ENOMEM;
            continue;
        }
        kwvc_list_add_tail(&global_state.bootstrap_pending, &list[i]->send_link);
        ++queued;
    }
    // Activates the network thread's bootstrap_request event, which it handles on its own loop.
    if (queued && global_state.bootstrap_request)
        event_active(global_state.bootstrap_request, EV_TIMEOUT, 0);
    global_unlock();
    // With nothing queued, no reply would ever set done_word, so waiting here would never end.
    if (!queued)
        return;
    std::unique_lock<std::mutex> lock(wait_mutex);
    // The predicate covers both a notify that comes before the wait and spurious wakeups.
    wait_cond.wait(lock, [] { return done_word; });
}

void set_request(bootstrap_server *candidate, const char *name, uint32_t timeout_ms, reply_fn on_reply)
{
    // The request has no body; the name is only borrowed through the cast.
    candidate->request = kwvc_request_desc{const_cast<char *>(name), nullptr, 0, timeout_ms, 0};
    candidate->on_reply = on_reply;
}

// ---- "/kwvc/config" -------------------------------------------------------------------

void config_reply(bootstrap_server *, int rc, kwvapora_response *response, uint32_t elapsed_ms)
{
    // Parsed only while the list is empty, so the first good reply fills it and later replies are
    // ignored.
    if (rc == 0 && response && kwvc_list_empty(&candidates))
        parse_kwvc_config(static_cast<const char *>(response->priv_body), response->priv_body_length, &config,
                          add_candidate, nullptr);
    // Recorded even on failure.
    last_config_ms = elapsed_ms;
    finish_one();
}

int bootstrap_config_request(bootstrap_server *candidate, uint32_t timeout_ms)
{
    set_request(candidate, BOOTSTRAP_CONFIG_NAME, timeout_ms, config_reply);
    send_and_wait(&candidate, 1);
    return candidate->status;
}

// The current server, unless the run must go to the bootstrap server.
int get_server_in_use()
{
    // Init, request-error and settings-change runs must go to the bootstrap server. Only timer and
    // network-renewal runs may ask the current primary, and only when its address is known.
    if (final_reason == BOOTSTRAP_APPLICATION_INIT || (final_reason & (BOOTSTRAP_REQUEST_ERROR | BOOTSTRAP_SETTINGS_CHANGED)))
        return KWVAPORA_EINVAL;
    bootstrap_server *candidate = nullptr;
    global_lock();
    runtime_settings *current = global_state.current;
    if (current && current->primary.host && current->primary.address.sin_addr.s_addr != KWVC_ADDR_NONE) {
        candidate = bootstrap_server_new(current->primary.host, current->primary.port);
        if (candidate)
            candidate->server.address = current->primary.address;
    }
    global_unlock();
    if (!candidate)
        return ENOENT;
    KWVC_LOG(2, "using '%s' for bootstrap\n", candidate->server.host);
    bootstrap_config_request(candidate, BOOTSTRAP_CONFIG_TIMEOUT_MS);
    bootstrap_server_free(candidate);
    // Success depends only on whether the config reply added servers, not on the request's status.
    return kwvc_list_empty(&candidates) ? ENOENT : 0;
}

bool uses_proxy() { return working && working->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE; }

int get_servers_list_from_bootstrap()
{
    global_lock();
    // The host is copied under the lock, because the global string can be replaced once the lock
    // is released.
    char *host = global_state.bootstrap_host ? strdup(global_state.bootstrap_host) : nullptr;
    uint16_t port = global_state.bootstrap_port;
    bool configured = global_state.bootstrap_host != nullptr;
    global_unlock();
    if (!configured) {
        KWVC_ERR("ERROR: no bootstrap server! \n");
        return KWVAPORA_EINVAL;
    }
    bootstrap_server *candidate = host ? bootstrap_server_new(host, port) : nullptr;
    free(host);
    if (!candidate)
        return KWVAPORA_ENOMEM;
    // DNS is skipped when the host is a literal address or when a proxy carries the connection.
    if (candidate->server.address.sin_addr.s_addr == KWVC_ADDR_NONE && !uses_proxy()) {
        if (!run_dns) {
            bootstrap_server_free(candidate);
            return KWVAPORA_ENODSN;
        }
        if (dns_client_resolve(run_dns, candidate->server.host, &candidate->server.address.sin_addr) != 0) {
            bootstrap_server_free(candidate);
            return KWVAPORA_ENONAME;
        }
    }
    int result = 0;
    uint64_t failed_ms = 0;
    // Each attempt that leaves the list empty adds its time to failed_ms;
    // bootstrap_config_attempts_over decides from the attempt number, the last status and that sum
    // whether to stop.
    for (int attempt = 1;; ++attempt) {
        timeval started;
        gettimeofday(&started, nullptr);
        result = bootstrap_config_request(candidate, BOOTSTRAP_SERVER_TIMEOUT_MS);
        if (!kwvc_list_empty(&candidates))
            break;
        failed_ms += kwvc_elapsed_ms(started);
        if (bootstrap_config_attempts_over(attempt, result, failed_ms))
            break;
    }
    bootstrap_server_free(candidate);
    if (!kwvc_list_empty(&candidates))
        return 0;
    // A request that succeeded but named no server still fails, with ENOENT.
    return result ? result : ENOENT;
}

// ---- "/_ServerStatus" --------------------------------------------------------------------

void status_reply(bootstrap_server *candidate, int rc, kwvapora_response *, uint32_t elapsed_ms)
{
    // Counted, then more tests for this candidate while it wants them; a
    // test that cannot start is counted at once and the next one tried.
    while (true) {
        // Network thread. Each pass counts one test, then may start the next test on this same
        // candidate; a test that cannot start is counted at once with zero time.
        bootstrap_status_count(&candidate->stats, rc, elapsed_ms);
        // The == test means a candidate adds to candidates_with_three once, on the success that
        // brings it to the per-server count.
        if (rc == 0 && candidate->stats.ok == BOOTSTRAP_TESTS_PER_SERVER)
            ++candidates_with_three;
        if (!bootstrap_wants_another_test(&candidate->stats, candidates_with_three))
            break;
        if (prepare_conn(candidate) != 0) {
            bootstrap_status_count(&candidate->stats, KWVAPORA_ENOMEM, 0);
            break;
        }
        rc = kwvc_conn_connect(candidate->conn);
        // The next test's reply comes back through conn_done into this function, so finish_one
        // must wait for the final reply.
        if (rc == 0)
            return; // its reply comes back here
        kwvc_conn_free(candidate->conn);
        candidate->conn = nullptr;
        candidate->status = rc;
        elapsed_ms = 0;
    }
    // Called once per candidate, at the end of its whole series of tests.
    finish_one();
}

void bootstrap_server_status_request()
{
    candidates_with_three = 0;
    size_t count = candidate_count();
    // A single candidate is not tested; one success is recorded for it so that ordering takes it
    // as best.
    if (count == 1) {
        bootstrap_server *only = KWVC_CONTAINER_OF(candidates.next, bootstrap_server, link);
        only->stats.ok = 1;
        return;
    }
    bootstrap_server **list = new (std::nothrow) bootstrap_server *[count];
    if (!list)
        return;
    size_t queued = 0;
    for (kwvc_list *node = candidates.next; node != &candidates; node = node->next) {
        auto *candidate = KWVC_CONTAINER_OF(node, bootstrap_server, link);
        // An unresolved candidate is tested only through a proxy.
        if (candidate->server.address.sin_addr.s_addr == KWVC_ADDR_NONE && !uses_proxy())
            continue;
        set_request(candidate, BOOTSTRAP_STATUS_NAME, BOOTSTRAP_CONFIG_TIMEOUT_MS, status_reply);
        list[queued++] = candidate;
    }
    // queued may be zero, and then send_and_wait returns at once.
    send_and_wait(list, queued);
    delete[] list;
}

// ---- "/services/genid" -------------------------------------------------------------------

void genid_reply(bootstrap_server *candidate, int rc, kwvapora_response *response, uint32_t)
{
    // A uuid is taken only from a successful reply with a body of the expected kind.
    if (rc == 0 && response && response->priv_content_kind == 2)
        candidate->uuid =
            bootstrap_genid_uuid(static_cast<const char *>(response->priv_body), response->priv_body_length);
    finish_one();
}

void bootstrap_genid_request(bootstrap_server *best)
{
    set_request(best, BOOTSTRAP_GENID_NAME, BOOTSTRAP_GENID_TIMEOUT_MS, genid_reply);
    send_and_wait(&best, 1);
    // Ownership moves out of the candidate, so freeing the candidate does not free the uuid that
    // is installed below.
    char *uuid = best->uuid;
    best->uuid = nullptr;
    if (!uuid)
        return;
    // The flag is cleared only when a uuid was obtained; otherwise the next run asks again.
    run_flags &= ~BS_F_NO_UUID;
    global_lock();
    char *path = nullptr;
    // ini_path is global, so the path is built under the lock.
    bool have_path = kwvc_id_file_path(global_state.ini_path, "uuid", &path) == 0;
    global_unlock();
    if (have_path) {
        // A failed write is only logged; the new uuid is still installed in memory.
        int rc = kwvc_file_write_atomic(path, uuid, strlen(uuid));
        if (rc)
            KWVC_WARN("cannot write '%s' ( %d )\n", path, rc);
        free(path);
    }
    global_lock();
    // The previous uuid is freed and replaced while the lock is held.
    free(global_state.uuid);
    global_state.uuid = uuid;
    global_unlock();
    runtime_settings_reconfiguration();
}

// ---- the proxy --------------------------------------------------------------------------

int resolve_proxy_name(kwvc_proxy *proxy)
{
    const char *text = proxy->host;
    size_t length = strlen(text);
    // A text of 262 characters or more is refused; 261 still fits the buffer with its terminator.
    if (length >= PROXY_TEXT_MAX) {
        KWVC_ERR("INALID proxy string size %u > 255(domain) + 1(:) + 5(port)\n", (unsigned)length);
        return KWVAPORA_EINVAL;
    }
    // A text that starts with a colon has no host name.
    if (text[0] == ':')
        return KWVAPORA_EINVAL;
    char host[PROXY_TEXT_MAX];
    memcpy(host, text, length + 1);
    uint16_t port = DEFAULT_PROXY_PORT;
    // Splits the text at the first colon; "proxy:" with an empty port keeps 3128.
    if (char *colon = strchr(host, ':')) {
        *colon = '\0';
        if (colon[1]) {
            char *end = nullptr;
            unsigned long value = strtoul(colon + 1, &end, 10);
            // Trailing characters or a value above 65535 are refused, so "proxy:80x" and
            // "proxy:70000" both fail.
            if (*end || value > 65535) {
                KWVC_ERR("error converting port %s\n", colon + 1);
                return KWVAPORA_EINVAL;
            }
            port = (uint16_t)value;
        }
    }
    in_addr address;
    int rc = 0;
    // A dotted IPv4 host is used as it stands; any other name needs the run's DNS client.
    if (inet_pton(AF_INET, host, &address) != 1) {
        address.s_addr = KWVC_ADDR_NONE;
        rc = run_dns ? dns_client_resolve(run_dns, host, &address) : KWVAPORA_ENODSN;
        if (rc) {
            KWVC_ERR("resolving proxy name failed %d ( %s )\n", rc, kwvc_strerror(rc));
            return rc;
        }
    }
    proxy->address.sin_family = AF_INET;
    proxy->address.sin_addr = address;
    proxy->address.sin_port = htons(port);
    KWVC_LOG(2, "name = %s, port %d, address: %08X, rc = %d\n", host, (int)port, ntohl(address.s_addr), rc);
    return 0;
}

// ---- configuration options ----------------------------------------------------------------

void apply_config_row(int row, int phase)
{
    // Phase 0 runs once the candidates are resolved, and phase 1 runs inside build_settings. The
    // domain name and the SSL-cache rows act only in phase 0. The other rows are applied in both
    // phases with the same values.
    const kwvc_config_option &option = config.rows[row];
    int64_t value = option.integer;
    switch (row) {
    case KWVC_CFG_BENCHMARK_INTERVAL:
        global_lock();
        // Stored under the global mutex, because schedule_next_nolock and start_bootstrap read it
        // there.
        benchmark_interval_ms = bootstrap_seconds_to_ms(value, BOOTSTRAP_DEFAULT_INTERVAL_MS);
        global_unlock();
        break;
    case KWVC_CFG_BENCHMARK_ERROR_INTERVAL:
        global_lock();
        error_interval_ms = bootstrap_seconds_to_ms(value, BOOTSTRAP_DEFAULT_ERROR_INTERVAL_MS);
        global_unlock();
        break;
    case KWVC_CFG_BENCHMARK_THRESHOLD:
        working->benchmark_threshold = (uint32_t)value;
        break;
    case KWVC_CFG_DISABLE_THRESHOLD:
        working->disable_threshold = (uint32_t)value;
        break;
    case KWVC_CFG_DOMAIN_NAME:
        if (phase == 0) {
            KWVC_LOG(2, "domainName: %s\n", option.text ? option.text : "");
            runtime_settings_set_verify_name(working, option.text);
        }
        break;
    case KWVC_CFG_X_CONNECTION_STATE:
        global_lock();
        // Kept across runs, so event_context_init puts the flag back on the next run's working
        // settings.
        no_connection_state = value == 0;
        global_unlock();
        runtime_settings_set_flags(working, value ? 0 : RTS_F_NO_CONNECTION_STATE, value ? RTS_F_NO_CONNECTION_STATE : 0);
        break;
    case KWVC_CFG_SSL_CACHE_ENABLED:
        if (phase == 0)
            ssl_cache_set_enabled((int)value);
        break;
    case KWVC_CFG_SSL_CACHE_MAX_SESSIONS:
        if (phase == 0)
            ssl_cache_set_max_sessions((uint32_t)value);
        break;
    case KWVC_CFG_SSL_CACHE_EXPIRE_TIME: {
        global_lock();
        uint32_t interval = benchmark_interval_ms;
        global_unlock();
        // Checked against the benchmark interval now in force.
        if (phase == 0 && bootstrap_session_expiry_applies(value, interval))
            ssl_cache_set_expire_time((uint32_t)(value * 1000));
        break;
    }
    case KWVC_CFG_PUSH_TIMEOUT:
        global_lock();
        global_state.push_poll_timeout_ms = bootstrap_seconds_to_ms(value, BOOTSTRAP_DEFAULT_PUSH_TIMEOUT_MS);
        global_unlock();
        break;
    case KWVC_CFG_ROUND_ROBIN:
        runtime_settings_set_flags(working, value ? (uint8_t)(1u << 6) : 0, RTS_F_ROUND_ROBIN_MASK);
        break;
    default:
        break; // "benchmark", "serverNameResolution": read where they count
    }
}

void apply_kwvc_config_option(int phase)
{
    for (int row = 0; row < KWVC_CONFIG_OPTION_COUNT; ++row) {
        if (!config.present[row])
            continue;
        if (phase == 0)
            KWVC_LOG(2, "%s: { %s: %d }\n", config.rows[row].group ? config.rows[row].group : "", config.rows[row].key,
                     (int)config.rows[row].integer);
        apply_config_row(row, phase);
    }
}

// Reads an option as a boolean and falls back to absent when the reply left it out;
// serverNameResolution missing counts as true.
bool config_says(int row, bool absent) { return config.present[row] ? config.rows[row].integer != 0 : absent; }

// ---- one run ----------------------------------------------------------------------------

void free_run_context()
{
    // Undoes what event_context_init and the run built. String texts are freed only for present
    // rows; presence itself is cleared at the start of run_once.
    bootstrap_cleanup();
    // The DNS client is freed before the event base it was created on.
    dns_client_free(run_dns);
    run_dns = nullptr;
    if (run_base)
        event_base_free(run_base);
    run_base = nullptr;
    free(static_servers);
    static_servers = nullptr;
    if (working)
        runtime_settings_unref(working);
    working = nullptr;
    for (int row = 0; row < KWVC_CONFIG_OPTION_COUNT; ++row)
        if (config.rows[row].type == KWVC_CONFIG_STRING && config.present[row]) {
            free(config.rows[row].text);
            config.rows[row].text = nullptr;
        }
}

int event_context_init()
{
    // Each run starts with an empty candidate list.
    kwvc_list_init(&candidates);
    // Initialised once; later runs only clear the presence flags.
    if (!config_ready) {
        kwvc_config_init(&config);
        config_ready = true;
    }
    run_base = kwvc_event_base_new();
    if (!run_base) {
        KWVC_ERR("kwvc_event_base_new failed\n");
        return KWVAPORA_ENOMEM;
    }
    run_dns = dns_client_init(run_base);
    if (!run_dns)
        KWVC_WARN("WARNING: dns_client_init failed\n");
    global_lock();
    // Seeded once per process from the time's microseconds plus the pid.
    if (!random_seeded) {
        timeval now;
        gettimeofday(&now, nullptr);
        random_state = (uint32_t)now.tv_usec + (uint32_t)getpid();
        random_seeded = true;
    }
    // The static list is copied only when auto configuration is off; strtok_r later cuts up the
    // copy.
    if (global_state.servers && !global_state.auto_config_server) {
        static_servers = strdup(global_state.servers);
        KWVC_LOG(2, "use static servers from this list: %s\n", global_state.servers);
    }
    bool missing_ids = !global_state.client_id || !global_state.uuid;
    global_unlock();
    // The id files are loaded outside the lock.
    if (missing_ids)
        kwvc_id_files_load();
    global_lock();
    if (!global_state.uuid)
        run_flags |= BS_F_NO_UUID;
    global_unlock();
    working = runtime_settings_create_from_globals();
    global_lock();
    run_flags &= ~(BS_F_NO_BENCHMARK | BS_F_APPLY_NULL_ON_FAILURE);
    // Taking and clearing the reasons here means any reason that arrives during the run makes the
    // thread run again.
    final_reason = pending_reasons ? pending_reasons : BOOTSTRAP_APPLICATION_INIT;
    // A settings change with force_apply makes a failed run install empty settings.
    if ((final_reason & BOOTSTRAP_SETTINGS_CHANGED) && global_state.force_apply)
        run_flags |= BS_F_APPLY_NULL_ON_FAILURE;
    pending_reasons = 0;
    bool header_off = no_connection_state;
    global_unlock();
    KWVC_LOG(2, "final reason %s ( %x )\n", reason_name(final_reason), final_reason);
    // Init and request-error runs call the cloud_up callbacks again even when an earlier run
    // already did.
    if (final_reason & (BOOTSTRAP_APPLICATION_INIT | BOOTSTRAP_REQUEST_ERROR))
        run_flags &= ~BS_F_CLOUD_UP_CALLED;
    if (!working)
        return KWVAPORA_ENOMEM;
    if (header_off)
        runtime_settings_set_flags(working, RTS_F_NO_CONNECTION_STATE, 0);
    // The proxy is resolved once per run when its address is not yet known; a failure ends the
    // run.
    if (working->proxy.host && working->proxy.address.sin_addr.s_addr == KWVC_ADDR_NONE) {
        int rc = resolve_proxy_name(&working->proxy);
        if (rc) {
            KWVC_ERR("resolve_proxy_name returned %d %s\n", rc, kwvc_strerror(rc));
            return rc;
        }
    }
    return 0;
}

int collect_candidates()
{
    if (static_servers) {
        // Entries are separated by tabs, spaces, commas or semicolons; an entry that fails to
        // parse is skipped without notice.
        for (char *save = nullptr, *entry = strtok_r(static_servers, "\t ,;", &save); entry;
             entry = strtok_r(nullptr, "\t ,;", &save))
            bootstrap_add_static_server(entry);
        return kwvc_list_empty(&candidates) ? ENOENT : 0;
    }
    // The error from the server in use counts only if that request filled the list; otherwise the
    // bootstrap server's result replaces it.
    int rc = get_server_in_use();
    if (kwvc_list_empty(&candidates)) {
        rc = get_servers_list_from_bootstrap();
        if (rc)
            KWVC_ERR("get_servers_list_from_bootstrap rc = %d ( %s) \n", rc, kwvc_strerror(rc));
    }
    return rc;
}

struct resolve_job {
    bootstrap_server *candidate;
};

void candidate_resolved(const dns_answer *answer, void *user_data)
{
    auto *candidate = static_cast<bootstrap_server *>(user_data);
    // Only the first address of a successful answer is used; a failure leaves the candidate
    // unresolved, and it is dropped later.
    if (answer->result == 0 && answer->count > 0)
        candidate->server.address.sin_addr = answer->addresses[0];
}

// Candidates named by host name are looked up with the run's own client;
// those that stay unresolved are dropped.
int resolve_candidates()
{
    bool pending = false;
    for (kwvc_list *node = candidates.next; node != &candidates; node = node->next) {
        auto *candidate = KWVC_CONTAINER_OF(node, bootstrap_server, link);
        if (candidate->server.address.sin_addr.s_addr != KWVC_ADDR_NONE)
            continue;
        // An unresolved candidate with no DNS client ends the whole step with ENODSN.
        if (!run_dns)
            return KWVAPORA_ENODSN;
        if (dns_client_query_name(run_dns, candidate->server.host, candidate_resolved, candidate) == 0)
            pending = true;
    }
    // Waits until every query sent above has been answered.
    if (pending)
        dns_client_wait(run_dns);
    for (kwvc_list *node = candidates.next; node != &candidates;) {
        auto *candidate = KWVC_CONTAINER_OF(node, bootstrap_server, link);
        // The next node is read before the current candidate may be freed.
        node = node->next;
        if (candidate->server.address.sin_addr.s_addr == KWVC_ADDR_NONE) {
            kwvc_list_del(&candidate->link);
            bootstrap_server_free(candidate);
        }
    }
    return kwvc_list_empty(&candidates) ? KWVAPORA_ENONAME : 0;
}

// Best and second best; with the benchmark on, the list is reordered to
// best, second, then the others. Returns them through the out parameters.
int order_candidates(bootstrap_server **best, bootstrap_server **second)
{
    size_t count = candidate_count();
    // Arrays of at least one element, so a count of zero still allocates.
    auto *list = new (std::nothrow) bootstrap_server *[count ? count : 1];
    auto *entries = new (std::nothrow) bootstrap_benchmark_entry[count ? count : 1];
    auto *statuses = new (std::nothrow) int[count ? count : 1];
    if (!list || !entries || !statuses) {
        delete[] list;
        delete[] entries;
        delete[] statuses;
        return KWVAPORA_ENOMEM;
    }
    size_t i = 0;
    for (kwvc_list *node = candidates.next; node != &candidates; node = node->next, ++i) {
        list[i] = KWVC_CONTAINER_OF(node, bootstrap_server, link);
        entries[i] = {list[i]->stats.ok, list[i]->stats.total_time_ms};
        statuses[i] = list[i]->status;
    }
    bool benchmark_off = run_flags & BS_F_NO_BENCHMARK;
    // order.best and order.second index into list, with negative values meaning none.
    bootstrap_benchmark_order order = order_benchmark(entries, count, benchmark_off);
    int rc = 0;
    *best = order.best >= 0 ? list[order.best] : nullptr;
    *second = order.second >= 0 ? list[order.second] : nullptr;
    if (!*best) {
        // With no usable server, a single status is reduced from all the candidates' statuses.
        rc = bootstrap_common_status(statuses, count);
        KWVC_ERR("order_benchmark rc = %d ( %s) \n", rc, kwvc_strerror(rc));
    } else {
        // With last_config_ms at 150 the floor is 200; at 350 it is 350.
        uint32_t floor_ms = last_config_ms > MIN_BENCHMARK_AVERAGE_MS ? last_config_ms : MIN_BENCHMARK_AVERAGE_MS;
        for (bootstrap_server *chosen : {*best, *second}) {
            if (!chosen)
                continue;
            // With the benchmark on, the average is total time over successes, so 3 successes in
            // 600 ms give 200; a candidate with no success gets 0.
            chosen->server.avg_time_ms = benchmark_off ? floor_ms
                                         : chosen->stats.ok ? (uint32_t)(chosen->stats.total_time_ms / chosen->stats.ok)
                                                            : 0;
        }
        if (!benchmark_off) {
            // Second goes to the head first and best after it, leaving the list as best, second,
            // then the rest.
            if (*second) {
                kwvc_list_del(&(*second)->link);
                kwvc_list_add_head(&candidates, &(*second)->link);
            }
            kwvc_list_del(&(*best)->link);
            kwvc_list_add_head(&candidates, &(*best)->link);
        }
        KWVC_LOG(2, "  best %s %d %ld\n", (*best)->server.host, (int)(*best)->stats.ok,
                 (long)(*best)->stats.total_time_ms);
        if (*second)
            KWVC_LOG(2, "second %s %d %ld\n", (*second)->server.host, (int)(*second)->stats.ok,
                     (long)(*second)->stats.total_time_ms);
    }
    delete[] list;
    delete[] entries;
    delete[] statuses;
    return rc;
}

// The new runtime settings over the best two; null when they cannot be made
// (the installed ones then stay).
runtime_settings *build_settings(bootstrap_server *best, bootstrap_server *second)
{
    runtime_settings *settings = runtime_settings_create();
    if (!settings)
        return nullptr;
    bool proxy = uses_proxy();
    int rc = 0;
    // A resolver is set up only without a proxy and unless serverNameResolution is off.
    if (!proxy && config_says(KWVC_CFG_SERVER_NAME_RESOLUTION, true))
        rc = rt_resolver_init(settings, global_state.base);
    if (rc == 0)
        rc = runtime_settings_set_primary(settings, &best->server);
    if (rc == 0 && working->verify_name)
        rc = runtime_settings_set_verify_name(settings, working->verify_name);
    if (rc == 0 && second)
        rc = runtime_settings_set_fallback(settings, &second->server);
    if (rc == 0 && proxy)
        rc = runtime_settings_set_proxy(settings, &working->proxy);
    if (rc == 0 && working->headers)
        rc = runtime_settings_set_headers(settings, working->headers, working->headers_length);
    if (rc) {
        runtime_settings_unref(settings);
        return nullptr;
    }
    // Phase 1 applies the options to working again before its thresholds and flags are copied into
    // the new settings.
    apply_kwvc_config_option(1);
    settings->benchmark_threshold = working->benchmark_threshold;
    settings->disable_threshold = working->disable_threshold;
    // Only the connection-state and round-robin flags are carried over.
    uint8_t carried = runtime_settings_flags(working) & (RTS_F_NO_CONNECTION_STATE | RTS_F_ROUND_ROBIN_MASK);
    runtime_settings_set_flags(settings, carried, 0);
    return settings;
}

int run_once()
{
    // The presence flags are cleared so that only this run's config reply counts.
    kwvc_config_clear_present(&config);
    last_config_ms = 0;
    // Reloads the system certificates after an issuer-certificate failure on the previous pass.
    if (previous_result == KWVAPORA_EX509_V_UNABLE_TO_GET_ISSUER_CERT_LOCALLY) {
        KWVC_LOG(2, "prev error : %s, try reloading system certs\n", kwvc_strerror(previous_result));
        ssl_reload_certs();
    }
    int rc = collect_candidates();
    if (kwvc_list_empty(&candidates))
        return rc ? rc : ENOENT;
    // Without a proxy, resolution decides the result even when collecting returned an error; with
    // a proxy, a collecting error still ends the run.
    if (!uses_proxy()) {
        int resolved = resolve_candidates();
        if (resolved)
            return resolved;
    } else if (rc) {
        return rc;
    }
    apply_kwvc_config_option(0);
    // Only an explicit zero turns the benchmark off; an absent option leaves it on.
    if (config.present[KWVC_CFG_BENCHMARK] && !config.rows[KWVC_CFG_BENCHMARK].integer)
        run_flags |= BS_F_NO_BENCHMARK;
    if (!(run_flags & BS_F_NO_BENCHMARK))
        bootstrap_server_status_request();
    bootstrap_server *best = nullptr, *second = nullptr;
    rc = order_candidates(&best, &second);
    if (rc)
        return rc;
    // If the settings cannot be built the installed ones stay, and the run still returns 0.
    if (runtime_settings *settings = build_settings(best, second))
        set_runtime_configuration(settings);
    global_lock();
    uint32_t reason = final_reason;
    global_unlock();
    // cloud_up runs on the first success after an init, a request error or a failure, and on every
    // run whose reason was exactly a request error.
    if (!(run_flags & BS_F_CLOUD_UP_CALLED) || reason == BOOTSTRAP_REQUEST_ERROR)
        call_callback_list(&global_state.cloud_up);
    // The identifier is requested from the best server only when none is known.
    if (run_flags & BS_F_NO_UUID)
        bootstrap_genid_request(best);
    return 0;
}

// Arms the timer for the next run and ends this one (global mutex held).
void schedule_next_nolock(int result)
{
    timeval now;
    gettimeofday(&now, nullptr);
    uint32_t delay;
    if (result == 0) {
        // The gap is measured only when there was an earlier success.
        if (last_success.tv_sec || last_success.tv_usec)
            ms_between_successes = kwvc_elapsed_ms(last_success);
        last_success = now;
        run_flags |= BS_F_CLOUD_UP_CALLED;
        consecutive_failures = 0;
        delay = with_jitter_nolock(benchmark_interval_ms);
    } else {
        run_flags &= ~BS_F_CLOUD_UP_CALLED;
        // Client-id errors are retried at the normal interval; they do not count as failures and
        // queue no request-error reason.
        if (result == KWVAPORA_ECLIENTID || result == KWVAPORA_EDISCLIENTID || result == KWVAPORA_EMISCLIENTID) {
            consecutive_failures = 0;
            delay = with_jitter_nolock(benchmark_interval_ms);
        } else {
            // The queued reason makes the timed run go to the bootstrap server. From the second
            // failure in a row, up to 65535 ms are added on top of the error interval.
            pending_reasons = BOOTSTRAP_REQUEST_ERROR;
            ++consecutive_failures;
            delay = error_interval_ms;
            if (consecutive_failures >= 2)
                delay += next_random_nolock() >> 16;
        }
    }
    set_running_nolock(false);
    wake_waiters_nolock();
    last_delay_ms = delay;
    // A delay of zero arms no timer.
    if (delay)
        update_bootstrap_timer(global_state.bootstrap_timer, delay);
}

void *bootstrap(void *)
{
    char marker[64];
    kwvc_revision_marker(marker, sizeof marker);
    __asm__ volatile("" : : "r"(marker) : "memory");
    // Names the thread for debuggers and process listings.
    pthread_setname_np(pthread_self(), "kwvc-bootstrap");
    {
        time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        KWVC_LOG(2, "bootstrap thread started %02d-%02d-%04d %02d:%02d:%02d\n", local.tm_mday, local.tm_mon + 1,
                 local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    }
    while (true) {
        // Each pass is one full run with its own context.
        int result = event_context_init();
        bool started = result == 0;
        if (started)
            result = run_once();
        else
            KWVC_ERR("event_context_init failed %d\n", result);
        // The context is freed before the status is published and waiters are woken.
        free_run_context();
        // A failed run with force-apply installs empty settings and reports the cloud as down.
        if (result && (run_flags & BS_F_APPLY_NULL_ON_FAILURE)) {
            KWVC_ERR("APPLYING NULL RUNTIME SETTINGS !!!\n");
            if (runtime_settings *empty = runtime_settings_create())
                set_runtime_configuration(empty);
            global_state_cloud_event(false);
        }
        previous_result = result;
        global_lock();
        global_state.benchmark_status = (uint32_t)result;
        KWVC_LOG(2, "global_state.benchmark_status = %d\n", result);
        wake_waiters_nolock();
        // On teardown or stop the thread exits without arming the timer.
        if (shutting_down_nolock()) {
            set_running_nolock(false);
            wake_waiters_nolock();
            global_unlock();
            return nullptr;
        }
        // Reasons queued during a successful context setup start another pass at once; the running
        // flag stays set throughout.
        if (started && pending_reasons) {
            global_unlock();
            KWVC_LOG(2, "RUN AGAIN !!!  ( restart bootstrap process )\n");
            if (result && (run_flags & BS_F_APPLY_NULL_ON_FAILURE))
                run_flags &= ~BS_F_CLOUD_UP_CALLED;
            continue;
        }
        // Clears the running flag and arms the next timed run.
        schedule_next_nolock(result);
        global_unlock();
        return nullptr;
    }
}

bool configured_nolock()
{
    // A bootstrap host, or a static list while auto configuration is off, is enough to run.
    return global_state.bootstrap_host || (global_state.servers && !global_state.auto_config_server);
}

} // namespace

// Returns EINPROGRESS once a thread is started. It returns EALREADY while one runs, with the
// reason merged in, and EAGAIN when the start is postponed.
int start_bootstrap(uint32_t reason)
{
    global_lock();
    if (global_state.suspend_all) {
        global_unlock();
        KWVC_LOG(2, "suspended\n");
        return KWVAPORA_ESUSPENDED;
    }
    // With no references or during teardown, nothing starts and 0 is returned.
    if (global_state.ref_count == 0 || (global_state.flags & GLOBAL_STATE_F_TEARDOWN)) {
        global_unlock();
        return 0;
    }
    requests_by_reason[reason_index(reason)].fetch_add(1);
    // Postponed only when the last two successes were closer together than the error interval and
    // the last one lies within it. With an interval of 30000, successes 20000 apart and the last
    // 5000 ago, the timer is set to 30000.
    if (reason == BOOTSTRAP_REQUEST_ERROR && ms_between_successes < error_interval_ms &&
        (last_success.tv_sec || last_success.tv_usec) && kwvc_elapsed_ms(last_success) < error_interval_ms) {
        KWVC_LOG(2, "a new bootstrap was postponed %d\n", (int)error_interval_ms);
        pending_reasons |= BOOTSTRAP_REQUEST_ERROR;
        update_bootstrap_timer(global_state.bootstrap_timer, error_interval_ms);
        global_unlock();
        return KWVAPORA_EAGAIN;
    }
    // Merged even while a run is active; the running thread sees it and runs again.
    pending_reasons |= reason;
    if (global_state.flags & GLOBAL_STATE_F_BOOTSTRAP_RUNNING) {
        global_unlock();
        return KWVAPORA_EALREADY;
    }
    if (!configured_nolock()) {
        global_unlock();
        KWVC_LOG(2, "skip bootstrap / null settings\n");
        return KWVAPORA_EINVAL;
    }
    // Set before unlocking, so concurrent callers get EALREADY instead of starting a second
    // thread.
    set_running_nolock(true);
    bool join = global_state.flags & GLOBAL_STATE_F_BOOTSTRAP_JOIN;
    pthread_t previous = global_state.bootstrap_thread;
    global_state.flags &= ~GLOBAL_STATE_F_BOOTSTRAP_JOIN;
    global_unlock();

    // Reaps the previous, already finished thread outside the lock.
    if (join)
        pthread_join(previous, nullptr);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, BOOTSTRAP_STACK_SIZE);
    pthread_t thread;
    int created = pthread_create(&thread, &attributes, bootstrap, nullptr);
    pthread_attr_destroy(&attributes);
    global_lock();
    // On failure, running is cleared and waiters are woken so that none of them waits forever.
    if (created != 0) {
        set_running_nolock(false);
        wake_waiters_nolock();
        global_unlock();
        return KWVAPORA_ETHREAD;
    }
    global_state.bootstrap_thread = thread;
    // Marks a thread that still needs pthread_join.
    global_state.flags |= GLOBAL_STATE_F_BOOTSTRAP_JOIN;
    global_unlock();
    return KWVAPORA_EINPROGRESS;
}

// The caller holds the global mutex, which the wait and the join release; the join itself runs
// unlocked.
void bootstrap_join_nolock()
{
    while (global_state.flags & GLOBAL_STATE_F_BOOTSTRAP_RUNNING)
        pthread_cond_wait(&global_cond, &global_mutex);
    if (global_state.flags & GLOBAL_STATE_F_BOOTSTRAP_JOIN) {
        global_state.flags &= ~GLOBAL_STATE_F_BOOTSTRAP_JOIN;
        pthread_t thread = global_state.bootstrap_thread;
        global_unlock();
        pthread_join(thread, nullptr);
        global_lock();
    }
}

void bootstrap_send_pending()
{
    global_lock();
    kwvc_list queued;
    kwvc_list_init(&queued);
    // The queue is taken whole under the lock, so candidates added later wait for the next
    // activation.
    kwvc_list_splice_tail(&queued, &global_state.bootstrap_pending);
    global_unlock();
    uint32_t count = 0;
    for (kwvc_list *node = queued.next; node != &queued; node = node->next)
        ++count;
    {
        std::lock_guard<std::mutex> lock(wait_mutex);
        // outstanding is set before any request starts, because start_request can answer at once
        // and call finish_one.
        outstanding = count;
    }
    while (kwvc_list *node = kwvc_list_pop_head(&queued)) {
        // Leaves send_link self-linked once it is off the queue.
        kwvc_list_init(node);
        start_request(KWVC_CONTAINER_OF(node, bootstrap_server, send_link));
    }
}

// Called with the global mutex held (first initialisation) or alone (the
// child after a fork).
int bootstrap_timer_init()
{
    // Created only once, and only after the global base exists.
    if (!global_state.bootstrap_timer && global_state.base)
        global_state.bootstrap_timer = evtimer_new(global_state.base, bootstrap_timer_cb, nullptr);
    return global_state.bootstrap_timer ? 0 : KWVAPORA_ENOMEM;
}

void bootstrap_timer_free()
{
    if (global_state.bootstrap_timer)
        event_free(global_state.bootstrap_timer);
    global_state.bootstrap_timer = nullptr;
}

bool bootstrap_running_nolock() { return (global_state.flags & GLOBAL_STATE_F_BOOTSTRAP_RUNNING) != 0; }

uint32_t bootstrap_request_count(uint32_t reason) { return requests_by_reason[reason_index(reason)].load(); }

uint32_t bootstrap_last_delay_ms()
{
    global_lock();
    uint32_t delay = last_delay_ms;
    global_unlock();
    return delay;
}

void bootstrap_set_intervals(uint32_t interval_ms, uint32_t error_ms)
{
    global_lock();
    benchmark_interval_ms = interval_ms;
    error_interval_ms = error_ms;
    global_unlock();
}

void bootstrap_attach()
{
    // Static, so the hooks outlive this call.
    static const global_state_bootstrap_hooks hooks{start_bootstrap, bootstrap_timer_init, bootstrap_timer_free,
                                                    bootstrap_join_nolock, bootstrap_send_pending};
    global_state_set_bootstrap_hooks(&hooks);
}
