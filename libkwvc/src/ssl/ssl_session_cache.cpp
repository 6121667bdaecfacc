/*
 * Keeps client TLS sessions in a string-keyed table of per-key entries, each with an available
 * list (oldest first) and a used-up list. ssl_cache_put appends a node and trims to max_sessions.
 * ssl_cache_get hands out the oldest young node, then rotates it to the tail or, when its uses run
 * out, moves it to used-up. Used-up nodes are freed at the start of the next put or get for that
 * key. Each node owns one session reference, released by free_node, and ssl_cache_expire_all
 * sweeps every key.
 */
#include "ssl/ssl_session_cache.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <openssl/ssl.h>
#include <sys/time.h>

#include "kwvapora.h"
#include "kwvc_list.h"
#include "kwvc_utils.h"

namespace {

// One stored session: `created` feeds the expiry check and `uses` counts the offers left.
struct session_node {
    kwvc_list link;
    timeval created;
    SSL_SESSION *session;
    uint32_t uses;
};

// Per-key record; `count` excludes used-up nodes, so it is both what max_sessions limits and what
// ssl_cache_count reports.
struct cache_entry {
    char *key; // the table's key points here
    kwvc_list available; // oldest first
    kwvc_list used_up;
    uint32_t count; // nodes on the available list
};

// Unlinks the node before releasing the one session reference it owns, so it may be called on a
// node still in a list.
void free_node(session_node *node)
{
    kwvc_list_del(&node->link);
    SSL_SESSION_free(node->session);
    delete node;
}

void free_list(kwvc_list *list)
{
    while (kwvc_list *link = kwvc_list_pop_head(list))
        free_node(KWVC_CONTAINER_OF(link, session_node, link));
}

void free_entry(void *value)
{
    auto *entry = static_cast<cache_entry *>(value);
    free_list(&entry->available);
    free_list(&entry->used_up);
    free(entry->key);
    delete entry;
}

int64_t age_ms(const session_node *node, const timeval &now)
{
    // Seconds and microseconds are differenced separately. With creation at 10.900000 s and now at
    // 12.100000 s this gives 2000 + (100000 - 900000) / 1000 = 1200 ms.
    return (int64_t)(now.tv_sec - node->created.tv_sec) * 1000 + (now.tv_usec - node->created.tv_usec) / 1000;
}

bool expired(const session_node *node, const timeval &now, uint32_t expire_ms)
{
    // Strictly greater: a session exactly expire_ms old is still offered.
    return age_ms(node, now) > (int64_t)expire_ms;
}

} // namespace

struct ssl_cache {
    kwvc_hash_table *table;
    uint32_t max_sessions;
    uint32_t expire_ms;
};

ssl_cache *ssl_cache_new(uint32_t max_sessions, uint32_t expire_ms)
{
    // When the object is made but the table is not, the object is deleted so that callers see a
    // single failure value, null.
    auto *cache = new (std::nothrow) ssl_cache{kwvc_hash_create_string(0), max_sessions, expire_ms};
    if (cache && !cache->table) {
        delete cache;
        return nullptr;
    }
    return cache;
}

void ssl_cache_free(ssl_cache *cache)
{
    if (!cache)
        return;
    kwvc_hash_destroy(cache->table, nullptr, free_entry);
    delete cache;
}

void ssl_cache_set_limits(ssl_cache *cache, uint32_t max_sessions, uint32_t expire_ms)
{
    cache->max_sessions = max_sessions;
    cache->expire_ms = expire_ms;
}

static cache_entry *entry_for(ssl_cache *cache, const char *key)
{
    if (auto *entry = static_cast<cache_entry *>(kwvc_hash_find(cache->table, key)))
        return entry;
    auto *entry = new (std::nothrow) cache_entry{};
    if (!entry)
        return nullptr;
    kwvc_list_init(&entry->available);
    kwvc_list_init(&entry->used_up);
    // The table keys on the entry's own copy of the string, so the caller's key may go away. A
    // failed copy or insert leaves no entry behind.
    if (kwvc_strdup(key, &entry->key) != 0 || kwvc_hash_insert(cache->table, entry->key, entry) != 0) {
        free(entry->key);
        delete entry;
        return nullptr;
    }
    return entry;
}

int ssl_cache_put(ssl_cache *cache, const char *key, ssl_session_st *session, uint32_t uses)
{
    if (!cache || !key || !session)
        return KWVAPORA_EINVAL;
    cache_entry *entry = entry_for(cache, key);
    if (!entry)
        return KWVAPORA_ENOMEM;
    // Used-up sessions are freed on the next call for the key; by then the TLS object they were
    // handed to holds its own reference.
    free_list(&entry->used_up);
    auto *node = new (std::nothrow) session_node{};
    if (!node)
        return KWVAPORA_ENOMEM;
    gettimeofday(&node->created, nullptr);
    node->session = session;
    node->uses = uses ? uses : SSL_CACHE_DEFAULT_USES;
    kwvc_list_add_tail(&entry->available, &node->link);
    // Once the key holds max_sessions, the newcomer is appended and the oldest freed, so the count
    // stays put. With 16 held, a 17th put drops the head and the count remains 16.
    if (entry->count < cache->max_sessions)
        entry->count++;
    else if (kwvc_list *oldest = kwvc_list_pop_head(&entry->available))
        free_node(KWVC_CONTAINER_OF(oldest, session_node, link));
    return 0;
}

ssl_session_st *ssl_cache_get(ssl_cache *cache, const char *key)
{
    auto *entry = cache && key ? static_cast<cache_entry *>(kwvc_hash_find(cache->table, key)) : nullptr;
    if (!entry)
        return nullptr;
    free_list(&entry->used_up);
    timeval now;
    gettimeofday(&now, nullptr);
    // Expired heads are freed in passing, so the first young session found is the oldest one still
    // usable.
    while (kwvc_list *link = kwvc_list_pop_head(&entry->available)) {
        auto *node = KWVC_CONTAINER_OF(link, session_node, link);
        if (node->uses == 0 || expired(node, now, cache->expire_ms)) {
            free_node(node);
            entry->count--;
            continue;
        }
        // Offered sessions go to the newest end, so that a key's sessions take turns.
        if (--node->uses > 0) {
            kwvc_list_add_tail(&entry->available, &node->link);
        } else {
            // A last use moves the node to used_up and out of `count`; a TLS 1.3 ticket stored
            // with one use goes there on its first offer.
            kwvc_list_add_tail(&entry->used_up, &node->link);
            entry->count--;
        }
        // The cache keeps its reference; the caller must take its own before the next put or get
        // for this key frees used-up nodes.
        return node->session;
    }
    return nullptr;
}

void ssl_cache_expire_all(ssl_cache *cache)
{
    if (!cache)
        return;
    timeval now;
    gettimeofday(&now, nullptr);
    // Walks only the available list, reading `next` before a node may be freed; used-up nodes go
    // only when their entry is freed.
    auto drop_expired = [](void *, void *value, void *arg) {
        auto *entry = static_cast<cache_entry *>(value);
        auto *args = static_cast<std::pair<ssl_cache *, timeval *> *>(arg);
        kwvc_list *link = entry->available.next;
        while (link != &entry->available) {
            kwvc_list *next = link->next;
            auto *node = KWVC_CONTAINER_OF(link, session_node, link);
            if (expired(node, *args->second, args->first->expire_ms)) {
                free_node(node);
                entry->count--;
            }
            link = next;
        }
        // True when no offerable session is left for the key; free_entry is handed to the filter
        // for such entries.
        return entry->count == 0;
    };
    std::pair<ssl_cache *, timeval *> args{cache, &now};
    kwvc_hash_filter(cache->table, drop_expired, &args, free_entry);
}

uint32_t ssl_cache_count(ssl_cache *cache, const char *key)
{
    auto *entry = cache && key ? static_cast<cache_entry *>(kwvc_hash_find(cache->table, key)) : nullptr;
    // Unknown keys and null arguments give 0.
    return entry ? entry->count : 0;
}
