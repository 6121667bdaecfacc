// The library's own resolver. Until the UDP client lands, a client answers
// from an in-process table (empty by default: every name is unknown), on the
// event loop it was created for, like the real one would.
#pragma once

#include <cstdint>
#include <netinet/in.h>

struct event_base;
struct dns_client;

struct dns_answer {
    int result;          // 0 on success, a DNS_ERR code otherwise
    uint32_t ttl;        // seconds
    uint32_t count;      // IPv4 addresses
    const in_addr *addresses;
};

using dns_client_cb = void (*)(const dns_answer *answer, void *user_data);

dns_client *dns_client_init(event_base *base);
void dns_client_free(dns_client *client);
int dns_client_query_name(dns_client *client, const char *name, dns_client_cb callback, void *user_data);
int dns_client_resolve(dns_client *client, const char *name, in_addr *out);
int kwvapora_resolve_name(const char *name, in_addr *out);
const char *dns_client_strerror(int code);

// The table the in-process answers come from.
void dns_client_table_set(const char *name, in_addr address, uint32_t ttl);
void dns_client_table_clear();
