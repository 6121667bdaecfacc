// Client-side TLS sessions kept per server, so that a new pooled connection
// to a server already seen resumes instead of making a full handshake.
//
// A key (the connection's "host:address" text) holds at most `max_sessions`
// sessions, oldest first. Each session may be offered a limited number of
// times (100 for TLS 1.2 and below; once for a TLS 1.3 ticket, which servers
// accept only once) and for at most `expire_ms` after it was stored. A session
// whose uses ran out stays on a used-up list until the next call for its key,
// because the TLS object it was just handed to may still be taking its own
// reference.
//
// Not thread-safe: the TLS context's mutex guards every call.
#pragma once

#include <cstdint>

struct ssl_session_st;
struct ssl_cache;

constexpr uint32_t SSL_CACHE_DEFAULT_MAX_SESSIONS = 16;
constexpr uint32_t SSL_CACHE_DEFAULT_EXPIRE_MS = 20 * 60 * 1000;
constexpr uint32_t SSL_CACHE_DEFAULT_USES = 100;

ssl_cache *ssl_cache_new(uint32_t max_sessions, uint32_t expire_ms);
// Frees every entry and releases every session it holds.
void ssl_cache_free(ssl_cache *cache);
void ssl_cache_set_limits(ssl_cache *cache, uint32_t max_sessions, uint32_t expire_ms);
// Takes over one reference on `session`; `uses` 0 means the default of 100.
// 0, or 12 when memory runs out (the reference then stays with the caller).
int ssl_cache_put(ssl_cache *cache, const char *key, ssl_session_st *session, uint32_t uses);
// The oldest session of the key that is still young enough, with one use
// counted; the cache keeps its reference (the caller takes its own before the
// next cache call). Null when there is none.
ssl_session_st *ssl_cache_get(ssl_cache *cache, const char *key);
// Drops the sessions older than the expiry, and keys left without any.
void ssl_cache_expire_all(ssl_cache *cache);
// Sessions that may still be offered for `key` (diagnostics and tests).
uint32_t ssl_cache_count(ssl_cache *cache, const char *key);
