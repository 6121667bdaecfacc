/*
 * Resolves IPv4 host names over UDP on a libevent loop, one connected non-blocking socket per
 * transmission with a fresh random id and, when enabled, randomised letter case, so that only a
 * reply echoing that id and question is accepted. Every request sits on exactly one of the
 * resolver's three lists: waiting while max_inflight are in flight, in_flight while it is being
 * sent, and finished while its report waits for the loop. Each server has a failed flag and a
 * time-out counter, and the resolver keeps a count of servers still up; pick_server goes round
 * robin over that state. Results reach the caller either at the end of a loop callback or through
 * the request's timer made active, never inside dns_resolver_resolve_ipv4. Callers create the
 * resolver, add name servers and set options before issuing lookups; dns_resolver_free drops
 * pending lookups without reports.
 */
#include "dns_resolver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <event2/event.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

#include "dns_message.h"
#include "kwvapora.h"
#include "kwvc_list.h"

namespace {

// evdns's defaults; the library's DNS client sets its own.
constexpr double DEFAULT_TIMEOUT_SECONDS = 5.0;
// Consecutive time-outs of one server, counted across all requests, before timer_cb marks it
// failed.
constexpr int DEFAULT_MAX_TIMEOUTS = 3;
// Transmissions per request, including sends that fail to connect.
constexpr int DEFAULT_ATTEMPTS = 3;
constexpr int DEFAULT_MAX_INFLIGHT = 64;
constexpr int OPTION_INT_MAX = 255;
// A refused or unimplemented query is sent to another server once.
constexpr int MAX_REISSUES = 1;
// Larger than any 512-byte UDP answer; recv discards whatever of a longer datagram does not fit.
constexpr size_t RECEIVE_BUFFER = 1500;

// One sink for all resolvers in the process, set by dns_resolver_set_log_fn; while null every
// message is dropped before it is formatted.
void (*log_fn)(int is_warning, const char *message) = nullptr;

void resolver_log(bool warning, const char *format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf cuts messages longer than 255 characters.
void resolver_log(bool warning, const char *format, ...)
{
    if (!log_fn)
        return;
    char message[256];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    log_fn(warning ? 1 : 0, message);
}

// getrandom may return fewer bytes than asked, so the loop continues until the buffer is full;
// EINTR is retried.
void fill_random(void *buffer, size_t length)
{
    auto *out = static_cast<uint8_t *>(buffer);
    while (length > 0) {
        ssize_t got = getrandom(out, length, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            abort(); // the kernel's generator cannot fail once seeded; a guessable id would be worse than stopping
        out += got;
        length -= (size_t)got;
    }
}

// Query ids and letter cases come from the kernel's generator, fetched a
// few kilobytes at a time: one system call per query costs more than the
// rest of the query. The pool belongs to the thread that uses it.
constexpr size_t RANDOM_POOL_SIZE = 4096;
thread_local uint8_t random_pool[RANDOM_POOL_SIZE];
thread_local size_t random_left = 0;

// A forked child must not send the ids its parent is about to send.
void forget_random_pool() { random_left = 0; }

// Bytes are taken from offset POOL_SIZE - left: with left = 4096 a 2-byte id is read at offset 0,
// leaving 4094, and the next read starts at offset 2. The fork handler is registered once per
// process and, in the child, clears the pool of the thread that forked.
void random_bytes(void *buffer, size_t length)
{
    static std::once_flag fork_handler;
    std::call_once(fork_handler, [] { pthread_atfork(nullptr, nullptr, forget_random_pool); });
    constexpr size_t POOL_SIZE = RANDOM_POOL_SIZE;
    uint8_t *pool = random_pool;
    size_t &left = random_left;
    auto *out = static_cast<uint8_t *>(buffer);
    while (length > 0) {
        if (left == 0) {
            fill_random(pool, POOL_SIZE);
            left = POOL_SIZE;
        }
        size_t take = length < left ? length : left;
        memcpy(out, pool + POOL_SIZE - left, take);
        memset(pool + POOL_SIZE - left, 0, take); // a byte is used once
        left -= take;
        out += take;
        length -= take;
    }
}

// timeouts counts consecutive time-outs and is reset by any usable reply; text is the printable
// address used in log lines.
struct nameserver {
    sockaddr_storage address;
    socklen_t length;
    bool failed;
    int timeouts;
    char text[INET6_ADDRSTRLEN + 8];
};

// One trailing colon on either side is ignored, so "timeout:" matches "timeout" and "Accept
// Truncate" matches "Accept Truncate:". Case must match.
bool same_option(const char *given, const char *name)
{
    size_t given_length = strlen(given), name_length = strlen(name);
    if (given_length && given[given_length - 1] == ':')
        --given_length;
    if (name_length && name[name_length - 1] == ':')
        --name_length;
    return given_length == name_length && strncmp(given, name, name_length) == 0;
}

// The library's own options: a decimal integer; trailing characters give -1
// and a missing value 0.
int32_t own_option_value(const char *value)
{
    if (!value || !*value)
        return 0;
    char *end = nullptr;
    long parsed = strtol(value, &end, 10);
    return *end ? -1 : (int32_t)parsed;
}

// Fails on an empty value, trailing characters or a value below minimum, leaving *out untouched;
// values above 255 are clamped, so "300" stores 255 and succeeds.
bool int_option(const char *value, int minimum, int *out)
{
    if (!value || !*value)
        return false;
    char *end = nullptr;
    long parsed = strtol(value, &end, 10);
    if (*end || parsed < minimum)
        return false;
    *out = parsed > OPTION_INT_MAX ? OPTION_INT_MAX : (int)parsed;
    return true;
}

} // namespace

// Allocated together with its two libevent events by new_request; transmissions counts every send
// attempt and reissues the extra sends after a refusal.
struct dns_request {
    kwvc_list link; // in_flight, waiting or finished
    dns_resolver *resolver;
    uint8_t name[DNS_NAME_WIRE_MAX]; // as asked
    size_t name_length;
    uint8_t sent_name[DNS_NAME_WIRE_MAX]; // as sent this time (letter case randomised)
    uint16_t id;
    int fd;
    bool reading; // read_event is added for fd
    event *read_event; // both events live in the same allocation as the request
    event *timer; // the time-out while in flight; the deferred report once finished
    int server;
    int transmissions;
    int reissues;
    int result;
    bool finished; // waiting on the loop for its report
    dns_reply reply;
    dns_resolver_cb callback;
    void *arg;
};

// good_servers equals the number of servers whose failed flag is clear; server_failed, server_up
// and dns_resolver_cancel_all keep that true. in_flight_count is the length of the in_flight list.
struct dns_resolver {
    event_base *base;
    std::vector<nameserver> servers;
    size_t next_server = 0;
    int good_servers = 0;
    double timeout_seconds = DEFAULT_TIMEOUT_SECONDS;
    // libevent keeps timers of one common duration in a queue instead of its
    // heap: every transmission has the same time-out.
    const timeval *common_timeout = nullptr;
    int max_timeouts = DEFAULT_MAX_TIMEOUTS;
    int attempts = DEFAULT_ATTEMPTS;
    int max_inflight = DEFAULT_MAX_INFLIGHT;
    bool randomize_case = false;
    int32_t disable_probe = 0;
    int32_t simulate_timeouts = 0;
    int32_t accept_truncate = 0;
    bool suspended = false;
    kwvc_list in_flight;
    kwvc_list waiting;
    kwvc_list finished;
    int in_flight_count = 0;
};

namespace {

void transmit(dns_request *request);
void start_waiting(dns_resolver *resolver);

// Idempotent, so good_servers drops only once per server going down, however many requests blame
// it.
void server_failed(dns_resolver *resolver, int index, const char *reason)
{
    nameserver &server = resolver->servers[(size_t)index];
    if (server.failed)
        return;
    server.failed = true;
    resolver_log(true, "Nameserver %s has failed: %s", server.text, reason);
    if (--resolver->good_servers == 0)
        resolver_log(true, "All nameservers have failed");
}

// Every usable reply clears the time-out streak; only a server coming back from failed raises
// good_servers.
void server_up(dns_resolver *resolver, int index)
{
    nameserver &server = resolver->servers[(size_t)index];
    server.timeouts = 0;
    if (!server.failed)
        return;
    server.failed = false;
    resolver->good_servers++;
    resolver_log(true, "Nameserver %s is back up", server.text);
}

// Round robin over the servers that are up; over all of them when none is.
int pick_server(dns_resolver *resolver)
{
    size_t count = resolver->servers.size();
    for (size_t tried = 0; tried < count; ++tried) {
        size_t index = (resolver->next_server + tried) % count;
        // Example: three servers, next_server 2, server 2 failed, server 0 up: index 2 is skipped,
        // 0 is returned and next_server becomes 1. next_server may reach count; the modulo wraps
        // it.
        if (!resolver->servers[index].failed || resolver->good_servers == 0) {
            resolver->next_server = index + 1;
            return (int)index;
        }
    }
    // Reached only with no servers, which dns_resolver_resolve_ipv4 rules out.
    return 0;
}

// Can be called repeatedly; deleting the timer also drops a report that finish made active, which
// cancelling relies on.
void close_transport(dns_request *request)
{
    if (request->reading) {
        event_del(request->read_event);
        request->reading = false;
    }
    if (request->fd >= 0) {
        close(request->fd);
        request->fd = -1;
    }
    evtimer_del(request->timer);
}

// libevent gives the size of its event struct only at run time, so the two events follow the
// request in one block.
size_t request_allocation() { return sizeof(dns_request) + 2 * event_get_struct_event_size(); }

dns_request *new_request()
{
    void *memory = calloc(1, request_allocation());
    if (!memory)
        return nullptr;
    // calloc zeroes the block and the placement new value-initialises the request, so fd starts at
    // 0 and is set to -1 by the caller.
    auto *request = new (memory) dns_request{};
    auto *events = reinterpret_cast<unsigned char *>(request + 1);
    request->read_event = reinterpret_cast<event *>(events);
    request->timer = reinterpret_cast<event *>(events + event_get_struct_event_size());
    return request;
}

void free_request(dns_request *request)
{
    close_transport(request);
    kwvc_list_del(&request->link);
    request->~dns_request();
    free(request);
}

void deliver(dns_request *request);

enum class report { now, later };

// `report::now` only at the end of a callback of the loop, where nothing is
// touched after the caller's callback; everywhere else the report waits for
// the loop, so that no callback runs inside the call that started a request.
void finish(dns_request *request, int result, report when)
{
    dns_resolver *resolver = request->resolver;
    close_transport(request);
    request->result = result;
    request->finished = true;
    // Moving the request to finished frees an in-flight slot, which start_waiting fills at once; a
    // started waiting request may itself finish and land on the same list.
    kwvc_list_del(&request->link);
    resolver->in_flight_count--;
    kwvc_list_add_tail(&resolver->finished, &request->link);
    // The deferred path makes the timer active with EV_TIMEOUT; timer_cb sees finished and
    // delivers.
    start_waiting(resolver);
    if (when == report::now)
        deliver(request);
    else
        event_active(request->timer, EV_TIMEOUT, 1);
}

// Everything the callback needs is copied to the stack before the request is freed, because the
// callback may start requests or free the resolver. On any error count is 0 and no addresses are
// passed.
void deliver(dns_request *request)
{
    const dns_reply &reply = request->reply;
    bool addresses = request->result == DNS_ERR_NONE;
    dns_resolver_cb callback = request->callback;
    void *arg = request->arg;
    in_addr copy[DNS_ADDRESSES_MAX];
    uint32_t count = addresses ? reply.address_count : 0;
    memcpy(copy, reply.addresses, count * sizeof(in_addr));
    uint32_t ttl = addresses ? reply.ttl : 0;
    int result = request->result;
    free_request(request); // the callback may start new requests or free the resolver
    callback(result, addresses ? DNS_IPV4_A : 0, (int)count, addresses ? copy : nullptr, ttl, arg);
}

// Called at the end of the loop's callbacks only.
void retransmit_or_finish(dns_request *request, int error)
{
    // Each retransmission goes through pick_server, so it normally reaches the next server.
    if (request->transmissions < request->resolver->attempts)
        transmit(request);
    else
        finish(request, error, report::now);
}

void handle_reply(dns_request *request, const dns_reply &reply)
{
    dns_resolver *resolver = request->resolver;
    int server = request->server;
    request->reply = reply;
    // Example: TC set, rcode 0, two answer records, "Accept Truncate:" non-zero: the reply is used
    // as an untruncated one, with whatever addresses were parsed.
    bool usable_truncation = resolver->accept_truncate && reply.rcode == DNS_RCODE_NOERROR && reply.answer_records > 0;
    if (reply.truncated && !usable_truncation) {
        server_up(resolver, server);
        // A truncated reply still proves the server is alive.
        finish(request, DNS_ERR_TRUNCATED, report::now);
        return;
    }
    switch (reply.rcode) {
    case DNS_RCODE_NOERROR:
        server_up(resolver, server);
        // A NOERROR reply without an A record for the name or its aliases is reported as no data.
        finish(request, reply.address_count > 0 ? DNS_ERR_NONE : DNS_ERR_NODATA, report::now);
        return;
    case DNS_RCODE_NXDOMAIN:
        server_up(resolver, server);
        finish(request, DNS_ERR_NOTEXIST, report::now);
        return;
    // Neither retried nor held against the server.
    case DNS_RCODE_FORMERR:
        finish(request, DNS_ERR_FORMAT, report::now);
        return;
    case DNS_RCODE_SERVFAIL:
        // Some servers say this for "your question confused me": try the
        // next server as after a time-out, without blaming this one.
        retransmit_or_finish(request, DNS_ERR_SERVERFAILED);
        return;
    case DNS_RCODE_NOTIMP:
    case DNS_RCODE_REFUSED: {
        int error = reply.rcode == DNS_RCODE_NOTIMP ? DNS_ERR_NOTIMPL : DNS_ERR_REFUSED;
        char reason[48];
        snprintf(reason, sizeof reason, "Bad response %d", error);
        server_failed(resolver, server, reason);
        // Only one extra send per request, and only while a server is still up; the just-failed
        // server is skipped by pick_server. Taking back a transmission keeps the reissue from
        // using up an attempt.
        if (request->reissues < MAX_REISSUES && resolver->good_servers > 0) {
            request->reissues++;
            request->transmissions--;
            transmit(request);
        } else {
            finish(request, error, report::now);
        }
        return;
    }
    default:
        // Any other rcode ends the request without retry.
        finish(request, DNS_ERR_UNKNOWN, report::now);
        return;
    }
}

// With case randomisation the question must come back in the exact mixed case sent, so a reply
// that changed the case is ignored; otherwise case is folded.
bool answers_our_question(const dns_request *request, const dns_reply &reply)
{
    return reply.is_response && reply.id == request->id && reply.question_type == DNS_TYPE_A &&
           reply.question_class == DNS_CLASS_IN &&
           dns_wire_names_equal(reply.question, reply.question_length, request->sent_name, request->name_length,
                                request->resolver->randomize_case);
}

void read_cb(evutil_socket_t fd, short, void *arg)
{
    auto *request = static_cast<dns_request *>(arg);
    dns_resolver *resolver = request->resolver;
    uint8_t buffer[RECEIVE_BUFFER];
    // Reads every queued datagram until EAGAIN; the socket is connected, so only datagrams from
    // the chosen server arrive.
    while (true) {
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got < 0) {
            // Mostly ECONNREFUSED: the server's host said nothing listens there.
            server_failed(resolver, request->server, strerror(errno));
            retransmit_or_finish(request, DNS_ERR_TIMEOUT);
            return;
        }
        dns_reply reply;
        if (!dns_reply_parse(buffer, (size_t)got, &reply) || !answers_our_question(request, reply)) {
            resolver_log(false, "ignoring a reply from %s that does not answer our query",
                         resolver->servers[(size_t)request->server].text);
            // A mismatching reply is dropped and the request keeps waiting for the real one or its
            // time-out.
            continue;
        }
        // Each matching reply swallowed here lowers the count by one, so the transmission times
        // out instead.
        if (resolver->simulate_timeouts > 0) {
            resolver->simulate_timeouts--;
            continue;
        }
        handle_reply(request, reply);
        return;
    }
}

// The timer has two roles: a time-out while in flight and the deferred report once finished.
void timer_cb(evutil_socket_t, short, void *arg)
{
    auto *request = static_cast<dns_request *>(arg);
    if (request->finished) {
        deliver(request);
        return;
    }
    dns_resolver *resolver = request->resolver;
    nameserver &server = resolver->servers[(size_t)request->server];
    // With the default of 3, the third time-out in a row marks the server failed.
    if (++server.timeouts >= resolver->max_timeouts)
        server_failed(resolver, request->server, "request timed out.");
    retransmit_or_finish(request, DNS_ERR_TIMEOUT);
}

// Example: 2.5 seconds gives tv_sec 2 and tv_usec 500000. The common timeout is made once and
// reused until the "timeout" option clears it.
const timeval *transmission_timeout(dns_resolver *resolver)
{
    if (!resolver->common_timeout) {
        timeval timeout;
        timeout.tv_sec = (time_t)resolver->timeout_seconds;
        timeout.tv_usec = (suseconds_t)((resolver->timeout_seconds - (double)timeout.tv_sec) * 1e6);
        resolver->common_timeout = event_base_init_common_timeout(resolver->base, &timeout);
    }
    return resolver->common_timeout;
}

// One random bit per byte of the name; 32 bytes hold 256 bits, enough for 255. Label length bytes
// are at most 63, so even with 0x20 set they stay below 'a' and are never changed.
void randomize_case(uint8_t *name, size_t length)
{
    uint8_t bits[DNS_NAME_WIRE_MAX / 8 + 1];
    random_bytes(bits, sizeof bits);
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = name[i] | 0x20;
        if (c >= 'a' && c <= 'z' && ((bits[i / 8] >> (i % 8)) & 1))
            name[i] ^= 0x20;
    }
}

// One transmission: a new socket to the chosen server, a new id. A server
// that cannot even be reached is marked failed and the next one is tried.
void transmit(dns_request *request)
{
    dns_resolver *resolver = request->resolver;
    close_transport(request);
    // Each pass uses one attempt; a server that cannot be connected to or sent to is marked failed
    // and the loop tries the next.
    while (request->transmissions < resolver->attempts) {
        request->server = pick_server(resolver);
        request->transmissions++;
        const nameserver &server = resolver->servers[(size_t)request->server];
        // Rebuilt from the name as asked each time, so every transmission gets its own letter
        // case.
        memcpy(request->sent_name, request->name, request->name_length);
        if (resolver->randomize_case)
            randomize_case(request->sent_name, request->name_length);
        // A new id per transmission; replies to an earlier one arrive on a closed socket.
        random_bytes(&request->id, sizeof request->id);
        uint8_t query[DNS_UDP_MESSAGE_MAX];
        size_t length = dns_query_build(request->id, request->sent_name, request->name_length, DNS_TYPE_A, query,
                                        sizeof query);
        int fd = socket(server.address.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            finish(request, DNS_ERR_UNKNOWN, report::later); // out of sockets: no other server would do better
            return;
        }
        if (connect(fd, reinterpret_cast<const sockaddr *>(&server.address), server.length) != 0 ||
            send(fd, query, length, 0) != (ssize_t)length) {
            int error = errno;
            close(fd);
            server_failed(resolver, request->server, strerror(error));
            continue;
        }
        request->fd = fd;
        request->reading = true;
        if (event_assign(request->read_event, resolver->base, fd, EV_READ | EV_PERSIST, read_cb, request) != 0 ||
            event_add(request->read_event, nullptr) != 0) {
            finish(request, DNS_ERR_UNKNOWN, report::later);
            return;
        }
        // The same duration for every transmission lets libevent queue the timer as a common
        // timeout.
        evtimer_add(request->timer, transmission_timeout(resolver));
        return;
    }
    // All attempts went to unreachable servers.
    finish(request, DNS_ERR_TIMEOUT, report::later);
}

void start(dns_request *request)
{
    dns_resolver *resolver = request->resolver;
    // Counted in flight before transmit, since finish decrements the count.
    kwvc_list_add_tail(&resolver->in_flight, &request->link);
    resolver->in_flight_count++;
    transmit(request);
}

void start_waiting(dns_resolver *resolver)
{
    // Starting a request can finish it at once, which re-enters here; the count check stops
    // further starts once the limit is reached.
    while (resolver->in_flight_count < resolver->max_inflight) {
        kwvc_list *link = kwvc_list_pop_head(&resolver->waiting);
        if (!link)
            return;
        start(KWVC_CONTAINER_OF(link, dns_request, link));
    }
}

} // namespace

dns_resolver *dns_resolver_new(event_base *base)
{
    if (!base)
        return nullptr;
    auto *resolver = new (std::nothrow) dns_resolver;
    if (!resolver)
        return nullptr;
    resolver->base = base;
    kwvc_list_init(&resolver->in_flight);
    kwvc_list_init(&resolver->waiting);
    kwvc_list_init(&resolver->finished);
    return resolver;
}

// Pending lookups are dropped without any callback.
void dns_resolver_free(dns_resolver *resolver)
{
    if (!resolver)
        return;
    dns_resolver_cancel_all(resolver, false);
    delete resolver;
}

int dns_resolver_add_nameserver(dns_resolver *resolver, const sockaddr *address, socklen_t length)
{
    // Only IPv4 and IPv6 addresses that fit a sockaddr_storage are taken; length bytes are copied
    // as given.
    if (!resolver || !address || (address->sa_family != AF_INET && address->sa_family != AF_INET6) ||
        length > sizeof(sockaddr_storage))
        return KWVAPORA_EINVAL;
    nameserver server{};
    memcpy(&server.address, address, length);
    server.length = length;
    const void *raw = address->sa_family == AF_INET
                          ? (const void *)&reinterpret_cast<const sockaddr_in *>(address)->sin_addr
                          : (const void *)&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
    inet_ntop(address->sa_family, raw, server.text, sizeof server.text);
    try {
        resolver->servers.push_back(server);
    } catch (const std::bad_alloc &) {
        return KWVAPORA_ENOMEM;
    }
    // A new server starts as up.
    resolver->good_servers++;
    return 0;
}

int dns_resolver_nameserver_count(const dns_resolver *resolver)
{
    return resolver ? (int)resolver->servers.size() : 0;
}

int dns_resolver_set_option(dns_resolver *resolver, const char *option, const char *value)
{
    if (!resolver || !option)
        return -1;
    if (same_option(option, "timeout")) {
        // Fractions are accepted; zero, a negative or a missing value is refused.
        double seconds = value ? strtod(value, nullptr) : 0;
        if (seconds <= 0)
            return -1;
        resolver->timeout_seconds = seconds;
        // Forces transmission_timeout to make a new common timeout with the new duration.
        resolver->common_timeout = nullptr;
        return 0;
    }
    if (same_option(option, "max-timeouts"))
        return int_option(value, 1, &resolver->max_timeouts) ? 0 : -1;
    if (same_option(option, "attempts"))
        return int_option(value, 1, &resolver->attempts) ? 0 : -1;
    if (same_option(option, "max-inflight"))
        return int_option(value, 1, &resolver->max_inflight) ? 0 : -1;
    if (same_option(option, "randomize-case")) {
        int on = 0;
        if (!int_option(value, 0, &on))
            return -1;
        resolver->randomize_case = on != 0;
        return 0;
    }
    if (same_option(option, "initial-probe-timeout"))
        return value && strtod(value, nullptr) > 0 ? 0 : -1;
    if (same_option(option, "Disable probe request:")) {
        resolver->disable_probe = own_option_value(value);
        return 0;
    }
    if (same_option(option, "Accept Truncate:")) {
        resolver->accept_truncate = own_option_value(value);
        return 0;
    }
    if (same_option(option, "Simulate timeout:")) {
        resolver->simulate_timeouts = own_option_value(value);
        return 0;
    }
    if (same_option(option, "Cancel all and suspend:")) {
        // Any value, even an empty one, makes the cancelled lookups report DNS_ERR_SHUTDOWN; a
        // null value drops them silently.
        dns_resolver_cancel_all(resolver, value != nullptr);
        return 0;
    }
    return -1;
}

dns_request *dns_resolver_resolve_ipv4(dns_resolver *resolver, const char *name, dns_resolver_cb callback,
                                       void *arg)
{
    // A suspended resolver stays closed to new lookups.
    if (!resolver || !callback || resolver->suspended || resolver->servers.empty())
        return nullptr;
    dns_request *request = new_request();
    if (!request)
        return nullptr;
    request->name_length = dns_name_to_wire(name, request->name, sizeof request->name);
    // Freed directly rather than through free_request, since its link is not yet initialised and
    // its timer may not be assigned.
    if (request->name_length == 0 || evtimer_assign(request->timer, resolver->base, timer_cb, request) != 0) {
        request->~dns_request();
        free(request);
        return nullptr;
    }
    request->resolver = resolver;
    request->fd = -1;
    request->callback = callback;
    request->arg = arg;
    kwvc_list_init(&request->link);
    // Even a request that fails at once reports later through the loop, so the returned pointer is
    // valid when the caller gets it.
    if (resolver->in_flight_count < resolver->max_inflight)
        start(request);
    else
        kwvc_list_add_tail(&resolver->waiting, &request->link);
    return request;
}

void dns_resolver_cancel_all(dns_resolver *resolver, bool report)
{
    if (!resolver)
        return;
    // Suspends before any callback runs, so a callback cannot start a new lookup during the
    // cancellation.
    resolver->suspended = true;
    kwvc_list ended;
    kwvc_list_init(&ended);
    // All three lists are moved to a local one first; the resolver's lists are empty from then on.
    kwvc_list_splice_tail(&ended, &resolver->in_flight);
    kwvc_list_splice_tail(&ended, &resolver->waiting);
    kwvc_list_splice_tail(&ended, &resolver->finished);
    resolver->in_flight_count = 0;
    // Cancelling also forgets every server's failure and time-out streak.
    for (nameserver &server : resolver->servers) {
        server.failed = false;
        server.timeouts = 0;
    }
    resolver->good_servers = (int)resolver->servers.size();
    while (kwvc_list *link = kwvc_list_pop_head(&ended)) {
        auto *request = KWVC_CONTAINER_OF(link, dns_request, link);
        dns_resolver_cb callback = request->callback;
        void *arg = request->arg;
        // Freed before the callback, which may free the resolver; a finished request's pending
        // report is dropped with its timer.
        free_request(request);
        if (report)
            callback(DNS_ERR_SHUTDOWN, 0, 0, nullptr, 0, arg);
    }
}

// Affects every resolver in the process; null turns logging off.
void dns_resolver_set_log_fn(void (*log)(int is_warning, const char *message)) { log_fn = log; }
