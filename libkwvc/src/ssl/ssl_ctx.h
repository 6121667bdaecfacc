// The one TLS client context of the process: certificate verification, the
// cipher list and the session cache that every TLS connection shares.
//
// Trust: with a CA file and/or a CA directory set, exactly those are trusted;
// with neither, the system's anchors (OpenSSL's default certificate file and
// directory). Every change of the CA values builds a fresh certificate store
// and gives it to the context, so a CA that is no longer configured stops
// being trusted at once, while the context and its session cache stay. Each
// TLS object holds a reference on the store current when it was made, so a
// handshake in flight finishes on the store it started with.
//
// OpenSSL is initialised once and never cleaned up here: the host program may
// use OpenSSL itself, before and after this library is unloaded, so the
// process-exit handler that OpenSSL installs does that work.
//
// Every function may be called from any thread; one mutex guards the state.
#pragma once

#include <cstdint>

struct ssl_st;

// What the verification and new-session callbacks need of the connection a
// TLS object belongs to. The connection owns the record and keeps it (and
// the strings) alive as long as the TLS object.
struct kwvc_ssl_peer {
    // The name the server's certificate must carry: the runtime settings'
    // verification name when set, else the server's host name.
    const char *verify_name;
    // The session-cache key ("host:address"), or null: sessions of this
    // connection are neither offered nor stored.
    const char *session_key;
};

constexpr const char *SSL_STRONG_CIPHER_LIST = "ALL:!aNULL:!eNULL:!DES:!3DES:!SHA:!DSS:!LOW";
constexpr const char *SSL_ALL_CIPHER_LIST = "ALL";

// Creates the shared context when there is none: 0, or 20022 (ESSL).
int ssl_global_init();
// Frees the context, the CA values and the session cache (library unload).
void ssl_global_uninit();

// A new TLS object of the shared context (made first when missing), with the
// cached session of `session_key` set when there is one; null on failure.
ssl_st *kwvc_ssl_new(const char *session_key);
// Ties the TLS object to its connection's peer record (the connection slot).
void kwvc_ssl_set_conn(ssl_st *ssl, const kwvc_ssl_peer *peer);
// Sends our close notification without waiting for the peer's.
void kwvc_ssl_shutdown(ssl_st *ssl);
void kwvc_ssl_free(ssl_st *ssl);

// Set (path) or clear (null or "") the CA file or directory: 0, or 22 when the
// path cannot be copied or loaded; the previous value then stays in force.
int ssl_set_cafile(const char *path);
int ssl_set_cadir(const char *path);
int ssl_get_cafile(char **out);
int ssl_get_cadir(char **out);
// Loads the configured locations (or the system anchors) into a fresh store,
// to pick up certificates installed since: 0, or 22 when the CA file no
// longer loads (the current store stays).
int ssl_reload_certs();

// The strong list (default) or "ALL"; applied at once to the context. Always 0.
int ssl_set_strong_ciphers(int on);

// The session cache: on by default; an "off" set before the context exists
// is kept when it is made. 0, or 12 when the cache cannot be made.
int ssl_cache_set_enabled(int on);
int ssl_cache_set_max_sessions(uint32_t max_sessions);
int ssl_cache_set_expire_time(uint32_t expire_ms);
// Drops expired sessions (the library's half-hourly timer).
void ssl_cache_expire();
// Stores the TLS object's current session for `key` (100 uses below TLS 1.3, one for 1.3).
void ssl_cache_store_session(ssl_st *ssl, const char *key);
// Sessions that may still be offered for `key` (diagnostics and tests).
uint32_t ssl_cache_session_count(const char *key);

// The library's result for a TLS object's verification result: 0 for
// success, 30000 plus the OpenSSL 1.1.1 number of the failure for 2 to 54
// (whose texts the error table holds), else 130 (EVALIDCERT). OpenSSL 3
// renumbered some failures; they are mapped back.
int ssl_verify_result_code(long verify_result);
