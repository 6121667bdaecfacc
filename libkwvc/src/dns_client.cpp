/*
 * Resolves IPv4 names through a resolver driven by an event loop. dns_client_init reads two
 * settings from global_state, adds the nameservers from the resolv.conf path, and sets resolver
 * options; it fails if no nameserver was added. dns_client_query_name creates a lookup that the
 * resolver's callback either sends again or reports to the caller and frees. dns_client_wait runs
 * the loop until the client's pending count reaches zero. dns_client_resolve and
 * kwvapora_resolve_name build blocking lookups of a single address on top of these.
 */
#include "dns_client.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <event2/event.h>
#include <new>
#include <string>
#include <sys/time.h>

#include "dns_message.h"
#include "dns_resolver.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_list.h"
#include "kwvc_utils.h"
#include "unix/kwvc_log.h"
#include "unix/resolv_conf.h"

namespace {

constexpr int ENODSN = KWVAPORA_ENODSN;
constexpr int ENONAME = KWVAPORA_ENONAME;
// The sentinel written when no address was found. dns_client_resolve turns it into ENONAME.
constexpr in_addr_t ADDRESS_NONE = 0xFFFFFFFFu;

} // namespace

// The name pointer is the caller's, not a copy, and every resend passes it again. The string must
// therefore outlive the lookup until its callback runs or it is cancelled.
struct dns_lookup {
    kwvc_list link; // the client's pending lookups
    const char *name; // the caller's
    dns_client_cb callback;
    void *user_data;
    // Reset on each resend, so the resend window is measured from the latest send.
    timeval sent; // the last (re)send
    dns_client *client;
    uint32_t resends;
};

struct dns_client {
    event_base *base;
    dns_resolver *resolver;
    uint32_t waiting;
    // Counts lookups that are neither reported, shut down nor cancelled; dns_client_wait loops
    // until it reaches zero.
    uint32_t pending;
    uint32_t nameserver_count;
    kwvc_list lookups;
};

namespace {

void free_lookup(dns_lookup *lookup)
{
    kwvc_list_del(&lookup->link);
    delete lookup;
}

// Uses the wall clock. A negative difference, after the clock steps back, reads as 0 and so falls
// inside any resend window.
uint32_t elapsed_ms(const timeval &since)
{
    timeval now;
    gettimeofday(&now, nullptr);
    int64_t ms = (int64_t)(now.tv_sec - since.tv_sec) * 1000 + (now.tv_usec - since.tv_usec) / 1000;
    return ms < 0 ? 0 : (uint32_t)ms;
}

// The callback and its data are copied and the lookup is freed, and pending is lowered, before the
// caller hears of it. A dns_client_wait loop then sees the right count when the callback returns.
void report(dns_lookup *lookup, int result, int type, int count, const in_addr *addresses, uint32_t ttl)
{
    dns_client *client = lookup->client;
    dns_client_cb callback = lookup->callback;
    void *user_data = lookup->user_data;
    free_lookup(lookup);
    client->pending--;
    dns_answer answer{result, ttl, (uint32_t)count, addresses, type};
    // The callback may free the client: nothing of it is touched afterwards.
    if (callback)
        callback(&answer, user_data);
}

// Only empty answers with an unknown, truncated, no-data or no-such-name result are asked again.
// Any answer with an address is reported as it is.
bool worth_asking_again(int result, int count)
{
    if (count > 0)
        return false;
    return result == DNS_ERR_UNKNOWN || result == DNS_ERR_TRUNCATED || result == DNS_ERR_NODATA ||
           result == DNS_ERR_NOTEXIST;
}

void dns_client_result_cb(int result, int type, int count, const in_addr *addresses, uint32_t ttl, void *arg);

// False when the resolver started no request, in which case no callback will come for this send.
bool ask(dns_lookup *lookup)
{
    return dns_resolver_resolve_ipv4(lookup->client->resolver, lookup->name, dns_client_result_cb, lookup) != nullptr;
}

// Each answer ends in one of three ways: a shutdown frees the lookup silently, a resend keeps it
// pending, or anything else is reported.
void dns_client_result_cb(int result, int type, int count, const in_addr *addresses, uint32_t ttl, void *arg)
{
    auto *lookup = static_cast<dns_lookup *>(arg);
    dns_client *client = lookup->client;
    KWVC_LOG(3, "[resolving %s] result : %d, type %d, count: %d, restarted: %d\n", lookup->name, result, type, count,
             (int)lookup->resends);
    if (result != 0)
        KWVC_LOG(3, "[resolving %s] result : %s\n", lookup->name, dns_client_strerror(result));
    if (result == DNS_ERR_SHUTDOWN) {
        // Cancelled: nobody is told, but a caller waiting in dns_client_wait must not wait for it.
        free_lookup(lookup);
        client->pending--;
        return;
    }
    // The resend budget is the larger of the nameserver count and DNS_CLIENT_MIN_RESENDS. With
    // five nameservers and a smaller minimum, a lookup may be sent five more times.
    uint32_t max_resends = client->nameserver_count > DNS_CLIENT_MIN_RESENDS ? client->nameserver_count
                                                                             : DNS_CLIENT_MIN_RESENDS;
    if (worth_asking_again(result, count) && lookup->resends < max_resends) {
        uint32_t delta = elapsed_ms(lookup->sent);
        // Only a quick failure is sent again. A lookup whose answer came later than the window
        // after its last send is reported with the result it got.
        if (delta < DNS_CLIENT_RESEND_WINDOW_MS) {
            KWVC_LOG(3, "resending %s\n", lookup->name);
            lookup->resends++;
            gettimeofday(&lookup->sent, nullptr);
            // If the resend cannot start, the code falls through and the original result is
            // reported.
            if (ask(lookup))
                return;
        } else {
            KWVC_LOG(2, "delta = %u for %s\n", delta, lookup->name);
        }
    }
    report(lookup, result, type, count, addresses, ttl);
}

// A rejected option is logged and the client is still used. The caller never sees the failure.
void set_option_logged(dns_resolver *resolver, const char *option, const char *value)
{
    if (dns_resolver_set_option(resolver, option, value) != 0)
        KWVC_ERR("evdns_base_set_option( %p, \"%s\", \"%s\" ) failed\n", (void *)resolver, option, value);
}

// Unspecified addresses from the configuration are skipped. Any family other than AF_INET is read
// as IPv6.
bool is_zero_address(const sockaddr_storage &server)
{
    if (server.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in &>(server).sin_addr.s_addr == 0;
    const in6_addr &address = reinterpret_cast<const sockaddr_in6 &>(server).sin6_addr;
    return IN6_IS_ADDR_UNSPECIFIED(&address);
}

// On a read error no nameserver is added, and dns_client_init then gives up with no servers found.
void add_configured_servers(dns_resolver *resolver)
{
    std::string path = resolv_conf_path();
    resolv_conf_servers servers;
    int rc = resolv_conf_read(path.c_str(), &servers);
    if (rc != 0) {
        KWVC_ERR("res_ninit = %d\n", rc);
        return;
    }
    KWVC_LOG(3, "get_servers = %zu vs %zu\n", servers.taken.size(), servers.configured);
    for (const sockaddr_storage &server : servers.taken) {
        if (is_zero_address(server))
            continue;
        if (server.ss_family == AF_INET) {
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(server).sin_addr, text, sizeof text);
            KWVC_LOG(3, "DNS: %s\n", text);
        }
        // The length matches the address family, so the resolver reads only the matching sockaddr.
        socklen_t length = server.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        dns_resolver_add_nameserver(resolver, reinterpret_cast<const sockaddr *>(&server), length);
    }
}

// Stores the first A record only. Any failure, another record type or an empty answer stores the
// sentinel.
void store_first_address(const dns_answer *answer, void *user_data)
{
    auto *out = static_cast<in_addr *>(user_data);
    bool found = answer->result == 0 && answer->type == DNS_IPV4_A && answer->count > 0;
    out->s_addr = found ? answer->addresses[0].s_addr : ADDRESS_NONE;
}

} // namespace

// Both global settings are read under the global lock once and applied to this client only. The
// attempts option is set to the nameserver count as text, so three servers give "3".
dns_client *dns_client_init(event_base *base)
{
    if (!base)
        return nullptr;
    global_lock();
    bool randomize = global_state.randomize_dns;
    bool accept_truncate = global_state.accept_dns_truncate;
    global_unlock();
    KWVC_LOG(3, "%d\n", (int)randomize);
    dns_resolver_set_log_fn(dns_client_log_cb);
    auto *client = new (std::nothrow) dns_client{base, nullptr, 0, 0, 0, {}};
    if (!client)
        return nullptr;
    kwvc_list_init(&client->lookups);
    client->resolver = dns_resolver_new(base);
    if (!client->resolver) {
        delete client;
        return nullptr;
    }
    add_configured_servers(client->resolver);
    client->nameserver_count = (uint32_t)dns_resolver_nameserver_count(client->resolver);
    if (client->nameserver_count == 0) {
        KWVC_ERR("No DNS servers found!\n");
        dns_client_free(client);
        return nullptr;
    }
    char attempts[16];
    snprintf(attempts, sizeof attempts, "%u", client->nameserver_count);
    set_option_logged(client->resolver, "timeout", DNS_CLIENT_TIMEOUT);
    set_option_logged(client->resolver, "max-timeouts:", "1");
    set_option_logged(client->resolver, "initial-probe-timeout", "1");
    set_option_logged(client->resolver, "randomize-case", randomize ? "1" : "0");
    set_option_logged(client->resolver, "attempts:", attempts);
    dns_resolver_set_option(client->resolver, "Disable probe request:", "1");
    if (accept_truncate)
        set_option_logged(client->resolver, "Accept Truncate:", "1");
    return client;
}

// Lookups are cancelled before the resolver is freed, so no lookup record outlives it.
void dns_client_free(dns_client *client)
{
    if (!client)
        return;
    dns_client_cancel_all(client);
    dns_resolver_free(client->resolver);
    delete client;
}

// The name must encode to wire form, where a length of zero means it did not. The lookup joins the
// list and counts as pending only after the resolver accepted it; otherwise it is freed and ENOMEM
// is returned.
int dns_client_query_name(dns_client *client, const char *name, dns_client_cb callback, void *user_data)
{
    if (!client)
        return ENODSN;
    if (!name || !callback || !user_data)
        return KWVAPORA_EINVAL;
    uint8_t wire[DNS_NAME_WIRE_MAX];
    if (dns_name_to_wire(name, wire, sizeof wire) == 0)
        return KWVAPORA_EINVAL;
    auto *lookup = new (std::nothrow) dns_lookup{{}, name, callback, user_data, {}, client, 0};
    if (!lookup)
        return KWVAPORA_ENOMEM;
    kwvc_list_init(&lookup->link);
    gettimeofday(&lookup->sent, nullptr);
    client->waiting = 0;
    if (!ask(lookup)) {
        free_lookup(lookup);
        return KWVAPORA_ENOMEM;
    }
    kwvc_list_add_tail(&client->lookups, &lookup->link);
    client->pending++;
    return 0;
}

// Waits for every pending lookup of the client, not just the latest. The previous waiting value is
// restored, so nested waits leave the flag as they found it.
void dns_client_wait(dns_client *client)
{
    if (!client || client->pending == 0)
        return;
    uint32_t was_waiting = client->waiting;
    client->waiting = 1;
    event_base *base = client->base;
    while (client->pending > 0)
        if (event_base_loop(base, EVLOOP_ONCE) != 0)
            break; // nothing left that could report
    client->waiting = was_waiting;
}

// When name is null or the query cannot start, the result depends on what out already held.
// kwvapora_resolve_name writes the sentinel first.
int dns_client_resolve(dns_client *client, const char *name, in_addr *out)
{
    if (!client)
        return ENODSN;
    if (!out)
        return KWVAPORA_EINVAL;
    if (name && dns_client_query_name(client, name, store_first_address, out) == 0)
        dns_client_wait(client);
    return out->s_addr == ADDRESS_NONE ? ENONAME : 0;
}

// Dotted numeric text is parsed without DNS. Otherwise each call builds its own loop and client
// and frees both before returning.
int kwvapora_resolve_name(const char *name, in_addr *out)
{
    if (!name || !out)
        return KWVAPORA_EINVAL;
    if (inet_pton(AF_INET, name, out) == 1)
        return 0;
    event_base *base = kwvc_event_base_new();
    if (!base)
        return KWVAPORA_ENOMEM;
    dns_client *client = dns_client_init(base);
    if (!client) {
        event_base_free(base);
        return ENODSN;
    }
    out->s_addr = ADDRESS_NONE;
    int rc = dns_client_resolve(client, name, out);
    dns_client_free(client);
    event_base_free(base);
    return rc;
}

// Every remaining lookup is freed without its callback, and pending is zeroed, so a
// dns_client_wait loop ends.
void dns_client_cancel_all(dns_client *client)
{
    if (!client)
        return;
    dns_resolver_cancel_all(client->resolver, false);
    while (kwvc_list *link = kwvc_list_pop_head(&client->lookups))
        free_lookup(KWVC_CONTAINER_OF(link, dns_lookup, link));
    client->pending = 0;
}

// Any option whose text starts with the cancel prefix cancels, whatever value is given. Other
// options go to the resolver, and -1 means a null client or option.
int dns_client_set_option(dns_client *client, const char *option, const char *value)
{
    if (!client || !option)
        return -1;
    // Cancelling ends the client's own lookups too, with or without a value:
    // none of their callbacks runs, and none of them is left pending.
    if (strncmp(option, "Cancel all and suspend", 22) == 0) {
        dns_client_cancel_all(client);
        return 0;
    }
    return dns_resolver_set_option(client->resolver, option, value);
}

uint32_t dns_client_nameserver_count(const dns_client *client) { return client ? client->nameserver_count : 0; }
uint32_t dns_client_pending(const dns_client *client) { return client ? client->pending : 0; }

// Unknown codes are formatted into a per-thread buffer. The text stays valid until the same thread
// formats another unknown code.
const char *dns_client_strerror(int code)
{
    switch (code) {
    case 1: return "DNS_ERR_FORMAT: The name server was unable to interpret the query";
    case 2: return "DNS_ERR_SERVERFAILED: The name server was unable to process this query due to a problem with the name server";
    case 3: return "DNS_ERR_NOTEXIST: The domain name does not exist";
    case 4: return "DNS_ERR_NOTIMPL: The name server does not support the requested kind of query";
    case 5: return "DNS_ERR_REFUSED: The name server refuses to reform the specified operation for policy reasons";
    case 65: return "DNS_ERR_TRUNCATED: The reply was truncated or ill-formatted";
    case 66: return "DNS_ERR_UNKNOWN: An unknown error occurred";
    case 67: return "DNS_ERR_TIMEOUT: Communication with the server timed out";
    case 68: return "DNS_ERR_SHUTDOWN: The request was canceled because the DNS subsystem was shut down.";
    case 69: return "DNS_ERR_CANCEL: The request was canceled via a call to evdns_cancel_request";
    case 70: return "DNS_ERR_NODATA: There were no answers and no error condition in the DNS packet. This can happen when you ask for an address that exists, but a record type that doesn't.";
    default: break;
    }
    static thread_local char text[24];
    snprintf(text, sizeof text, "DNS_ERR_0x%08X", (unsigned)code);
    return text;
}

// Warnings are logged at level 1 and everything else at the more verbose level 6.
void dns_client_log_cb(int is_warning, const char *message)
{
    if (is_warning)
        KWVC_LOG(1, "[%s] %s\n", "WARN", message);
    else
        KWVC_LOG(6, "[%s] %s\n", "DEBUG", message);
}
