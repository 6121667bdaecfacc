// The exported interface: handles, asks, pushes, options, texts and the
// JSON helpers.
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <jansson.h>
#include <new>
#include <sys/time.h>

#include "bootstrap.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "request.h"
#include "rpc/rpc_server.h"
#include "settings.h"
#include "sync_lane.h"
#include "ssl/ssl_ctx.h"
#include "unix/at_fork.h"
#include "unix/kwvc_log.h"
#include "upload/upload.h"
#include "user_context.h"

namespace {

constexpr size_t KWVC_JSON_PATH_MAX = 1023;

// ---- handles -----------------------------------------------------------------

struct sync_waiter {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool done;
    std::atomic<int32_t> refs;
    kwvapora_response_t *response;
};

void sync_waiter_unref(sync_waiter *waiter)
{
    if (waiter->refs.fetch_sub(1) != 1)
        return;
    pthread_cond_destroy(&waiter->cond);
    pthread_mutex_destroy(&waiter->mutex);
    delete waiter;
}

void kwvc_sync_response_cb(kwvapora_response_t *response, void *user_data)
{
    auto *waiter = static_cast<sync_waiter *>(user_data);
    pthread_mutex_lock(&waiter->mutex);
    waiter->response = response;
    waiter->done = true;
    pthread_cond_signal(&waiter->cond);
    pthread_mutex_unlock(&waiter->mutex);
    sync_waiter_unref(waiter);
}

// The response of a finished synchronous ask becomes the caller's result.
int sync_result(const kwvapora_request_t *request, kwvapora_response_t *response, kwvapora_response_t **out,
                bool logging, const timeval &start)
{
    int rc;
    if (!response) {
        rc = KWVAPORA_ENOMEM;
    } else if (response->rc) {
        rc = response->rc;
        kwvapora_free_response(response);
    } else {
        rc = 0;
        *out = response;
    }
    if (logging) {
        uint64_t elapsed = kwvc_elapsed_ms(start);
        if ((double)elapsed > 0.7 * (double)request->timeout_ms)
            KWVC_WARN_FN("__kwvapora_ask", "request to %s took %u ms, user timeout was %u, rc = %d\n",
                         request->name ? request->name : "", (unsigned)elapsed, request->timeout_ms, rc);
    }
    return rc;
}

int sync_ask(user_context_t *handle, const kwvapora_request_t *request, kwvapora_response_t **out, uint32_t mode)
{
    if (!handle || !request || !out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    // The network thread answers every ask: waiting on it from it never ends.
    if (global_state_on_network_thread())
        return KWVAPORA_EINVAL;
    timeval start{};
    bool logging = g_kwvc_log != nullptr;
    if (logging)
        gettimeofday(&start, nullptr);
    if (global_state_on_callback_thread())
        mode |= KWVC_MODE_ON_CB_THREAD;
    kwvc_request *prepared = nullptr;
    int rc = request_prepare(handle, request, kwvc_sync_response_cb, nullptr, mode | KWVC_MODE_SYNC, &prepared);
    if (rc)
        return rc;

    // On the caller's own thread when it can; else on the network thread's road.
    kwvapora_response_t *response = nullptr;
    rc = sync_lane_ask(handle, prepared, &response);
    if (rc != KWVC_LANE_DECLINED)
        return rc == KWVAPORA_ECANCELED && !response ? rc : sync_result(request, response, out, logging, start);

    auto *waiter = new (std::nothrow) sync_waiter;
    if (!waiter) {
        prepared->callback = nullptr;
        request_unref(prepared);
        return KWVAPORA_ENOMEM;
    }
    pthread_mutex_init(&waiter->mutex, nullptr);
    pthread_cond_init(&waiter->cond, nullptr);
    waiter->done = false;
    waiter->refs.store(2);
    waiter->response = nullptr;
    prepared->user_data = waiter;
    rc = request_enqueue(handle, prepared);
    if (rc) {
        sync_waiter_unref(waiter);
        sync_waiter_unref(waiter);
        return rc;
    }
    pthread_mutex_lock(&waiter->mutex);
    while (!waiter->done)
        pthread_cond_wait(&waiter->cond, &waiter->mutex);
    response = waiter->response;
    pthread_mutex_unlock(&waiter->mutex);
    sync_waiter_unref(waiter);
    return sync_result(request, response, out, logging, start);
}

struct uninit_handoff {
    uc_uninit_record record;
};

void finish_uninit(uc_uninit_record *record)
{
    global_lock();
    while (record->waiting && !record->done)
        pthread_cond_wait(&record->cond, &global_mutex);
    uint32_t generation = global_state.generation;
    global_state_uninit_nolock();
    bool torn_down = global_state.generation != generation;
    global_unlock();
    if (record->waiting)
        pthread_cond_destroy(&record->cond);
    // The connections this thread kept for its synchronous asks go with the
    // library they belong to.
    if (torn_down)
        sync_lane_drop_kept();
}

void *finish_uninit_thread(void *arg)
{
    auto *handoff = static_cast<uninit_handoff *>(arg);
    finish_uninit(&handoff->record);
    delete handoff;
    return nullptr;
}

// ---- options -------------------------------------------------------------------

const char *option_name(uint32_t option, char *scratch, size_t size)
{
    static const char *const names[] = {
        nullptr, "KWVAPORA_OPT_USE_SSL", "KWVAPORA_OPT_PROXY_NAME", "KWVAPORA_OPT_PROXY_USER",
        "KWVAPORA_OPT_PROXY_PASS", nullptr, "KWVAPORA_OPT_SERVER_NAME", "KWVAPORA_OPT_LOAD_TOKEN",
        "KWVAPORA_OPT_TOKEN_CB", "KWVAPORA_OPT_ADD_CLOUD_UP_CB", "KWVAPORA_OPT_DEL_CLOUD_UP_CB",
        "KWVAPORA_OPT_INI_PATH", "KWVAPORA_OPT_PROXY", "KWVAPORA_OPT_CLIENT_ID", "KWVAPORA_OPT_DELETE_UPLOAD",
        "KWVAPORA_OPT_FORK_SUPPORT", "KWVAPORA_OPT_UPLOAD_RW_TIMEOUT", "KWVAPORA_OPT_SSL_CAFILE",
        "KWVAPORA_OPT_SSL_CADIR", "KWVAPORA_OPT_SSL_VERIFY_CERTS", "KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD", nullptr,
        "KWVAPORA_OPT_CTX_UPLOADS", "KWVAPORA_OPT_CTX_WAIT_4_UPLOADS", "KWVAPORA_OPT_ADD_CLOUD_DOWN_CB",
        "KWVAPORA_OPT_DEL_CLOUD_DOWN_CB", "KWVAPORA_OPT_FORCE_BOOTSTRAP", "KWVAPORA_OPT_FORCE_APPLY_SETTINGS",
        "KWVAPORA_OPT_LOCAL_CLOUD", "KWVAPORA_OPT_USE_CB_THREAD", "KWVAPORA_OPT_DELETE_UPLOAD_CB",
        "KWVAPORA_OPT_CLOUD_STATUS", "KWVAPORA_OPT_SSL_STRONG_CIPHERS", "KWVAPORA_OPT_SSL_SESSION_CACHE",
        "KWVAPORA_OPT_LOCAL_CLOUD_SSL", "KWVAPORA_OPT_SSL_SHARED_INIT", "KWVAPORA_OPT_SSL_STATIC_LINK",
        "KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE", "KWVAPORA_OPT_INI_PATH_W", "KWVAPORA_OPT_LOCAL_CLOUD_PROXY",
        "KWVAPORA_OPT_SUSPEND_ALL", "KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP", "KWVAPORA_OPT_RPC_INIT",
        "KWVAPORA_OPT_RPC_UNINIT"};
    if (option == KWVAPORA_OPT_VERSION_STRING)
        return "KWVAPORA_OPT_VERSION_STRING";
    if (option < sizeof names / sizeof names[0] && names[option])
        return names[option];
    snprintf(scratch, size, "KWVAPORA_OPT_UNKNOWN_%u", option);
    return scratch;
}

int rebootstrap()
{
    int rc = start_bootstrap(BOOTSTRAP_SETTINGS_CHANGED);
    return rc == KWVAPORA_EALREADY || rc == KWVAPORA_EINPROGRESS ? 0 : rc;
}

int rebootstrap_if_changed(int rc) { return rc == 0 ? rebootstrap() : rc == KWVC_UNCHANGED ? 0 : rc; }

int set_string_option(int (*setter)(const char *), const char *value)
{
    global_lock();
    int rc = setter(value);
    global_unlock();
    return rc;
}

int set_bool_flag(bool *slot, int value)
{
    global_lock();
    *slot = value != 0;
    global_unlock();
    return 0;
}

enum class log_form { text, pointer, integer };

struct option_call {
    log_form form = log_form::integer;
    const char *text = nullptr;
    const void *pointer = nullptr;
    int integer = 0;
};

int set_proxy_triple(const char *name, const char *user, const char *password)
{
    global_lock();
    int rc_name = set_proxy_name_nolock(name);
    KWVC_LOG(2, "set proxy name: %s ( rc = %d )\n", name ? name : "(null)", rc_name);
    int rc = rc_name == KWVC_UNCHANGED ? 0 : rc_name;
    int rc_user = KWVC_UNCHANGED, rc_pass = KWVC_UNCHANGED;
    if (rc == 0) {
        rc_user = set_proxy_user_nolock(user);
        KWVC_LOG(2, "set proxy user: %s ( rc = %d )\n", user ? "<redacted>" : "(null)", rc_user);
        rc = rc_user == KWVC_UNCHANGED ? 0 : rc_user;
    }
    if (rc == 0) {
        rc_pass = set_proxy_pass_nolock(password);
        KWVC_LOG(2, "set proxy pass: %p ( rc = %d )\n", (const void *)password, rc_pass);
        rc = rc_pass == KWVC_UNCHANGED ? 0 : rc_pass;
    }
    global_unlock();
    if (rc)
        return rc;
    return rc_name == KWVC_UNCHANGED && rc_user == KWVC_UNCHANGED && rc_pass == KWVC_UNCHANGED ? 0 : rebootstrap();
}

int set_client_id(const char *text)
{
    global_lock();
    uint32_t status = global_state.benchmark_status;
    int rc = set_client_id_nolock(text);
    global_unlock();
    if (rc == 0)
        runtime_settings_reconfiguration();
    if ((rc == 0 || rc == KWVC_UNCHANGED) && (status == KWVAPORA_ECLIENTID || status == KWVAPORA_EDISCLIENTID || status == KWVAPORA_EMISCLIENTID))
        return rebootstrap();
    return rc == KWVC_UNCHANGED ? 0 : rc;
}

int set_certificate_location(int (*setter)(const char *), const char *path)
{
    int rc = setter(path);
    if (rc)
        return rc;
    global_lock();
    uint32_t status = global_state.benchmark_status;
    global_unlock();
    return status ? rebootstrap() : 0;
}

int set_option(user_context_t *uc, uint32_t option, va_list args, option_call &call)
{
    switch (option) {
    case KWVAPORA_OPT_USE_SSL:
    case KWVAPORA_OPT_LOCAL_CLOUD_SSL: {
        call.integer = va_arg(args, int);
        if (uc) {
            user_context_set_tls(uc, call.integer != 0);
            return 0;
        }
        if (option == KWVAPORA_OPT_LOCAL_CLOUD_SSL)
            return KWVAPORA_EINVAL;
        return set_bool_flag(&global_state.use_ssl_default, call.integer);
    }
    case KWVAPORA_OPT_PROXY_NAME:
        call.form = log_form::text;
        call.text = va_arg(args, const char *);
        return rebootstrap_if_changed(set_string_option(set_proxy_name_nolock, call.text));
    case KWVAPORA_OPT_PROXY_USER:
        call.form = log_form::pointer;
        call.pointer = va_arg(args, const char *);
        return rebootstrap_if_changed(set_string_option(set_proxy_user_nolock, (const char *)call.pointer));
    case KWVAPORA_OPT_PROXY_PASS:
        call.form = log_form::pointer;
        call.pointer = va_arg(args, const char *);
        return rebootstrap_if_changed(set_string_option(set_proxy_pass_nolock, (const char *)call.pointer));
    case KWVAPORA_OPT_SERVER_NAME:
        call.form = log_form::text;
        call.text = va_arg(args, const char *);
        if (!call.text)
            return KWVAPORA_EINVAL;
        return rebootstrap_if_changed(set_string_option(set_server_name_nolock, call.text));
    case KWVAPORA_OPT_LOAD_TOKEN:
    case KWVAPORA_OPT_TOKEN_CB:
    case KWVAPORA_OPT_SSL_VERIFY_CERTS:
    case KWVAPORA_OPT_SSL_SHARED_INIT:
    case KWVAPORA_OPT_INI_PATH_W:
        return KWVAPORA_ENOSYS;
    case KWVAPORA_OPT_ADD_CLOUD_UP_CB:
    case KWVAPORA_OPT_ADD_CLOUD_DOWN_CB: {
        call.form = log_form::pointer;
        auto callback = va_arg(args, kwvapora_cloud_cb_t);
        void *user_data = va_arg(args, void *);
        call.pointer = reinterpret_cast<const void *>(callback);
        kwvc_list *list = option == KWVAPORA_OPT_ADD_CLOUD_UP_CB ? &global_state.cloud_up : &global_state.cloud_down;
        return add_generic_cb(list, callback, user_data, nullptr, nullptr);
    }
    case KWVAPORA_OPT_DEL_CLOUD_UP_CB:
    case KWVAPORA_OPT_DEL_CLOUD_DOWN_CB: {
        call.form = log_form::pointer;
        auto callback = va_arg(args, kwvapora_cloud_cb_t);
        call.pointer = reinterpret_cast<const void *>(callback);
        kwvc_list *list = option == KWVAPORA_OPT_DEL_CLOUD_UP_CB ? &global_state.cloud_up : &global_state.cloud_down;
        return del_generic_cb(list, callback);
    }
    case KWVAPORA_OPT_INI_PATH:
        call.form = log_form::text;
        call.text = va_arg(args, const char *);
        return rebootstrap_if_changed(set_kwvc_ini_path(call.text));
    case KWVAPORA_OPT_PROXY: {
        call.form = log_form::text;
        call.text = va_arg(args, const char *);
        const char *user = va_arg(args, const char *);
        const char *password = va_arg(args, const char *);
        return set_proxy_triple(call.text, user, password);
    }
    case KWVAPORA_OPT_CLIENT_ID:
        call.form = log_form::pointer;
        call.pointer = va_arg(args, const char *);
        return set_client_id((const char *)call.pointer);
    case KWVAPORA_OPT_DELETE_UPLOAD:
    case KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD:
    case KWVAPORA_OPT_CTX_WAIT_4_UPLOADS: {
        call.integer = va_arg(args, int);
        if (!uc)
            return KWVAPORA_EINVAL;
        uint32_t flag = option == KWVAPORA_OPT_DELETE_UPLOAD        ? UC_DELETE_UPLOAD
                        : option == KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD ? UC_PLAIN_UPLOAD
                                                                         : UC_WAIT_UPLOADS;
        user_context_set_flag(uc, flag, call.integer != 0);
        return 0;
    }
    case KWVAPORA_OPT_FORK_SUPPORT:
        call.integer = va_arg(args, int);
        kwvc_fork_support(call.integer != 0);
        return 0;
    case KWVAPORA_OPT_UPLOAD_RW_TIMEOUT:
        call.integer = va_arg(args, int);
        if (!uc)
            return KWVAPORA_EINVAL;
        user_context_set_upload_timeout(uc, (uint32_t)call.integer);
        return 0;
    case KWVAPORA_OPT_SSL_CAFILE:
    case KWVAPORA_OPT_SSL_CADIR:
        call.form = log_form::text;
        call.text = va_arg(args, const char *);
        return set_certificate_location(option == KWVAPORA_OPT_SSL_CAFILE ? ssl_set_cafile : ssl_set_cadir,
                                        call.text);
    case KWVAPORA_OPT_FORCE_BOOTSTRAP:
        return rebootstrap();
    case KWVAPORA_OPT_FORCE_APPLY_SETTINGS:
        call.integer = va_arg(args, int);
        return set_bool_flag(&global_state.force_apply, call.integer);
    case KWVAPORA_OPT_LOCAL_CLOUD:
        call.form = log_form::text;
        call.text = va_arg(args, const char *);
        return uc ? set_local_cloud(uc, call.text) : KWVAPORA_EINVAL;
    case KWVAPORA_OPT_USE_CB_THREAD: {
        call.integer = va_arg(args, int);
        if (uc)
            return KWVAPORA_EINVAL;
        global_lock();
        int rc = global_state.ref_count ? KWVAPORA_EBUSY : 0;
        if (rc == 0)
            global_state.use_cb_thread = call.integer != 0;
        global_unlock();
        return rc;
    }
    case KWVAPORA_OPT_DELETE_UPLOAD_CB: {
        call.form = log_form::pointer;
        auto callback = va_arg(args, kwvapora_delete_upload_cb_t);
        void *context = va_arg(args, void *);
        call.pointer = reinterpret_cast<const void *>(callback);
        if (!uc)
            return KWVAPORA_EINVAL;
        user_context_set_delete_upload_cb(uc, callback, context);
        return 0;
    }
    case KWVAPORA_OPT_SSL_STRONG_CIPHERS:
        call.integer = va_arg(args, int);
        return ssl_set_strong_ciphers(call.integer);
    case KWVAPORA_OPT_SSL_SESSION_CACHE:
        call.integer = va_arg(args, int);
        return ssl_cache_set_enabled(call.integer);
    case KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE:
        call.integer = va_arg(args, int);
        set_bool_flag(&global_state.accept_dns_truncate, call.integer);
        return rebootstrap();
    case KWVAPORA_OPT_LOCAL_CLOUD_PROXY: {
        call.form = log_form::text;
        call.text = va_arg(args, const char *);
        const char *user = va_arg(args, const char *);
        const char *password = va_arg(args, const char *);
        return uc ? set_proxy_for_local_cloud(uc, call.text, user, password) : KWVAPORA_EINVAL;
    }
    case KWVAPORA_OPT_SUSPEND_ALL: {
        call.integer = va_arg(args, int);
        global_lock();
        bool was = global_state.suspend_all;
        global_state.suspend_all = call.integer != 0;
        global_unlock();
        return was && !call.integer ? rebootstrap() : 0;
    }
    case KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP:
        call.integer = va_arg(args, int);
        return set_bool_flag(&global_state.wait_first_bootstrap, call.integer);
    case KWVAPORA_OPT_RPC_INIT:
        call.form = log_form::pointer;
        call.pointer = va_arg(args, const rpc_transport *);
        return rpc_server_start(static_cast<const rpc_transport *>(call.pointer));
    case KWVAPORA_OPT_RPC_UNINIT:
        return rpc_server_stop();
    default:
        return KWVAPORA_EINVAL;
    }
}

void log_option(user_context_t *uc, uint32_t option, const option_call &call, int rc)
{
    if (!g_kwvc_log)
        return;
    char scratch[48];
    const char *name = option_name(option, scratch, sizeof scratch);
    const char *function = "kwvapora_set_optionv";
    if (rc == 0) {
        switch (call.form) {
        case log_form::text:
            KWVC_LOG_FN(2, function, "(%p, %d (%s), '%s', ... ) => 0 \n", (void *)uc, (int)option, name,
                        call.text ? call.text : "(null)");
            break;
        case log_form::pointer:
            KWVC_LOG_FN(2, function, "(%p, %d (%s), %p, ... ) => 0 \n", (void *)uc, (int)option, name, call.pointer);
            break;
        case log_form::integer:
            KWVC_LOG_FN(2, function, "(%p, %d (%s), %d ... ) => 0 \n", (void *)uc, (int)option, name, call.integer);
            break;
        }
        return;
    }
    switch (call.form) {
    case log_form::text:
        KWVC_ERR_FN(function, "(%p, %d (%s), '%s', ... ) => %d %s\n", (void *)uc, (int)option, name,
                    call.text ? call.text : "(null)", rc, kwvc_strerror(rc));
        break;
    case log_form::pointer:
        KWVC_ERR_FN(function, "(%p, %d (%s), %p, ... ) => %d %s\n", (void *)uc, (int)option, name, call.pointer, rc,
                    kwvc_strerror(rc));
        break;
    case log_form::integer:
        KWVC_ERR_FN(function, "(%p, %d (%s), %d ... ) => %d %s\n", (void *)uc, (int)option, name, call.integer, rc,
                    kwvc_strerror(rc));
        break;
    }
}

int dup_global(char *const *slot, char **out)
{
    global_lock();
    int rc = kwvc_strdup(*slot, out);
    global_unlock();
    return rc;
}

json_t *as_json(kwvapora_json_t *value) { return reinterpret_cast<json_t *>(value); }
kwvapora_json_t *as_handle(json_t *value) { return reinterpret_cast<kwvapora_json_t *>(value); }

} // namespace

extern "C" {

KWVAPORA_API int kwvapora_init(user_context_t **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    int rc = global_state_init();
    if (rc)
        return rc;
    user_context *uc = nullptr;
    rc = user_context_alloc(&uc);
    if (rc) {
        global_lock();
        global_state_uninit_nolock();
        global_unlock();
        return rc;
    }
    global_lock();
    if (global_state.use_ssl_default)
        uc->flags |= UC_TLS;
    if (global_state.flags & GLOBAL_STATE_F_QUEUE_CB_TH)
        uc->flags |= UC_CB_THREAD;
    bool first = kwvc_list_empty(&global_state.contexts);
    kwvc_list_add_head(&global_state.contexts, &uc->link);
    if (first)
        ssl_global_init();
    global_unlock();
    if (first)
        start_bootstrap(BOOTSTRAP_APPLICATION_INIT);
    *out = uc;
    return 0;
}

KWVAPORA_API int kwvapora_uninit(user_context_t *uc)
{
    if (!uc)
        return 0;
    // From a callback the library's own threads must go on to free the
    // handle: the rest of the teardown is handed to a thread of its own.
    bool hand_off = global_state_on_library_thread();
    uninit_handoff *handoff = hand_off ? new (std::nothrow) uninit_handoff{} : nullptr;
    uc_uninit_record local{};
    uc_uninit_record *record = handoff ? &handoff->record : &local;
    record->waiting = pthread_cond_init(&record->cond, nullptr) == 0;
    record->done = false;

    pthread_mutex_lock(&uc->mutex);
    if (uc->flags & UC_WAIT_UPLOADS) {
        while (uc->active_uploads) {
            KWVC_LOG(2, "wait for %d uploads\n", (int)uc->active_uploads);
            pthread_cond_wait(&uc->cond, &uc->mutex);
        }
    }
    uc->flags |= UC_CLOSING;
    if (record->waiting && (handoff || !hand_off))
        uc->uninit_record = record;
    pthread_mutex_unlock(&uc->mutex);

    if (upload_thread_exists())
        upload_uninit_context(uc);
    else
        user_context_signal_uninit(uc);

    if (hand_off) {
        pthread_t thread;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        bool started = handoff && pthread_create(&thread, &attributes, finish_uninit_thread, handoff) == 0;
        pthread_attr_destroy(&attributes);
        if (!started) {
            // No thread to finish on: keep the process-wide state rather than wait here.
            KWVC_ERR("teardown of %p left to the next uninit\n", (void *)uc);
            if (handoff) {
                pthread_mutex_lock(&uc->mutex);
                uc->uninit_record = nullptr;
                pthread_mutex_unlock(&uc->mutex);
                if (handoff->record.waiting)
                    pthread_cond_destroy(&handoff->record.cond);
                delete handoff;
            }
        }
        return 0;
    }
    finish_uninit(record);
    return 0;
}

KWVAPORA_API int kwvapora_ask(user_context_t *h, const kwvapora_request_t *r, kwvapora_response_t **out)
{
    return sync_ask(h, r, out, KWVC_MODE_AUTO);
}

KWVAPORA_API int kwvapora_ask_json(user_context_t *h, const kwvapora_request_t *r, kwvapora_response_t **out)
{
    return sync_ask(h, r, out, KWVC_MODE_JSON);
}

KWVAPORA_API int kwvapora_ask_bin(user_context_t *h, const kwvapora_request_t *r, kwvapora_response_t **out)
{
    return sync_ask(h, r, out, KWVC_MODE_BINARY);
}

KWVAPORA_API int kwvapora_ask_async(user_context_t *h, const kwvapora_request_t *r, kwvapora_callback_t cb, void *u)
{
    return h && r ? request_perform(h, r, cb, u, KWVC_MODE_AUTO) : KWVAPORA_EINVAL;
}

KWVAPORA_API int kwvapora_ask_json_async(user_context_t *h, const kwvapora_request_t *r, kwvapora_callback_t cb,
                                         void *u)
{
    return h && r ? request_perform(h, r, cb, u, KWVC_MODE_JSON) : KWVAPORA_EINVAL;
}

KWVAPORA_API int kwvapora_ask_bin_async(user_context_t *h, const kwvapora_request_t *r, kwvapora_callback_t cb,
                                        void *u)
{
    return h && r ? request_perform(h, r, cb, u, KWVC_MODE_BINARY) : KWVAPORA_EINVAL;
}

KWVAPORA_API int kwvapora_push_info(user_context_t *h, const kwvapora_request_t *r)
{
    return h && r ? request_perform(h, r, nullptr, nullptr, KWVC_MODE_AUTO) : KWVAPORA_EINVAL;
}

KWVAPORA_API int kwvapora_push_json(user_context_t *h, const kwvapora_request_t *r)
{
    return h && r ? request_perform(h, r, nullptr, nullptr, KWVC_MODE_JSON) : KWVAPORA_EINVAL;
}

KWVAPORA_API int kwvapora_push_bin(user_context_t *h, const kwvapora_request_t *r)
{
    return h && r ? request_perform(h, r, nullptr, nullptr, KWVC_MODE_BINARY) : KWVAPORA_EINVAL;
}

KWVAPORA_API const char *kwvapora_text(int32_t code) { return kwvc_strerror(code); }

KWVAPORA_API int kwvapora_set_optionv(user_context_t *uc, uint32_t option, va_list args)
{
    option_call call;
    int rc = set_option(uc, option, args, call);
    if (rc == KWVC_UNCHANGED)
        rc = 0;
    log_option(uc, option, call, rc);
    return rc;
}

KWVAPORA_API int kwvapora_set_option(user_context_t *uc, uint32_t option, ...)
{
    va_list args;
    va_start(args, option);
    int rc = kwvapora_set_optionv(uc, option, args);
    va_end(args);
    return rc;
}

KWVAPORA_API int kwvapora_get_option(user_context_t *uc, uint32_t option, void *out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    auto *value = static_cast<int32_t *>(out);
    switch (option) {
    case KWVAPORA_OPT_USE_SSL:
    case KWVAPORA_OPT_SSL_STATIC_LINK:
        *value = 1;
        return 0;
    case KWVAPORA_OPT_DELETE_UPLOAD:
        if (!uc)
            return KWVAPORA_EINVAL;
        *value = (user_context_flags(uc) & UC_DELETE_UPLOAD) ? 1 : 0;
        return 0;
    case KWVAPORA_OPT_UPLOAD_RW_TIMEOUT:
        if (!uc)
            return KWVAPORA_EINVAL;
        *value = (int32_t)(user_context_upload_timeout(uc) / 1000);
        return 0;
    case KWVAPORA_OPT_CTX_UPLOADS:
        if (!uc)
            return KWVAPORA_EINVAL;
        *value = (int32_t)user_context_active_uploads(uc);
        return 0;
    case KWVAPORA_OPT_CLOUD_STATUS:
        *value = global_state_cloud_status();
        return 0;
    case KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE:
    case KWVAPORA_OPT_SUSPEND_ALL:
    case KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP: {
        global_lock();
        *value = option == KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE ? global_state.accept_dns_truncate
                 : option == KWVAPORA_OPT_SUSPEND_ALL         ? global_state.suspend_all
                                                              : global_state.wait_first_bootstrap;
        global_unlock();
        return 0;
    }
    case KWVAPORA_OPT_VERSION_STRING:
        *static_cast<const char **>(out) = KWVAPORA_VERSION;
        return 0;
    default:
        return KWVAPORA_EINVAL;
    }
}

KWVAPORA_API int kwvapora_dup_option(user_context_t *uc, uint32_t option, char **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    switch (option) {
    case KWVAPORA_OPT_PROXY_NAME:
    case KWVAPORA_OPT_PROXY:
        return dup_global(&global_state.proxy_name, out);
    case KWVAPORA_OPT_SERVER_NAME:
        return dup_global(&global_state.bootstrap_host, out);
    case KWVAPORA_OPT_INI_PATH:
        return dup_global(&global_state.ini_path, out);
    case KWVAPORA_OPT_CLIENT_ID:
        return dup_global(&global_state.client_id, out);
    case KWVAPORA_OPT_SSL_CAFILE:
        return ssl_get_cafile(out);
    case KWVAPORA_OPT_SSL_CADIR:
        return ssl_get_cadir(out);
    case KWVAPORA_OPT_LOCAL_CLOUD:
        return uc ? user_context_local_cloud_host(uc, out) : KWVAPORA_EINVAL;
    case KWVAPORA_OPT_INI_PATH_W:
        return KWVAPORA_ENOSYS;
    case KWVAPORA_OPT_VERSION_STRING:
        return kwvc_strdup(KWVAPORA_VERSION, out);
    default:
        return KWVAPORA_EINVAL;
    }
}

KWVAPORA_API void kwvapora_free_option(user_context_t *, uint32_t option, char *value)
{
    switch (option) {
    case KWVAPORA_OPT_PROXY_NAME:
    case KWVAPORA_OPT_SERVER_NAME:
    case KWVAPORA_OPT_INI_PATH:
    case KWVAPORA_OPT_PROXY:
    case KWVAPORA_OPT_CLIENT_ID:
    case KWVAPORA_OPT_SSL_CAFILE:
    case KWVAPORA_OPT_SSL_CADIR:
    case KWVAPORA_OPT_LOCAL_CLOUD:
    case KWVAPORA_OPT_INI_PATH_W:
    case KWVAPORA_OPT_LOCAL_CLOUD_PROXY:
    case KWVAPORA_OPT_VERSION_STRING:
        free(value);
        return;
    default:
        return;
    }
}

// ---- JSON helpers ------------------------------------------------------------------

KWVAPORA_API kwvapora_json_t *kwvapora_json_alloc(const void *buffer, size_t length)
{
    if (!buffer || !length)
        return nullptr;
    // The JSON library's default: a JSON text is an object or an array.
    json_error_t error;
    return as_handle(json_loadb(static_cast<const char *>(buffer), length, 0, &error));
}

KWVAPORA_API void kwvapora_json_free(kwvapora_json_t *value) { json_decref(as_json(value)); }

KWVAPORA_API kwvapora_json_t *kwvapora_json_object(kwvapora_json_t *value, const char *key)
{
    if (!value || !key)
        return nullptr;
    return as_handle(json_object_get(as_json(value), key));
}

KWVAPORA_API kwvapora_json_t *kwvapora_json_path(kwvapora_json_t *value, const char *path)
{
    if (!value || !path)
        return nullptr;
    size_t length = strnlen(path, KWVC_JSON_PATH_MAX + 1);
    if (length < 1 || length > KWVC_JSON_PATH_MAX)
        return nullptr;
    json_t *current = as_json(value);
    const char *at = path;
    for (;;) {
        while (*at == '/')
            ++at;
        if (!*at)
            return as_handle(current);
        const char *slash = strchr(at, '/');
        size_t key_length = slash ? (size_t)(slash - at) : strlen(at);
        char key[KWVC_JSON_PATH_MAX + 1];
        memcpy(key, at, key_length);
        key[key_length] = '\0';
        current = json_object_get(current, key);
        if (!current || !slash)
            return as_handle(current);
        at = slash;
    }
}

KWVAPORA_API int kwvapora_json_foreach(kwvapora_json_t *object, kwvapora_json_foreach_cb_t callback, void *user_data)
{
    json_t *value = as_json(object);
    if (!value || !json_is_object(value) || !callback)
        return KWVAPORA_EINVAL;
    const char *key;
    json_t *member;
    json_object_foreach(value, key, member)
    {
        if (!member)
            break;
        callback(key, as_handle(member), user_data);
    }
    return 0;
}

KWVAPORA_API int kwvapora_json_array_size(kwvapora_json_t *value, uint32_t *out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    *out = 0;
    if (!value || !json_is_array(as_json(value)))
        return KWVAPORA_EINVAL;
    *out = (uint32_t)json_array_size(as_json(value));
    return 0;
}

KWVAPORA_API kwvapora_json_t *kwvapora_json_array_at(kwvapora_json_t *value, uint32_t index)
{
    return value ? as_handle(json_array_get(as_json(value), index)) : nullptr;
}

KWVAPORA_API int kwvapora_json_string(kwvapora_json_t *value, const char **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    json_t *json = as_json(value);
    if (json && json_is_string(json)) {
        *out = json_string_value(json);
        return 0;
    }
    if (json && json_is_null(json)) {
        *out = nullptr;
        return 0;
    }
    return KWVAPORA_EINVAL;
}

KWVAPORA_API int kwvapora_json_long(kwvapora_json_t *value, int64_t *out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    json_t *json = as_json(value);
    if (!json)
        return KWVAPORA_EINVAL;
    if (json_is_integer(json))
        *out = json_integer_value(json);
    else if (json_is_real(json)) {
        double real = json_real_value(json);
        if (!(real > -9.2233720368547758e18 && real < 9.2233720368547758e18))
            return KWVAPORA_EINVAL; // outside what 64 bits hold
        *out = (int64_t)real;
    } else if (json_is_true(json))
        *out = 1;
    else if (json_is_false(json))
        *out = 0;
    else
        return KWVAPORA_EINVAL;
    return 0;
}

KWVAPORA_API int kwvapora_json_real(kwvapora_json_t *value, double *out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    json_t *json = as_json(value);
    if (!json)
        return KWVAPORA_EINVAL;
    if (json_is_integer(json))
        *out = (double)json_integer_value(json);
    else if (json_is_real(json))
        *out = json_real_value(json);
    else if (json_is_true(json))
        *out = 1;
    else if (json_is_false(json))
        *out = 0;
    else
        return KWVAPORA_EINVAL;
    return 0;
}

KWVAPORA_API int kwvapora_json_type_of(kwvapora_json_t *value)
{
    json_t *json = as_json(value);
    if (!json)
        return KWVAPORA_JSON_OBJECT;
    switch (json_typeof(json)) {
    case JSON_OBJECT: return KWVAPORA_JSON_OBJECT;
    case JSON_ARRAY: return KWVAPORA_JSON_ARRAY;
    case JSON_STRING:
    case JSON_NULL: return KWVAPORA_JSON_STRING;
    default: return KWVAPORA_JSON_NUMBER;
    }
}

} // extern "C"
