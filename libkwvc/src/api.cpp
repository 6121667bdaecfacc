// The exported interface: handles, asks, pushes, options (their table is
// options.cpp), texts and the JSON helpers.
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
#include "options.h"
#include "request.h"
#include "server_test.h"
#include "sync_lane.h"
#include "ssl/ssl_ctx.h"
#include "unix/at_fork.h"
#include "unix/kwvc_log.h"
#include "upload/upload.h"
#include "user_context.h"

namespace {

// Longest path kwvapora_json_path accepts; each key segment is copied into a stack buffer one byte
// larger, so a segment, being no longer than the path, always fits with its terminator.
constexpr size_t KWVC_JSON_PATH_MAX = 1023;

// ---- handles -----------------------------------------------------------------

struct sync_waiter {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool done;
    // Two references, one for the waiting caller and one for kwvc_sync_response_cb; whichever side
    // drops the last one frees the waiter, so either may finish first.
    std::atomic<int32_t> refs;
    kwvapora_response_t *response;
};

void sync_waiter_unref(sync_waiter *waiter)
{
    // fetch_sub returns the previous count, so only the call that takes it from 1 to 0 destroys
    // the mutex, the condition and the waiter.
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
    // The callback drops its reference only after unlocking, because this call frees the waiter
    // when the caller has already taken the response and dropped its own reference.
    sync_waiter_unref(waiter);
}

// The response of a finished synchronous ask becomes the caller's result.
int sync_result(const kwvapora_request_t *request, kwvapora_response_t *response, kwvapora_response_t **out,
                bool logging, const timeval &start)
{
    // A null response counts as out of memory; a response carrying a nonzero rc is freed and only
    // its code returned, so *out is set only on success.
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
        // Warns when the ask used over 70% of its limit: with timeout_ms 1000, 701 ms logs and 700
        // ms does not. A limit of 0 warns on any elapsed time above 0 ms, and KWVAPORA_NO_TIMEOUT
        // never does.
        if ((double)elapsed > 0.7 * (double)request->timeout_ms)
            KWVC_WARN_FN("__kwvapora_ask", "request to %s took %u ms, user timeout was %u, rc = %d\n",
                         request->name ? request->name : "", (unsigned)elapsed, request->timeout_ms, rc);
    }
    return rc;
}

// Runs one synchronous ask. It prepares the request with kwvc_sync_response_cb, offers it to the
// calling thread's lane first and, when the lane declines, queues it for the network thread and
// blocks on a sync_waiter until the callback hands over the response.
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
    // Any result but KWVC_LANE_DECLINED means the lane ran the ask; a cancel with no response is
    // returned as it is, and everything else goes through sync_result.
    if (rc != KWVC_LANE_DECLINED)
        return rc == KWVAPORA_ECANCELED && !response ? rc : sync_result(request, response, out, logging, start);

    auto *waiter = new (std::nothrow) sync_waiter;
    if (!waiter) {
        // No waiter exists to signal, so the callback is cleared before the prepared request is
        // dropped.
        prepared->callback = nullptr;
        request_unref(prepared);
        return KWVAPORA_ENOMEM;
    }
    pthread_mutex_init(&waiter->mutex, nullptr);
    pthread_cond_init(&waiter->cond, nullptr);
    waiter->done = false;
    // Both references are set before enqueueing, because the callback may run on the network
    // thread as soon as the request is queued.
    waiter->refs.store(2);
    waiter->response = nullptr;
    prepared->user_data = waiter;
    rc = request_enqueue(handle, prepared);
    if (rc) {
        // After a failed enqueue the callback will not release its share, so both references are
        // dropped here, which frees the waiter.
        sync_waiter_unref(waiter);
        sync_waiter_unref(waiter);
        return rc;
    }
    pthread_mutex_lock(&waiter->mutex);
    // Looping on done covers spurious wakeups and a signal sent before this thread began waiting.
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

// Finishes closing a handle: it waits under the global mutex until the handle signals done, when a
// condition could be set up, then drops the handle's share of the process-wide state. A changed
// generation shows that this drop tore the state down, and only then are the per-thread sync lanes
// closed.
void finish_uninit(uc_uninit_record *record)
{
    global_lock();
    // With waiting false there is no condition to wait on, and the teardown goes ahead at once.
    while (record->waiting && !record->done)
        pthread_cond_wait(&record->cond, &global_mutex);
    uint32_t generation = global_state.generation;
    global_state_uninit_nolock();
    bool torn_down = global_state.generation != generation;
    global_unlock();
    if (record->waiting)
        pthread_cond_destroy(&record->cond);
    // The connections and loops threads kept for their synchronous asks go
    // with the library they belong to.
    if (torn_down)
        sync_lane_close_all();
}

// Thread body for a handed-off uninit: it owns the handoff, frees it after finishing, and then
// reports that the teardown thread has ended.
void *finish_uninit_thread(void *arg)
{
    auto *handoff = static_cast<uninit_handoff *>(arg);
    finish_uninit(&handoff->record);
    delete handoff;
    global_state_teardown_thread_ended();
    return nullptr;
}

json_t *as_json(kwvapora_json_t *value) { return reinterpret_cast<json_t *>(value); }
kwvapora_json_t *as_handle(json_t *value) { return reinterpret_cast<kwvapora_json_t *>(value); }

} // namespace

extern "C" {

// Creates a handle. global_state_init comes first, and if the handle cannot be allocated, the
// share it took is given back under the lock. The first handle added to the contexts list also
// sets up TLS while the lock is held and starts the application-init bootstrap after the lock is
// released.
KWVAPORA_API int kwvapora_init(user_context_t **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    bootstrap_attach();
    server_test_attach();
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
    // A new handle takes the process defaults for TLS and for delivering callbacks on the callback
    // thread.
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
    // Closing a null handle does nothing; every path of this function returns 0.
    if (!uc)
        return 0;
    // A child forked without fork support holds a copy of the parent's state
    // whose threads did not follow it: waiting for them would never end, and
    // the copy shares kernel objects with the parent, so it is left alone.
    if (kwvc_fork_inherited()) {
        KWVC_WARN("handle %p inherited through a fork without fork support: left as it is\n", (void *)uc);
        return 0;
    }
    // From a callback the library's own threads must go on to free the
    // handle: the rest of the teardown is handed to a thread of its own.
    bool hand_off = global_state_on_library_thread();
    // If the handoff cannot be allocated, the record lives on this stack and is never attached to
    // the handle, so nothing waits on it.
    uninit_handoff *handoff = hand_off ? new (std::nothrow) uninit_handoff{} : nullptr;
    uc_uninit_record local{};
    uc_uninit_record *record = handoff ? &handoff->record : &local;
    record->waiting = pthread_cond_init(&record->cond, nullptr) == 0;
    record->done = false;

    pthread_mutex_lock(&uc->mutex);
    // With UC_WAIT_UPLOADS set, closing blocks until the handle's active uploads reach zero, woken
    // through uc->cond.
    if (uc->flags & UC_WAIT_UPLOADS) {
        while (uc->active_uploads) {
            KWVC_LOG(2, "wait for %d uploads\n", (int)uc->active_uploads);
            pthread_cond_wait(&uc->cond, &uc->mutex);
        }
    }
    uc->flags |= UC_CLOSING;
    // The record is attached only when its condition exists and the record outlives the wait: a
    // heap handoff, or the stack record of a caller that finishes the teardown here.
    if (record->waiting && (handoff || !hand_off))
        uc->uninit_record = record;
    pthread_mutex_unlock(&uc->mutex);

    // When the upload thread is running it takes part in closing the handle; otherwise the handle
    // is signalled directly.
    if (upload_thread_exists())
        upload_uninit_context(uc);
    else
        user_context_signal_uninit(uc);

    if (hand_off) {
        pthread_t thread;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (handoff)
            global_state_teardown_thread_started();
        // pthread_create is attempted only with a handoff; without one, started stays false.
        bool started = handoff && pthread_create(&thread, &attributes, finish_uninit_thread, handoff) == 0;
        pthread_attr_destroy(&attributes);
        if (!started) {
            // No thread to finish on: keep the process-wide state rather than wait here.
            KWVC_ERR("teardown of %p left to the next uninit\n", (void *)uc);
            // Before the handoff is freed, it is detached from the handle under the handle's mutex
            // and the teardown-thread count raised above is lowered again.
            if (handoff) {
                global_state_teardown_thread_ended();
                pthread_mutex_lock(&uc->mutex);
                uc->uninit_record = nullptr;
                pthread_mutex_unlock(&uc->mutex);
                if (handoff->record.waiting)
                    pthread_cond_destroy(&handoff->record.cond);
                delete handoff;
            }
        }
        // The hand-off path returns without waiting: finish_uninit runs on the new thread, or not
        // at all when no thread started.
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
    // The asynchronous asks and the pushes check only the handle and the request here; pushes pass
    // no callback, so no response reaches the caller.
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
    return kwvc_option_set(uc, option, args);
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
    return out ? kwvc_option_get(uc, option, out) : KWVAPORA_EINVAL;
}

KWVAPORA_API int kwvapora_dup_option(user_context_t *uc, uint32_t option, char **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    return kwvc_option_dup(uc, option, out);
}

// Only values of options that kwvc_option_frees names are freed; the handle argument is not used.
KWVAPORA_API void kwvapora_free_option(user_context_t *, uint32_t option, char *value)
{
    if (kwvc_option_frees(option))
        free(value);
}

// ---- JSON helpers ------------------------------------------------------------------

KWVAPORA_API kwvapora_json_t *kwvapora_json_alloc(const void *buffer, size_t length)
{
    // Null or zero-length input returns null without parsing; a parse failure also returns null,
    // and the error details are dropped.
    if (!buffer || !length)
        return nullptr;
    // The JSON library's default: a JSON text is an object or an array.
    json_error_t error;
    return as_handle(json_loadb(static_cast<const char *>(buffer), length, 0, &error));
}

// The objects returned by kwvapora_json_object, _path and _array_at are borrowed from their
// parent, so only a root from kwvapora_json_alloc is for freeing here.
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
    // strnlen stops one past the limit, so a path of 1024 or more characters is refused without
    // scanning all of it.
    size_t length = strnlen(path, KWVC_JSON_PATH_MAX + 1);
    if (length < 1 || length > KWVC_JSON_PATH_MAX)
        return nullptr;
    json_t *current = as_json(value);
    const char *at = path;
    for (;;) {
        // Leading, doubled and trailing slashes are skipped: "a//b/" resolves like "a/b", and a
        // path of only slashes returns the value itself.
        while (*at == '/')
            ++at;
        if (!*at)
            return as_handle(current);
        const char *slash = strchr(at, '/');
        size_t key_length = slash ? (size_t)(slash - at) : strlen(at);
        char key[KWVC_JSON_PATH_MAX + 1];
        memcpy(key, at, key_length);
        key[key_length] = '\0';
        // json_object_get returns null when current is not an object, so a segment that reaches
        // into an array or a string ends the walk with null; paths cannot index arrays.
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
    // *out is zeroed before the type check, so a non-array leaves 0 there along with EINVAL.
    if (!value || !json_is_array(as_json(value)))
        return KWVAPORA_EINVAL;
    *out = (uint32_t)json_array_size(as_json(value));
    return 0;
}

KWVAPORA_API kwvapora_json_t *kwvapora_json_array_at(kwvapora_json_t *value, uint32_t index)
{
    // An index past the end, or a value that is not an array, gives null from json_array_get.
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
    // JSON null is accepted as a string whose value is null, in line with kwvapora_json_type_of
    // reporting null as a string.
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
        // The bounds are ±2^63, and NaN fails both comparisons, so it is refused. Within range the
        // cast truncates toward zero: 3.9 becomes 3 and -3.9 becomes -3.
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
    // As in kwvapora_json_long, true and false convert to 1 and 0; strings, null, arrays and
    // objects give EINVAL.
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
    // A null handle reports KWVAPORA_JSON_OBJECT, and anything that is not an object, array,
    // string or null (integers, reals, true, false) reports KWVAPORA_JSON_NUMBER.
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
