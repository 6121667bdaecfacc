#include "dns_client.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <event2/event.h>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <strings.h>

#include "kwvc_utils.h"
#include "unix/kwvc_log.h"

namespace {

constexpr int DNS_ERR_NOTEXIST = 3;

struct table_entry {
    in_addr address;
    uint32_t ttl;
};

std::mutex table_mutex;
std::map<std::string, table_entry> table;

struct pending_query {
    dns_client *client;
    dns_client_cb callback;
    void *user_data;
    bool found;
    table_entry entry;
    event *ev;
};

void forget_query(pending_query *query);

void answer_cb(evutil_socket_t, short, void *arg)
{
    auto *query = static_cast<pending_query *>(arg);
    forget_query(query);
    dns_answer answer{};
    if (query->found) {
        answer.result = 0;
        answer.ttl = query->entry.ttl;
        answer.count = 1;
        answer.addresses = &query->entry.address;
    } else {
        answer.result = DNS_ERR_NOTEXIST;
    }
    query->callback(&answer, query->user_data);
    event_free(query->ev);
    delete query;
}

std::string lower(const char *name)
{
    std::string text(name);
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return text;
}

} // namespace

struct dns_client {
    event_base *base;
    std::set<pending_query *> pending;
};

namespace {
void forget_query(pending_query *query) { query->client->pending.erase(query); }
} // namespace

dns_client *dns_client_init(event_base *base)
{
    if (!base)
        return nullptr;
    auto *client = new (std::nothrow) dns_client;
    if (client)
        client->base = base;
    return client;
}

// Pending lookups are dropped without a call, as freeing the resolver does.
void dns_client_free(dns_client *client)
{
    if (!client)
        return;
    for (pending_query *query : client->pending) {
        event_free(query->ev);
        delete query;
    }
    delete client;
}

int dns_client_query_name(dns_client *client, const char *name, dns_client_cb callback, void *user_data)
{
    if (!client)
        return 10005;
    if (!name || !callback || !user_data)
        return 22;
    auto *query = new (std::nothrow) pending_query{client, callback, user_data, false, {}, nullptr};
    if (!query)
        return 12;
    {
        std::lock_guard<std::mutex> lock(table_mutex);
        auto found = table.find(lower(name));
        if (found != table.end()) {
            query->found = true;
            query->entry = found->second;
        }
    }
    // Answers arrive later on the client's loop, never inside the query call.
    query->ev = event_new(client->base, -1, 0, answer_cb, query);
    if (!query->ev) {
        delete query;
        return 12;
    }
    client->pending.insert(query);
    event_active(query->ev, EV_TIMEOUT, 0);
    return 0;
}

static void store_first_address(const dns_answer *answer, void *user_data)
{
    auto *out = static_cast<in_addr *>(user_data);
    out->s_addr = answer->result == 0 && answer->count ? answer->addresses[0].s_addr : 0xFFFFFFFFu;
}

int dns_client_resolve(dns_client *client, const char *name, in_addr *out)
{
    if (!client)
        return 10005;
    if (!out)
        return 22;
    if (name && dns_client_query_name(client, name, store_first_address, out) == 0)
        event_base_loop(client->base, EVLOOP_ONCE);
    return out->s_addr == 0xFFFFFFFFu ? 20020 : 0;
}

int kwvapora_resolve_name(const char *name, in_addr *out)
{
    if (!name || !out)
        return 22;
    if (inet_pton(AF_INET, name, out) == 1)
        return 0;
    event_base *base = kwvc_event_base_new();
    if (!base)
        return 12;
    dns_client *client = dns_client_init(base);
    if (!client) {
        event_base_free(base);
        return 10005;
    }
    out->s_addr = 0xFFFFFFFFu;
    int rc = dns_client_resolve(client, name, out);
    dns_client_free(client);
    event_base_free(base);
    return rc;
}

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

void dns_client_table_set(const char *name, in_addr address, uint32_t ttl)
{
    std::lock_guard<std::mutex> lock(table_mutex);
    table[lower(name)] = {address, ttl};
}

void dns_client_table_clear()
{
    std::lock_guard<std::mutex> lock(table_mutex);
    table.clear();
}
