/*
 * Turns variadic option calls into table lookups. Each option number has one row naming how its
 * arguments are read, its setter, getter and copier, and whether a copy is the caller's to free. A
 * set finds the row, reads exactly the arguments its kind calls for, runs the setter, turns
 * KWVC_UNCHANGED into success and logs the call; get and dup only call the row's function.
 * Process-wide values change under the global lock, and any bootstrap is asked for after the
 * unlock, while per-handle setters need a handle. kwvc_option_table_check verifies that every
 * enumerated number has exactly one row.
 */
#include "options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "bootstrap.h"
#include "global_state.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "rpc/rpc_server.h"
#include "settings.h"
#include "ssl/ssl_ctx.h"
#include "unix/at_fork.h"
#include "unix/kwvc_log.h"
#include "user_context.h"

namespace {

// What an option's setter reads from the argument list, which also decides
// how the call is logged.
enum class value_kind {
    none,     // nothing (logged as the integer 0)
    integer,  // one int
    text,     // one text, logged as it is
    secret,   // one text, logged only as a pointer (identifiers, credentials)
    callback, // a function and its user data, logged as the function's pointer
    function, // a function alone
    triple,   // three texts (host, user, password); the first is logged
    pointer,  // one pointer (a record), logged as a pointer
};

// read_values fills only the fields the row's kind uses; the others keep these zero defaults, so a
// none kind is logged as 0.
struct option_values {
    int integer = 0;
    const char *text = nullptr;
    const char *user = nullptr;
    const char *password = nullptr;
    void *pointer = nullptr;
    void *user_data = nullptr;
};

using setter = int (*)(user_context *uc, const option_values &values);
using getter = int (*)(user_context *uc, void *out);
using copier = int (*)(user_context *uc, char **out);

// Found by number with a linear scan; name is the identifier text built by KWVC_OPTION.
struct option_row {
    uint32_t number;
    const char *name;
    value_kind kind;
    setter set;  // null: 22
    getter get;  // null: 22
    copier dup;  // null: 22
    bool frees;  // kwvapora_free_option frees the copy
};

// ---- what the setters share ---------------------------------------------------

// A changed process-wide value asks for a bootstrap; one already running or
// just started is success, any other answer is the caller's result although
// the value stays stored.
int rebootstrap()
{
    int rc = start_bootstrap(BOOTSTRAP_SETTINGS_CHANGED);
    return rc == KWVAPORA_EALREADY || rc == KWVAPORA_EINPROGRESS ? 0 : rc;
}

// 0 means the stored value changed, which asks for a bootstrap. KWVC_UNCHANGED becomes 0 with no
// bootstrap. Any other code is returned as it is, also without one.
int rebootstrap_if_changed(int rc) { return rc == 0 ? rebootstrap() : rc == KWVC_UNCHANGED ? 0 : rc; }

// Holds the process-wide lock only around the store, so a caller's bootstrap request comes after
// the unlock.
int under_global_lock(int (*setter_nolock)(const char *), const char *value)
{
    global_lock();
    int rc = setter_nolock(value);
    global_unlock();
    return rc;
}

// Any nonzero value stores true; the call always returns 0.
int set_global_flag(bool *slot, int value)
{
    global_lock();
    *slot = value != 0;
    global_unlock();
    return 0;
}

// out must point to an int32_t, which receives 1 or 0.
int read_global_flag(const bool *slot, void *out)
{
    global_lock();
    *static_cast<int32_t *>(out) = *slot ? 1 : 0;
    global_unlock();
    return 0;
}

// The copy is made under the lock the stores also run under, so the text cannot be replaced
// mid-copy. A null value gives a null copy and 0.
int copy_global(char *const *slot, char **out)
{
    global_lock();
    int rc = kwvc_strdup(*slot, out);
    global_unlock();
    return rc;
}

int benchmark_status()
{
    global_lock();
    uint32_t status = global_state.benchmark_status;
    global_unlock();
    return (int)status;
}

// Per-handle flags need a handle, and a null one gives KWVAPORA_EINVAL. Nonzero sets the flag and
// 0 clears it.
int set_handle_flag(user_context *uc, uint32_t flag, int value)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    user_context_set_flag(uc, flag, value != 0);
    return 0;
}

// Options kept in the table but not built answer KWVAPORA_ENOSYS instead of the unknown-option
// error.
int not_built(user_context *, const option_values &) { return KWVAPORA_ENOSYS; }
// The getter of USE_SSL and SSL_STATIC_LINK reports 1 whatever was set.
int always_one(user_context *, void *out)
{
    *static_cast<int32_t *>(out) = 1;
    return 0;
}

// ---- setters, getters and copies, in option order ---------------------------------

int set_use_ssl(user_context *uc, const option_values &values)
{
    // With a handle, only that handle's TLS changes; without one, the process-wide default flag is
    // stored instead.
    if (uc) {
        user_context_set_tls(uc, values.integer != 0);
        return 0;
    }
    return set_global_flag(&global_state.use_ssl_default, values.integer);
}

// Each proxy part takes the global lock on its own here, while set_proxy changes all three under
// one hold.
int set_proxy_name(user_context *, const option_values &values)
{
    return rebootstrap_if_changed(under_global_lock(set_proxy_name_nolock, values.text));
}
int set_proxy_user(user_context *, const option_values &values)
{
    return rebootstrap_if_changed(under_global_lock(set_proxy_user_nolock, values.text));
}
int set_proxy_pass(user_context *, const option_values &values)
{
    return rebootstrap_if_changed(under_global_lock(set_proxy_pass_nolock, values.text));
}
int dup_proxy_name(user_context *, char **out) { return copy_global(&global_state.proxy_name, out); }

int set_server_name(user_context *, const option_values &values)
{
    // A null name is refused before the lock is taken.
    if (!values.text)
        return KWVAPORA_EINVAL;
    return rebootstrap_if_changed(under_global_lock(set_server_name_nolock, values.text));
}
int dup_server_name(user_context *, char **out) { return copy_global(&global_state.bootstrap_host, out); }

int add_cloud_up(user_context *, const option_values &values)
{
    // The callback arrives from read_values as a void pointer and is cast back here. Removal
    // matches by function alone, so user data plays no part in it.
    return add_generic_cb(&global_state.cloud_up, reinterpret_cast<kwvapora_cloud_cb_t>(values.pointer),
                          values.user_data, nullptr, nullptr);
}
int del_cloud_up(user_context *, const option_values &values)
{
    return del_generic_cb(&global_state.cloud_up, reinterpret_cast<kwvapora_cloud_cb_t>(values.pointer));
}
int add_cloud_down(user_context *, const option_values &values)
{
    return add_generic_cb(&global_state.cloud_down, reinterpret_cast<kwvapora_cloud_cb_t>(values.pointer),
                          values.user_data, nullptr, nullptr);
}
int del_cloud_down(user_context *, const option_values &values)
{
    return del_generic_cb(&global_state.cloud_down, reinterpret_cast<kwvapora_cloud_cb_t>(values.pointer));
}

int set_ini_path(user_context *, const option_values &values)
{
    // The path goes straight to set_kwvc_ini_path, whose result decides on a bootstrap as for the
    // proxy parts.
    return rebootstrap_if_changed(set_kwvc_ini_path(values.text));
}
int dup_ini_path(user_context *, char **out) { return copy_global(&global_state.ini_path, out); }

// Name, user and password under one hold of the process-wide mutex; the
// first error stops the sequence.
int set_proxy(user_context *, const option_values &values)
{
    global_lock();
    int rc_name = set_proxy_name_nolock(values.text);
    KWVC_LOG(2, "set proxy name: %s ( rc = %d )\n", values.text ? values.text : "(null)", rc_name);
    // An unchanged part counts as success, so the next part is still set.
    int rc = rc_name == KWVC_UNCHANGED ? 0 : rc_name;
    int rc_user = KWVC_UNCHANGED, rc_pass = KWVC_UNCHANGED;
    if (rc == 0) {
        rc_user = set_proxy_user_nolock(values.user);
        // The user is logged only as redacted or null, and the password only as a pointer.
        KWVC_LOG(2, "set proxy user: %s ( rc = %d )\n", values.user ? "<redacted>" : "(null)", rc_user);
        rc = rc_user == KWVC_UNCHANGED ? 0 : rc_user;
    }
    if (rc == 0) {
        rc_pass = set_proxy_pass_nolock(values.password);
        KWVC_LOG(2, "set proxy pass: %p ( rc = %d )\n", (const void *)values.password, rc_pass);
        rc = rc_pass == KWVC_UNCHANGED ? 0 : rc_pass;
    }
    global_unlock();
    if (rc)
        return rc;
    // Asks for a bootstrap only if some part changed: a new name with the same user and password
    // still asks for one.
    return rc_name == KWVC_UNCHANGED && rc_user == KWVC_UNCHANGED && rc_pass == KWVC_UNCHANGED ? 0 : rebootstrap();
}

// A new identifier rebuilds the current settings so that the next requests
// carry it; after the service refused the identifier, any setting of it
// (also the same one) asks for a bootstrap.
int set_client_id(user_context *, const option_values &values)
{
    global_lock();
    // The status is read in the same lock hold as the store, so the refusal judged is the one from
    // before this call.
    uint32_t status = global_state.benchmark_status;
    int rc = set_client_id_nolock(values.text);
    global_unlock();
    // Runs after the unlock, and only when the identifier actually changed.
    if (rc == 0)
        runtime_settings_reconfiguration();
    bool refused = status == KWVAPORA_ECLIENTID || status == KWVAPORA_EDISCLIENTID || status == KWVAPORA_EMISCLIENTID;
    if ((rc == 0 || rc == KWVC_UNCHANGED) && refused)
        return rebootstrap();
    return rc == KWVC_UNCHANGED ? 0 : rc;
}
int dup_client_id(user_context *, char **out) { return copy_global(&global_state.client_id, out); }

int set_delete_upload(user_context *uc, const option_values &values)
{
    return set_handle_flag(uc, UC_DELETE_UPLOAD, values.integer);
}
// out receives 1 while the handle's delete-upload flag is set, else 0.
int get_delete_upload(user_context *uc, void *out)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    *static_cast<int32_t *>(out) = (user_context_flags(uc) & UC_DELETE_UPLOAD) ? 1 : 0;
    return 0;
}

// Process-wide: the handle is ignored and the call always succeeds.
int set_fork_support(user_context *, const option_values &values)
{
    kwvc_fork_support(values.integer != 0);
    return 0;
}

int set_upload_timeout(user_context *uc, const option_values &values)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    user_context_set_upload_timeout(uc, (uint32_t)values.integer);
    return 0;
}
int get_upload_timeout(user_context *uc, void *out)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    *static_cast<int32_t *>(out) = (int32_t)(user_context_upload_timeout(uc) / 1000);
    return 0;
}

// Stored by the TLS context; a bootstrap follows only after a failed one.
int set_certificate_location(int (*store)(const char *), const char *path)
{
    // A store error ends the call at once. Otherwise the benchmark status is read under the global
    // lock after the store.
    int rc = store(path);
    if (rc)
        return rc;
    return benchmark_status() ? rebootstrap() : 0;
}
int set_ca_file(user_context *, const option_values &values)
{
    return set_certificate_location(ssl_set_cafile, values.text);
}
int set_ca_dir(user_context *, const option_values &values)
{
    return set_certificate_location(ssl_set_cadir, values.text);
}
int dup_ca_file(user_context *, char **out) { return ssl_get_cafile(out); }
int dup_ca_dir(user_context *, char **out) { return ssl_get_cadir(out); }

int set_plain_upload(user_context *uc, const option_values &values)
{
    return set_handle_flag(uc, UC_PLAIN_UPLOAD, values.integer);
}

int get_active_uploads(user_context *uc, void *out)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    *static_cast<int32_t *>(out) = (int32_t)user_context_active_uploads(uc);
    return 0;
}

int set_wait_uploads(user_context *uc, const option_values &values)
{
    return set_handle_flag(uc, UC_WAIT_UPLOADS, values.integer);
}

// Asks for a bootstrap whatever the arguments; one already running counts as success.
int force_bootstrap(user_context *, const option_values &) { return rebootstrap(); }

int set_force_apply(user_context *, const option_values &values)
{
    return set_global_flag(&global_state.force_apply, values.integer);
}

int set_local_cloud_option(user_context *uc, const option_values &values)
{
    // The local-cloud setter and copier both need a handle.
    return uc ? set_local_cloud(uc, values.text) : KWVAPORA_EINVAL;
}
int dup_local_cloud(user_context *uc, char **out)
{
    return uc ? user_context_local_cloud_host(uc, out) : KWVAPORA_EINVAL;
}

// The callback thread starts with the first handle: no change while any exists.
int set_use_cb_thread(user_context *uc, const option_values &values)
{
    // Only the process-wide form is allowed: passing a handle gives KWVAPORA_EINVAL.
    if (uc)
        return KWVAPORA_EINVAL;
    global_lock();
    int rc = global_state.ref_count ? KWVAPORA_EBUSY : 0;
    if (rc == 0)
        global_state.use_cb_thread = values.integer != 0;
    global_unlock();
    return rc;
}

int set_delete_upload_cb(user_context *uc, const option_values &values)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    // The function and its user data are stored on the handle together; a null function is passed
    // on as it is.
    user_context_set_delete_upload_cb(uc, reinterpret_cast<kwvapora_delete_upload_cb_t>(values.pointer),
                                      values.user_data);
    return 0;
}

int get_cloud_status(user_context *, void *out)
{
    *static_cast<int32_t *>(out) = global_state_cloud_status();
    return 0;
}

// Both TLS settings return whatever the TLS layer answers, with no bootstrap.
int set_strong_ciphers(user_context *, const option_values &values) { return ssl_set_strong_ciphers(values.integer); }
int set_session_cache(user_context *, const option_values &values) { return ssl_cache_set_enabled(values.integer); }

int set_local_cloud_ssl(user_context *uc, const option_values &values)
{
    if (!uc)
        return KWVAPORA_EINVAL;
    // Changes the same per-handle TLS flag as USE_SSL with a handle, but this option has no
    // process-wide form.
    user_context_set_tls(uc, values.integer != 0);
    return 0;
}

int set_accept_dns_truncate(user_context *, const option_values &values)
{
    // The store always succeeds, and a bootstrap is asked for even when the value did not change.
    set_global_flag(&global_state.accept_dns_truncate, values.integer);
    return rebootstrap();
}
int get_accept_dns_truncate(user_context *, void *out) { return read_global_flag(&global_state.accept_dns_truncate, out); }

int dup_not_built(user_context *, char **) { return KWVAPORA_ENOSYS; }

int set_local_cloud_proxy(user_context *uc, const option_values &values)
{
    // Host, user and password go to the handle's local-cloud proxy; with no handle the result is
    // KWVAPORA_EINVAL.
    return uc ? set_proxy_for_local_cloud(uc, values.text, values.user, values.password) : KWVAPORA_EINVAL;
}

// Turning it off after it was on asks for a bootstrap.
int set_suspend_all(user_context *, const option_values &values)
{
    global_lock();
    // The old value is read and the new one stored in one lock hold. Of two calls turning the flag
    // off, only the first sees it on and asks for the bootstrap.
    bool was = global_state.suspend_all;
    global_state.suspend_all = values.integer != 0;
    global_unlock();
    return was && !values.integer ? rebootstrap() : 0;
}
int get_suspend_all(user_context *, void *out) { return read_global_flag(&global_state.suspend_all, out); }

int set_wait_first_bootstrap(user_context *, const option_values &values)
{
    return set_global_flag(&global_state.wait_first_bootstrap, values.integer);
}
int get_wait_first_bootstrap(user_context *, void *out)
{
    return read_global_flag(&global_state.wait_first_bootstrap, out);
}

int start_rpc(user_context *, const option_values &values)
{
    // The record pointer is handed to the RPC server as its transport; RPC_UNINIT and
    // RPC_CLIENT_GONE go to the same server.
    return rpc_server_start(static_cast<const rpc_transport *>(values.pointer));
}
int stop_rpc(user_context *, const option_values &) { return rpc_server_stop(); }
int rpc_client_gone(user_context *, const option_values &values) { return rpc_server_client_gone(values.pointer); }

int get_version(user_context *, void *out)
{
    *static_cast<const char **>(out) = KWVAPORA_VERSION;
    return 0;
}
int dup_version(user_context *, char **out) { return kwvc_strdup(KWVAPORA_VERSION, out); }

// KWVC_OPTION(USE_SSL) expands to KWVAPORA_OPT_USE_SSL, "KWVAPORA_OPT_USE_SSL", filling both the
// number and the name of a row.
#define KWVC_OPTION(name) KWVAPORA_OPT_##name, "KWVAPORA_OPT_" #name

// Numbers 5 and 21 have no row: like any unknown number they give 22.
const option_row option_table[] = {
    {KWVC_OPTION(USE_SSL), value_kind::integer, set_use_ssl, always_one, nullptr, false},
    {KWVC_OPTION(PROXY_NAME), value_kind::text, set_proxy_name, nullptr, dup_proxy_name, true},
    {KWVC_OPTION(PROXY_USER), value_kind::secret, set_proxy_user, nullptr, nullptr, false},
    {KWVC_OPTION(PROXY_PASS), value_kind::secret, set_proxy_pass, nullptr, nullptr, false},
    {KWVC_OPTION(SERVER_NAME), value_kind::text, set_server_name, nullptr, dup_server_name, true},
    {KWVC_OPTION(LOAD_TOKEN), value_kind::none, not_built, nullptr, nullptr, false},
    {KWVC_OPTION(TOKEN_CB), value_kind::none, not_built, nullptr, nullptr, false},
    {KWVC_OPTION(ADD_CLOUD_UP_CB), value_kind::callback, add_cloud_up, nullptr, nullptr, false},
    {KWVC_OPTION(DEL_CLOUD_UP_CB), value_kind::function, del_cloud_up, nullptr, nullptr, false},
    {KWVC_OPTION(INI_PATH), value_kind::text, set_ini_path, nullptr, dup_ini_path, true},
    {KWVC_OPTION(PROXY), value_kind::triple, set_proxy, nullptr, dup_proxy_name, true},
    {KWVC_OPTION(CLIENT_ID), value_kind::secret, set_client_id, nullptr, dup_client_id, true},
    {KWVC_OPTION(DELETE_UPLOAD), value_kind::integer, set_delete_upload, get_delete_upload, nullptr, false},
    {KWVC_OPTION(FORK_SUPPORT), value_kind::integer, set_fork_support, nullptr, nullptr, false},
    {KWVC_OPTION(UPLOAD_RW_TIMEOUT), value_kind::integer, set_upload_timeout, get_upload_timeout, nullptr, false},
    {KWVC_OPTION(SSL_CAFILE), value_kind::text, set_ca_file, nullptr, dup_ca_file, true},
    {KWVC_OPTION(SSL_CADIR), value_kind::text, set_ca_dir, nullptr, dup_ca_dir, true},
    {KWVC_OPTION(SSL_VERIFY_CERTS), value_kind::none, not_built, nullptr, nullptr, false},
    {KWVC_OPTION(ALLOW_PLAIN_TEXT_UPLOAD), value_kind::integer, set_plain_upload, nullptr, nullptr, false},
    {KWVC_OPTION(CTX_UPLOADS), value_kind::none, nullptr, get_active_uploads, nullptr, false},
    {KWVC_OPTION(CTX_WAIT_4_UPLOADS), value_kind::integer, set_wait_uploads, nullptr, nullptr, false},
    {KWVC_OPTION(ADD_CLOUD_DOWN_CB), value_kind::callback, add_cloud_down, nullptr, nullptr, false},
    {KWVC_OPTION(DEL_CLOUD_DOWN_CB), value_kind::function, del_cloud_down, nullptr, nullptr, false},
    {KWVC_OPTION(FORCE_BOOTSTRAP), value_kind::none, force_bootstrap, nullptr, nullptr, false},
    {KWVC_OPTION(FORCE_APPLY_SETTINGS), value_kind::integer, set_force_apply, nullptr, nullptr, false},
    {KWVC_OPTION(LOCAL_CLOUD), value_kind::text, set_local_cloud_option, nullptr, dup_local_cloud, true},
    {KWVC_OPTION(USE_CB_THREAD), value_kind::integer, set_use_cb_thread, nullptr, nullptr, false},
    {KWVC_OPTION(DELETE_UPLOAD_CB), value_kind::callback, set_delete_upload_cb, nullptr, nullptr, false},
    {KWVC_OPTION(CLOUD_STATUS), value_kind::none, nullptr, get_cloud_status, nullptr, false},
    {KWVC_OPTION(SSL_STRONG_CIPHERS), value_kind::integer, set_strong_ciphers, nullptr, nullptr, false},
    {KWVC_OPTION(SSL_SESSION_CACHE), value_kind::integer, set_session_cache, nullptr, nullptr, false},
    {KWVC_OPTION(LOCAL_CLOUD_SSL), value_kind::integer, set_local_cloud_ssl, nullptr, nullptr, false},
    {KWVC_OPTION(SSL_SHARED_INIT), value_kind::none, not_built, nullptr, nullptr, false},
    {KWVC_OPTION(SSL_STATIC_LINK), value_kind::none, nullptr, always_one, nullptr, false},
    {KWVC_OPTION(ACCEPT_DNS_TRUNCATE), value_kind::integer, set_accept_dns_truncate, get_accept_dns_truncate, nullptr,
     false},
    {KWVC_OPTION(INI_PATH_W), value_kind::none, not_built, nullptr, dup_not_built, true},
    {KWVC_OPTION(LOCAL_CLOUD_PROXY), value_kind::triple, set_local_cloud_proxy, nullptr, nullptr, true},
    {KWVC_OPTION(SUSPEND_ALL), value_kind::integer, set_suspend_all, get_suspend_all, nullptr, false},
    {KWVC_OPTION(WAIT_FIRST_BOOTSTRAP), value_kind::integer, set_wait_first_bootstrap, get_wait_first_bootstrap, nullptr,
     false},
    {KWVC_OPTION(RPC_INIT), value_kind::pointer, start_rpc, nullptr, nullptr, false},
    {KWVC_OPTION(RPC_UNINIT), value_kind::none, stop_rpc, nullptr, nullptr, false},
    {KWVC_OPTION(RPC_CLIENT_GONE), value_kind::pointer, rpc_client_gone, nullptr, nullptr, false},
    {KWVC_OPTION(VERSION_STRING), value_kind::none, nullptr, get_version, dup_version, true},
};

#undef KWVC_OPTION

// The first row with the number wins; kwvc_option_table_check reports any number that has more
// than one row.
const option_row *row_of(uint32_t option)
{
    for (const option_row &row : option_table)
        if (row.number == option)
            return &row;
    return nullptr;
}

// Reads exactly what the kind calls for, so the caller's arguments must match the option, and an
// unknown option reads none. Functions are read with a function-pointer type, the type callers
// pass, and only then cast to void *.
option_values read_values(value_kind kind, va_list args)
{
    option_values values;
    switch (kind) {
    case value_kind::none:
        break;
    case value_kind::integer:
        values.integer = va_arg(args, int);
        break;
    case value_kind::text:
    case value_kind::secret:
        values.text = va_arg(args, const char *);
        break;
    case value_kind::callback:
        values.pointer = reinterpret_cast<void *>(va_arg(args, void (*)(void *)));
        values.user_data = va_arg(args, void *);
        break;
    case value_kind::function:
        values.pointer = reinterpret_cast<void *>(va_arg(args, void (*)(void *)));
        break;
    case value_kind::triple:
        values.text = va_arg(args, const char *);
        values.user = va_arg(args, const char *);
        values.password = va_arg(args, const char *);
        break;
    case value_kind::pointer:
        values.pointer = va_arg(args, void *);
        break;
    }
    return values;
}

// One of three forms by the kind of value, at level 2 on success and as an
// error with the code's text on failure.
void log_call(user_context *uc, uint32_t option, value_kind kind, const option_values &values, int rc)
{
    if (!g_kwvc_log)
        return;
    char scratch[48];
    // scratch receives the generated name when the option has no row.
    const char *name = kwvc_option_name(option, scratch, sizeof scratch);
    const char *function = "kwvapora_set_optionv";
    bool as_text = kind == value_kind::text || kind == value_kind::triple;
    bool as_pointer = kind == value_kind::secret || kind == value_kind::callback || kind == value_kind::function ||
                      kind == value_kind::pointer;
    // A secret is printed as the pointer of its text, never as its characters; a triple prints
    // only its host.
    const void *pointer = kind == value_kind::secret ? static_cast<const void *>(values.text) : values.pointer;
    const char *text = values.text ? values.text : "(null)";
    if (rc == 0) {
        if (as_text)
            KWVC_LOG_FN(2, function, "(%p, %d (%s), '%s', ... ) => 0 \n", (void *)uc, (int)option, name, text);
        else if (as_pointer)
            KWVC_LOG_FN(2, function, "(%p, %d (%s), %p, ... ) => 0 \n", (void *)uc, (int)option, name, pointer);
        else
            KWVC_LOG_FN(2, function, "(%p, %d (%s), %d ... ) => 0 \n", (void *)uc, (int)option, name, values.integer);
        return;
    }
    if (as_text)
        KWVC_ERR_FN(function, "(%p, %d (%s), '%s', ... ) => %d %s\n", (void *)uc, (int)option, name, text, rc,
                    kwvc_strerror(rc));
    else if (as_pointer)
        KWVC_ERR_FN(function, "(%p, %d (%s), %p, ... ) => %d %s\n", (void *)uc, (int)option, name, pointer, rc,
                    kwvc_strerror(rc));
    else
        KWVC_ERR_FN(function, "(%p, %d (%s), %d ... ) => %d %s\n", (void *)uc, (int)option, name, values.integer, rc,
                    kwvc_strerror(rc));
}

} // namespace

// Enumerated means 1 to KWVC_OPTION_LAST except the two retired numbers, plus VERSION_STRING,
// which passes on its own test.
bool kwvc_option_enumerated(uint32_t option)
{
    constexpr uint32_t retired[] = {5, 21};
    if (option == KWVAPORA_OPT_VERSION_STRING)
        return true;
    return option >= 1 && option <= KWVC_OPTION_LAST && std::find(std::begin(retired), std::end(retired), option) ==
                                                              std::end(retired);
}

// Returns the first number at fault, or 0 when all pass. Each given number must be enumerated and
// appear once, then every enumerated number must appear once, then VERSION_STRING must: with {1,
// 1} the first loop returns 1.
uint32_t kwvc_option_numbers_check(const uint32_t *numbers, size_t count)
{
    auto rows_of = [&](uint32_t option) { return std::count(numbers, numbers + count, option); };
    for (size_t i = 0; i < count; ++i)
        if (!kwvc_option_enumerated(numbers[i]) || rows_of(numbers[i]) != 1)
            return numbers[i];
    for (uint32_t option = 1; option <= KWVC_OPTION_LAST; ++option)
        if (kwvc_option_enumerated(option) && rows_of(option) != 1)
            return option;
    return rows_of(KWVAPORA_OPT_VERSION_STRING) == 1 ? 0 : (uint32_t)KWVAPORA_OPT_VERSION_STRING;
}

// Copies the row numbers into an array the size of the table and checks them; 0 means every number
// has exactly one row.
uint32_t kwvc_option_table_check()
{
    uint32_t numbers[std::size(option_table)];
    for (size_t i = 0; i < std::size(option_table); ++i)
        numbers[i] = option_table[i].number;
    return kwvc_option_numbers_check(numbers, std::size(option_table));
}

// A known option returns its row's constant name. An unknown one is written into scratch as
// KWVAPORA_OPT_UNKNOWN_ followed by the number, cut to size.
const char *kwvc_option_name(uint32_t option, char *scratch, size_t size)
{
    if (const option_row *row = row_of(option))
        return row->name;
    snprintf(scratch, size, "KWVAPORA_OPT_UNKNOWN_%u", option);
    return scratch;
}

// An unknown option consumes no arguments and, like a row without a setter, gives KWVAPORA_EINVAL.
// KWVC_UNCHANGED becomes 0 before logging, so it is logged as success.
int kwvc_option_set(user_context_t *uc, uint32_t option, va_list args)
{
    const option_row *row = row_of(option);
    value_kind kind = row ? row->kind : value_kind::none;
    option_values values = read_values(kind, args);
    int rc = row && row->set ? row->set(uc, values) : KWVAPORA_EINVAL;
    if (rc == KWVC_UNCHANGED)
        rc = 0;
    log_call(uc, option, kind, values, rc);
    return rc;
}

// No row or no getter gives KWVAPORA_EINVAL. out has the getter's type: int32_t for flags and
// counts, a text pointer for the version.
int kwvc_option_get(user_context_t *uc, uint32_t option, void *out)
{
    const option_row *row = row_of(option);
    return row && row->get ? row->get(uc, out) : KWVAPORA_EINVAL;
}

// The copier allocates; kwvc_option_frees says whether the caller frees the copy.
int kwvc_option_dup(user_context_t *uc, uint32_t option, char **out)
{
    const option_row *row = row_of(option);
    return row && row->dup ? row->dup(uc, out) : KWVAPORA_EINVAL;
}

// False for unknown options.
bool kwvc_option_frees(uint32_t option)
{
    const option_row *row = row_of(option);
    return row && row->frees;
}
