/*
 * Maintains one process-wide OpenSSL client context, shared_ctx, which is created on first use
 * under tls_mutex together with all the state around it. Its certificate store comes from the
 * configured CA file and directory, or from the system anchors when neither is set. The verify
 * callback adds a host-name check on the server certificate, using the per-connection
 * kwvc_ssl_peer stored in the conn_slot ex-data slot. New sessions pass through ssl_new_session_cb
 * into an external session cache, and kwvc_ssl_new later offers one back for resumption. The CA
 * setters check new locations first and then swap a fresh store into the live context, which every
 * SSL created afterwards takes as its verify store.
 */
#include "ssl/ssl_ctx.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "kwvapora.h"
#include "kwvc_utils.h"
#include "ssl/ssl_host_name.h"
#include "ssl/ssl_session_cache.h"
#include "unix/kwvc_log.h"

namespace {

// Verify the server, and only on the first handshake of a connection.
constexpr int VERIFY_MODE = SSL_VERIFY_PEER | SSL_VERIFY_CLIENT_ONCE;
// Size of the subject text buffer; X509_NAME_oneline truncates longer subjects to fit.
constexpr unsigned CERT_SUBJECT_MAX = 256;

// Guarded by `tls_mutex`.
std::mutex tls_mutex;
// Null until ssl_get_shared_ctx builds it; ssl_global_uninit sets it back to null so that the next
// use rebuilds it.
SSL_CTX *shared_ctx = nullptr;
// Null means unset; when both ca_file and ca_dir are unset, build_store falls back to the system
// anchors.
char *ca_file = nullptr;
char *ca_dir = nullptr;
bool strong_ciphers = true;
timeval last_cert_load{};
bool openssl_initialised = false;
// Stays -1 until the first context is built; until then peer_of returns null and kwvc_ssl_set_conn
// does nothing.
int conn_slot = -1;
// Null while the cache is disabled or not yet created; every user checks for null before touching
// it.
ssl_cache *session_cache = nullptr;
bool session_cache_enabled = true;
uint32_t max_sessions = SSL_CACHE_DEFAULT_MAX_SESSIONS;
uint32_t session_expire_ms = SSL_CACHE_DEFAULT_EXPIRE_MS;

const char *or_null(const char *text) { return text ? text : "<null>"; }

// OpenSSL is set up once and never cleaned up by us: OPENSSL_cleanup would
// pull it away from a host that uses it too, and OpenSSL's own exit handler
// (which OPENSSL_INIT_NO_ATEXIT would suppress) releases it at process exit.
void init_openssl_once()
{
    // The flag is plain, not atomic, so callers hold tls_mutex, as ssl_get_shared_ctx and
    // set_ca_location do.
    if (openssl_initialised)
        return;
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    openssl_initialised = true;
}

void register_conn_slot()
{
    // One index, registered once, serves every SSL object of every context.
    if (conn_slot < 0)
        conn_slot = SSL_get_ex_new_index(0, (void *)"kwvc_ssl_ctx.verify_name", nullptr, nullptr, nullptr);
}

const kwvc_ssl_peer *peer_of(const SSL *ssl)
{
    return ssl && conn_slot >= 0 ? static_cast<const kwvc_ssl_peer *>(SSL_get_ex_data(ssl, conn_slot)) : nullptr;
}

// ---- certificate store ------------------------------------------------------

// A directory counts as loadable only when it exists and can be searched:
// OpenSSL accepts any text as a hashed directory and fails only at lookup.
bool directory_usable(const char *path)
{
    struct stat info;
    // Read and search permission are both needed to find and open the hashed certificate files.
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, R_OK | X_OK) == 0;
}

bool load_locations(X509_STORE *store, const char *file, const char *dir)
{
    // The directory is checked first because X509_STORE_load_locations accepts any directory text.
    if (dir && !directory_usable(dir))
        return false;
    return X509_STORE_load_locations(store, file, dir) == 1;
}

// The system's anchors: OpenSSL's default certificate file (SSL_CERT_FILE
// when set), read certificate by certificate so that a damaged entry costs
// only itself, plus the default hashed directory (SSL_CERT_DIR).
void add_system_anchors(X509_STORE *store)
{
    const char *file = getenv(X509_get_default_cert_file_env());
    if (!file || !*file)
        file = X509_get_default_cert_file();
    int total = 0, added = 0;
    if (BIO *bio = BIO_new_file(file, "r")) {
        // The loop stops at the first failed read, whether that is a damaged entry or the end of
        // the file, and only certificates the store accepts are counted as added.
        while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            ++total;
            added += X509_STORE_add_cert(store, certificate) == 1;
            X509_free(certificate);
        }
        BIO_free(bio);
        ERR_clear_error(); // the end of the file reads as an error
    } else {
        KWVC_ERR_FN("add_mac_certs", "ERROR: cannot get anchors ( rc: %d )\n", -1);
        ERR_clear_error();
    }
    KWVC_LOG_FN(2, "add_mac_certs", "Added %d certificates from a total of %d\n", added, total);
    const char *dir = getenv(X509_get_default_cert_dir_env());
    if (!dir || !*dir)
        dir = X509_get_default_cert_dir();
    // The default directory is registered without checking that it exists; its errors are cleared,
    // since lookups there happen only when needed.
    if (X509_LOOKUP *lookup = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir()))
        X509_LOOKUP_add_dir(lookup, dir, X509_FILETYPE_PEM);
    ERR_clear_error();
}

// The store for the given locations: both when they load together, else the
// one that loads alone (so a broken file does not cost a good directory).
// With neither, the system anchors.
X509_STORE *build_store(const char *file, const char *dir)
{
    // Returns null only when allocation fails. A store in which nothing loaded is still returned
    // and installed: a broken file with a good directory fails the combined load and the file-only
    // load, then succeeds with the directory alone.
    X509_STORE *store = X509_STORE_new();
    if (!store)
        return nullptr;
    gettimeofday(&last_cert_load, nullptr);
    if (!file && !dir) {
        add_system_anchors(store);
        return store;
    }
    bool loaded = load_locations(store, file, dir);
    KWVC_LOG_FN(2, "ssl_verify_init", "SSL_CTX_load_verify_locations( <ctx>, '%s', '%s') = %d\n", or_null(file),
                or_null(dir), (int)loaded);
    if (!loaded && file) {
        loaded = load_locations(store, file, nullptr);
        KWVC_LOG_FN(2, "ssl_verify_init", "SSL_CTX_load_verify_locations( <ctx>, '%s', NULL ) = %d\n", file,
                    (int)loaded);
    }
    if (!loaded && dir) {
        loaded = load_locations(store, nullptr, dir);
        KWVC_LOG_FN(2, "ssl_verify_init", "SSL_CTX_load_verify_locations( <ctx>, NULL, '%s' ) = %d\n", dir,
                    (int)loaded);
    }
    ERR_clear_error();
    return store;
}

// Only for a check of new locations: both must load.
X509_STORE *build_store_strict(const char *file, const char *dir)
{
    X509_STORE *store = X509_STORE_new();
    // Both locations must load together. With neither location given, an empty store is returned,
    // but set_ca_location calls this only when one is set.
    if (store && (file || dir) && !load_locations(store, file, dir)) {
        X509_STORE_free(store);
        store = nullptr;
    }
    ERR_clear_error();
    return store;
}

// ---- verification -----------------------------------------------------------

void x509_ctx_dump(X509_STORE_CTX *x509_ctx, const char *name)
{
    // Skips the lookups entirely when logging is off.
    if (!g_kwvc_log)
        return;
    char subject[CERT_SUBJECT_MAX] = "";
    if (X509 *certificate = X509_STORE_CTX_get_current_cert(x509_ctx))
        X509_NAME_oneline(X509_get_subject_name(certificate), subject, sizeof subject);
    KWVC_LOG(2, "certificate '%s'\n", subject);
    KWVC_LOG(2, "x509_ctx: %p, arg: %s, depth: %d, prev err: %d\n", (void *)x509_ctx, name ? name : "",
             X509_STORE_CTX_get_error_depth(x509_ctx), X509_STORE_CTX_get_error(x509_ctx));
}

int reject_as_application_failure(X509_STORE_CTX *x509_ctx, const char *name)
{
    // Recording this error makes the failed handshake report an application verification failure
    // rather than a chain error.
    X509_STORE_CTX_set_error(x509_ctx, X509_V_ERR_APPLICATION_VERIFICATION);
    x509_ctx_dump(x509_ctx, name);
    return 0;
}

// OpenSSL checks the chain; we add the host-name check on the server's own
// certificate once the chain is accepted.
int verify_callback(int preverify_ok, X509_STORE_CTX *x509_ctx)
{
    // Called once for each certificate in the chain; depth 0 is the server's own certificate, and
    // an intermediate that passed OpenSSL's checks is accepted as is.
    int depth = X509_STORE_CTX_get_error_depth(x509_ctx);
    if (preverify_ok && depth != 0)
        return 1;
    // A chain failure at any depth is returned unchanged, so OpenSSL's own error code is kept.
    if (!preverify_ok) {
        KWVC_WARN("depth: %d, preverify_ok: %d, x509_ctx: %p\n", depth, preverify_ok, (void *)x509_ctx);
        x509_ctx_dump(x509_ctx, nullptr);
        return 0;
    }
    auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(x509_ctx, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const kwvc_ssl_peer *peer = peer_of(ssl);
    const char *name = peer ? peer->verify_name : nullptr;
    // A connection with no peer, or with an empty verify_name, always fails at the server
    // certificate, so kwvc_ssl_set_conn must run before the handshake.
    if (!name || !*name)
        return reject_as_application_failure(x509_ctx, name);
    int result = ssl_check_host_name(name, X509_STORE_CTX_get_current_cert(x509_ctx));
    if (result == SSL_HOST_NAME_MATCH)
        return 1;
    KWVC_ERR("%s, returning %d, arg: %s\n", ssl_host_name_result_name(result), 0, name);
    return reject_as_application_failure(x509_ctx, name);
}

// ---- ciphers and sessions ----------------------------------------------------

const char *cipher_list() { return strong_ciphers ? SSL_STRONG_CIPHER_LIST : SSL_ALL_CIPHER_LIST; }

// Counts the usable ciphers on a throwaway context so that the shared one is not touched; the
// count stays -1 if the context, the list or the SSL cannot be made.
void dump_ciphers(const char *ciphers)
{
    if (!g_kwvc_log)
        return;
    int count = -1;
    if (SSL_CTX *ctx = SSL_CTX_new(TLS_client_method())) {
        if (SSL_CTX_set_cipher_list(ctx, ciphers) == 1) {
            if (SSL *ssl = SSL_new(ctx)) {
                STACK_OF(SSL_CIPHER) *usable = SSL_get1_supported_ciphers(ssl);
                count = usable ? sk_SSL_CIPHER_num(usable) : 0;
                sk_SSL_CIPHER_free(usable);
                SSL_free(ssl);
            }
        }
        SSL_CTX_free(ctx);
    }
    ERR_clear_error();
    KWVC_LOG(2, "ciphers '%s': %d usable\n", ciphers, count);
}

void store_session_nolock(SSL *ssl, SSL_SESSION *session, const char *key)
{
    if (!session_cache || !session || !key)
        return;
    // The cache takes a reference of its own; if the put fails, that extra reference is dropped,
    // so the session's count ends up as it was.
    SSL_SESSION_up_ref(session);
    // A TLS 1.3 ticket is meant for one resumption; older sessions may be resumed repeatedly.
    uint32_t uses = SSL_version(ssl) < TLS1_3_VERSION ? SSL_CACHE_DEFAULT_USES : 1;
    if (ssl_cache_put(session_cache, key, session, uses) != 0)
        SSL_SESSION_free(session);
}

// OpenSSL hands every new session here (its own cache is off). Returning 0
// leaves OpenSSL's reference with OpenSSL; the cache takes its own.
int ssl_new_session_cb(SSL *ssl, SSL_SESSION *session)
{
    // Sessions that cannot be resumed are never cached, and neither are those of a connection
    // without a peer or session key.
    if (!SSL_SESSION_is_resumable(session))
        return 0;
    const kwvc_ssl_peer *peer = peer_of(ssl);
    if (!peer || !peer->session_key)
        return 0;
    // store_session_nolock needs tls_mutex, so this callback takes it itself.
    std::lock_guard<std::mutex> lock(tls_mutex);
    store_session_nolock(ssl, session, peer->session_key);
    return 0;
}

int ensure_cache_nolock()
{
    // Being disabled is not an error; the cache simply stays null.
    if (session_cache || !session_cache_enabled)
        return 0;
    session_cache = ssl_cache_new(max_sessions, session_expire_ms);
    return session_cache ? 0 : KWVAPORA_ENOMEM;
}

// Callers hold tls_mutex. The context is built once, and later calls return 0 at once until
// ssl_global_uninit clears it.
int ssl_get_shared_ctx()
{
    if (shared_ctx)
        return 0;
    init_openssl_once();
    register_conn_slot();
    // If the cache cannot be created, it stays null and the context is built anyway without
    // session caching.
    ensure_cache_nolock();
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) {
        ERR_clear_error();
        return KWVAPORA_ESSL;
    }
    // SSL_CTX_set_cert_store takes ownership of the store; a null store leaves the context with
    // OpenSSL's default store.
    if (X509_STORE *store = build_store(ca_file, ca_dir))
        SSL_CTX_set_cert_store(ctx, store);
    SSL_CTX_set_verify(ctx, VERIFY_MODE, verify_callback);
    SSL_CTX_set_cipher_list(ctx, cipher_list());
    dump_ciphers(cipher_list());
    // With OpenSSL's internal store switched off, new sessions reach only ssl_new_session_cb.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
    SSL_CTX_sess_set_new_cb(ctx, ssl_new_session_cb);
    shared_ctx = ctx;
    return 0;
}

// ---- CA values -------------------------------------------------------------

int set_ca_location(char **slot, const char *path)
{
    // A null or empty path clears the location. The copy is made before the lock is taken.
    char *copy = nullptr;
    if (path && *path && kwvc_strdup(path, &copy) != 0)
        return KWVAPORA_EINVAL;
    std::lock_guard<std::mutex> lock(tls_mutex);
    // The candidate pair is the new value for the slot being set plus the current value of the
    // other: setting the file while a directory is configured checks both together.
    const char *file = slot == &ca_file ? copy : ca_file;
    const char *dir = slot == &ca_dir ? copy : ca_dir;
    X509_STORE *store = nullptr;
    // Clearing skips the check.
    if (copy) {
        // Checked even before the context exists, so that a bad path is
        // refused when it is set, not silently dropped at first use.
        init_openssl_once();
        store = build_store_strict(file, dir);
        if (!store) {
            KWVC_ERR("SSL_CTX_load_verify_locations( %s, %s ) failed\n", or_null(file), or_null(dir));
            free(copy);
            return KWVAPORA_EINVAL;
        }
    }
    // The slot is replaced only after the check passes, so a refused path keeps the previous
    // value.
    free(*slot);
    *slot = copy;
    if (shared_ctx) {
        // On a clear, a lenient store is rebuilt from what remains, which means the system anchors
        // once both are clear; on a set, the store that was already checked is installed.
        if (!copy) {
            X509_STORE_free(store);
            store = build_store(ca_file, ca_dir);
        }
        gettimeofday(&last_cert_load, nullptr);
        if (store)
            SSL_CTX_set_cert_store(shared_ctx, store);
    } else {
        // Without a context the checked store is discarded; build_store rebuilds from the saved
        // values at first use.
        X509_STORE_free(store);
    }
    KWVC_LOG(3, "'%s' / '%s'\n", or_null(ca_file), or_null(ca_dir));
    return 0;
}

int copy_value(char *const *slot, char **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    std::lock_guard<std::mutex> lock(tls_mutex);
    return kwvc_strdup(*slot, out);
}

} // namespace

int ssl_global_init()
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    // Builds the context eagerly instead of at the first connection.
    return ssl_get_shared_ctx();
}

// The locations, the cache and the context are reset, but strong_ciphers, the cache limits and
// conn_slot are kept; the context is freed after the lock is released, and SSL objects still alive
// keep their own reference to it.
void ssl_global_uninit()
{
    SSL_CTX *ctx;
    {
        std::lock_guard<std::mutex> lock(tls_mutex);
        ctx = shared_ctx;
        shared_ctx = nullptr;
        free(ca_file);
        free(ca_dir);
        ca_file = ca_dir = nullptr;
        ssl_cache_free(session_cache);
        session_cache = nullptr;
    }
    SSL_CTX_free(ctx);
    KWVC_LOG(2, "SSL global uninit done\n");
}

ssl_st *kwvc_ssl_new(const char *session_key)
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    if (ssl_get_shared_ctx() != 0)
        return nullptr;
    SSL *ssl = SSL_new(shared_ctx);
    if (!ssl) {
        ERR_clear_error();
        return nullptr;
    }
    // The handshake verifies against this store even if the CA values change meanwhile.
    SSL_set1_verify_cert_store(ssl, SSL_CTX_get_cert_store(shared_ctx));
    // A cached session is offered only when the caller gives a key and the cache exists.
    if (session_key && session_cache)
        if (SSL_SESSION *session = ssl_cache_get(session_cache, session_key))
            SSL_set_session(ssl, session);
    return ssl;
}

void kwvc_ssl_set_conn(ssl_st *ssl, const kwvc_ssl_peer *peer)
{
    // The pointer itself is stored, not a copy, so the peer must stay valid as long as the SSL can
    // verify or create sessions.
    if (ssl && conn_slot >= 0)
        SSL_set_ex_data(ssl, conn_slot, const_cast<kwvc_ssl_peer *>(peer));
}

void kwvc_ssl_shutdown(ssl_st *ssl)
{
    if (!ssl)
        return;
    // Marks the peer's close as already received, so SSL_shutdown does not wait for it; the second
    // call runs only when the first reports 0.
    SSL_set_shutdown(ssl, SSL_RECEIVED_SHUTDOWN);
    if (SSL_shutdown(ssl) == 0)
        SSL_shutdown(ssl);
    ERR_clear_error();
}

void kwvc_ssl_free(ssl_st *ssl)
{
    if (!ssl)
        return;
    std::lock_guard<std::mutex> lock(tls_mutex);
    SSL_free(ssl);
}

int ssl_set_cafile(const char *path) { return set_ca_location(&ca_file, path); }
int ssl_set_cadir(const char *path) { return set_ca_location(&ca_dir, path); }
int ssl_get_cafile(char **out) { return copy_value(&ca_file, out); }
int ssl_get_cadir(char **out) { return copy_value(&ca_dir, out); }

// Does nothing without a context. The file is checked on its own and refused if it does not load,
// while the directory is not checked; the lenient store is then rebuilt and installed.
int ssl_reload_certs()
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    if (!shared_ctx)
        return 0;
    if (ca_file) {
        X509_STORE *check = build_store_strict(ca_file, nullptr);
        if (!check) {
            KWVC_ERR("SSL_CTX_load_verify_locations failed\n");
            return KWVAPORA_EINVAL;
        }
        X509_STORE_free(check);
    }
    if (X509_STORE *store = build_store(ca_file, ca_dir))
        SSL_CTX_set_cert_store(shared_ctx, store);
    return 0;
}

int ssl_set_strong_ciphers(int on)
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    // An unchanged setting returns at once; otherwise the live context switches lists, and later
    // contexts use the new one.
    if (strong_ciphers == (on != 0))
        return 0;
    strong_ciphers = on != 0;
    if (shared_ctx) {
        SSL_CTX_set_cipher_list(shared_ctx, cipher_list());
        dump_ciphers(cipher_list());
    }
    return 0;
}

// Disabling frees the cache with every stored session. Enabling creates it with the current
// limits, even before any context exists.
int ssl_cache_set_enabled(int on)
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    session_cache_enabled = on != 0;
    if (on && !session_cache) {
        if (ensure_cache_nolock() != 0)
            return KWVAPORA_ENOMEM;
        KWVC_LOG(2, "enabling ssl session cache %p\n", (void *)session_cache);
    } else if (!on && session_cache) {
        KWVC_LOG(2, "disabling ssl session cache %p\n", (void *)session_cache);
        ssl_cache_free(session_cache);
        session_cache = nullptr;
    }
    return 0;
}

int ssl_cache_set_max_sessions(uint32_t value)
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    // The limit is kept for a cache created later and is applied at once to an existing one.
    max_sessions = value;
    if (session_cache)
        ssl_cache_set_limits(session_cache, max_sessions, session_expire_ms);
    return 0;
}

int ssl_cache_set_expire_time(uint32_t expire_ms)
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    session_expire_ms = expire_ms;
    if (session_cache)
        ssl_cache_set_limits(session_cache, max_sessions, session_expire_ms);
    return 0;
}

void ssl_cache_expire()
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    ssl_cache_expire_all(session_cache);
}

void ssl_cache_store_session(ssl_st *ssl, const char *key)
{
    if (!ssl || !key)
        return;
    std::lock_guard<std::mutex> lock(tls_mutex);
    // Stores the connection's current session under `key`, with the same reference handling as the
    // callback.
    store_session_nolock(ssl, SSL_get0_session(ssl), key);
}

uint32_t ssl_cache_session_count(const char *key)
{
    std::lock_guard<std::mutex> lock(tls_mutex);
    return ssl_cache_count(session_cache, key);
}

int ssl_verify_result_code(long verify_result)
{
    // Failures that OpenSSL 3 numbers differently from 1.1.1, whose numbers
    // (and texts) the library's result codes keep.
    switch (verify_result) {
    case X509_V_OK: return 0;
    case X509_V_ERR_INVALID_CA: return KWVAPORA_EX509_V_INVALID_CA; // 79 in OpenSSL 3
    case X509_V_ERR_NO_ISSUER_PUBLIC_KEY: return KWVAPORA_EX509_V_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY;
    default: break;
    }
    // Any other failure from 2 through 54 keeps its own number above KWVAPORA_EX509_V_BASE: 10, an
    // expired certificate, becomes KWVAPORA_EX509_V_BASE + 10. Everything else, 1 for example,
    // becomes KWVAPORA_EVALIDCERT.
    if (verify_result >= 2 && verify_result <= 54)
        return KWVAPORA_EX509_V_BASE + (int)verify_result;
    return KWVAPORA_EVALIDCERT;
}
