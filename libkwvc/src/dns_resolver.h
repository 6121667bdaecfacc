// The library's stub resolver: asynchronous IPv4 lookups over UDP on a
// libevent loop, in the manner of libevent's evdns (same option names and
// result codes), built so that an answer is hard to forge:
//   - every transmission uses a fresh socket, connected to the one server it
//     asks, so the kernel picks a random source port and drops datagrams from
//     any other address or port;
//   - every transmission carries a fresh random id;
//   - a reply counts only when its id and its question (name, type, class)
//     are those of the query; with "randomize-case" on, the letter case of the
//     name is random per transmission and must come back exactly.
// Anything else that arrives is ignored and the request keeps waiting.
//
// Server choice: round robin over the servers that are up. A server is
// marked failed after "max-timeouts:" consecutive time-outs, a refused or
// unimplemented query, or an ICMP port-unreachable; it comes back with its
// next good reply, or is used anyway when every server has failed. Failed
// servers are never probed (the library's option "Disable probe request:"
// is accepted and always in effect).
//
// Single-threaded: a resolver and its requests belong to the thread that
// runs its event loop. Results are always delivered from the loop, never
// inside dns_resolver_resolve_ipv4.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

struct event_base;
struct dns_resolver;
struct dns_request;

// Result codes (those of evdns).
enum : int {
    DNS_ERR_NONE = 0,
    DNS_ERR_FORMAT = 1,
    DNS_ERR_SERVERFAILED = 2,
    DNS_ERR_NOTEXIST = 3,
    DNS_ERR_NOTIMPL = 4,
    DNS_ERR_REFUSED = 5,
    DNS_ERR_TRUNCATED = 65,
    DNS_ERR_UNKNOWN = 66,
    DNS_ERR_TIMEOUT = 67,
    DNS_ERR_SHUTDOWN = 68,
    DNS_ERR_CANCEL = 69,
    DNS_ERR_NODATA = 70,
};

// The record type of an answer with IPv4 addresses.
constexpr int DNS_IPV4_A = 1;

// `type` is DNS_IPV4_A with addresses, else 0; `addresses` (network order)
// live only during the call.
using dns_resolver_cb = void (*)(int result, int type, int count, const in_addr *addresses, uint32_t ttl,
                                 void *arg);

dns_resolver *dns_resolver_new(event_base *base);
// Pending requests are dropped without a callback.
void dns_resolver_free(dns_resolver *resolver);
// 0, 22 for an address that is not IPv4 or IPv6, 12 without memory.
int dns_resolver_add_nameserver(dns_resolver *resolver, const sockaddr *address, socklen_t length);
int dns_resolver_nameserver_count(const dns_resolver *resolver);

// evdns options, the name with or without its final ":": "timeout"
// (seconds, fractions allowed), "max-timeouts", "attempts" (transmissions of
// a request), "randomize-case", "max-inflight", "initial-probe-timeout"
// (accepted; probes are never sent), and the library's own:
//   "Disable probe request:"  accepted, always in effect
//   "Accept Truncate:"        n != 0: a truncated reply with answers and no
//                              error is used as it is
//   "Simulate timeout:"       the next n matching replies are dropped
//   "Cancel all and suspend:" every request ends; with a value each is first
//                              reported as DNS_ERR_SHUTDOWN, without one
//                              silently; later requests are refused
// For the library's own options a value with trailing characters stores -1
// and a missing one 0. Returns 0, or -1 for an unknown option or a bad value.
int dns_resolver_set_option(dns_resolver *resolver, const char *option, const char *value);

// Starts a lookup of the A records of `name` (absolute: no search list).
// Null when the name cannot be encoded, the resolver has no server or is
// suspended, or memory runs out.
dns_request *dns_resolver_resolve_ipv4(dns_resolver *resolver, const char *name, dns_resolver_cb callback,
                                       void *arg);

// Ends every request; `report` calls each callback with DNS_ERR_SHUTDOWN
// first. The resolver then accepts no new request.
void dns_resolver_cancel_all(dns_resolver *resolver, bool report);

// Where the resolver's log lines go (none by default).
void dns_resolver_set_log_fn(void (*log)(int is_warning, const char *message));
