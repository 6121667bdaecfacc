// The library's DNS client: IPv4 lookups of the cloud's host names on an
// event loop, with the name servers of the system's resolver configuration
// (resolv.conf, at most three) and fixed options: 8 s per transmission, as
// many transmissions as servers, a server marked failed after one time-out,
// letter-case randomisation when "RandomizeDNSNames" is on, truncated answers
// used when "AcceptDNSTruncate" is on. The transport is dns_resolver (random
// source port and id per query, answers checked against the query).
//
// Fast negative answers (unknown error, truncated without answers, no data,
// no such name) are asked again, up to max(3, servers) times, as long as each
// came back within 3 s of its query: a server that answers "no such name" at
// once during a zone change often knows better a moment later. Time-outs are
// left to the transport's own retransmissions.
//
// A client belongs to the thread that runs its event loop.
#pragma once

#include <cstdint>
#include <netinet/in.h>

struct event_base;
struct dns_client;

struct dns_answer {
    int result;          // 0, or a DNS_ERR_* code of dns_resolver.h
    uint32_t ttl;        // seconds
    uint32_t count;      // IPv4 addresses
    const in_addr *addresses; // network order; valid during the callback only
    int type;            // 1 (A) with addresses, else 0
};

using dns_client_cb = void (*)(const dns_answer *answer, void *user_data);

// Transmission time-out and the window for asking a fast negative answer again.
constexpr const char *DNS_CLIENT_TIMEOUT = "8";
constexpr uint32_t DNS_CLIENT_RESEND_WINDOW_MS = 3000;
constexpr uint32_t DNS_CLIENT_MIN_RESENDS = 3;

// A client for `base`, or null when no name server is configured (callers
// report 10005, ENODSN) or memory runs out.
dns_client *dns_client_init(event_base *base);
// Frees the client; pending lookups are dropped without a callback.
void dns_client_free(dns_client *client);
// Starts a lookup; `name` must stay valid until the callback. 0, 10005
// without a client, 22 without name, callback or user data or for a name that
// is no DNS name, 12 when the lookup cannot be made.
int dns_client_query_name(dns_client *client, const char *name, dns_client_cb callback, void *user_data);
// Runs the client's loop until every pending lookup has been reported.
void dns_client_wait(dns_client *client);
// A blocking lookup of the first address: 0, 20020 (ENONAME) when none was
// found, 10005 without a client, 22 without `out`. Preset `*out` to all-ones:
// a lookup that cannot start leaves it.
int dns_client_resolve(dns_client *client, const char *name, in_addr *out);
// An IPv4 literal at once; otherwise one blocking lookup on a private loop.
int kwvapora_resolve_name(const char *name, in_addr *out);

// Ends every pending lookup without a callback and accepts no new one (the
// retiring of a runtime settings object). Same as the option "Cancel all and
// suspend:".
void dns_client_cancel_all(dns_client *client);
// A transport option (dns_resolver_set_option); 0 or -1.
int dns_client_set_option(dns_client *client, const char *option, const char *value);
uint32_t dns_client_nameserver_count(const dns_client *client);
uint32_t dns_client_pending(const dns_client *client);

const char *dns_client_strerror(int code);
// The transport's log lines: "[WARN] ..." at level 1, "[DEBUG] ..." at level 6.
void dns_client_log_cb(int is_warning, const char *message);
