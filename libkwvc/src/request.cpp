/*
 * Builds outgoing requests from a caller's record and finishes them. request_new makes a
 * single-part body from the record's bytes, or for two or more parts a framed binary body from
 * request_body_binary; the request starts with one reference. request_finish splits the response
 * and decides whether this outcome reaches the caller's callback. That happens at most once,
 * guarded by REQ_F_DELIVERED, on the callback thread or inline. It then drops one reference, and
 * request_unref frees everything with the last one.
 */
#include "request.h"

#include <cstdlib>
#include <cstring>
#include <event2/event.h>
#include <new>

#include "global_state.h"
#include "json_check.h"
#include "kwvapora.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "response.h"
#include "runtime_settings.h"
#include "unix/kwvc_log.h"

namespace {

void put_le32(char *at, uint32_t value)
{
    at[0] = (char)(value & 0xFF);
    at[1] = (char)((value >> 8) & 0xFF);
    at[2] = (char)((value >> 16) & 0xFF);
    at[3] = (char)((value >> 24) & 0xFF);
}

// A count of 0 leaves no body, yet the request is still single-part. The body is JSON when the
// mode demands it, or when BINARY is not set and the bytes pass kwvc_json_check.
int request_body_text(kwvc_request *request, const kwvapora_request_t *record, uint32_t mode)
{
    request->desc.flags |= REQ_F_SINGLE_PART;
    if (record->count == 0)
        return 0;
    uint32_t length = (uint32_t)record->length;
    if (length && !record->data)
        return KWVAPORA_EINVAL;
    kwvc_buf *body = kwvc_buf_new(record->data, length);
    if (!body)
        return KWVAPORA_ENOMEM;
    bool json = (mode & KWVC_MODE_JSON) ||
                (!(mode & KWVC_MODE_BINARY) && kwvc_json_check(body->data, body->length));
    if (json) {
        request->desc.flags |= REQ_F_JSON;
        request->desc.kind = 2;
    } else {
        request->desc.kind = 0;
    }
    request->desc.body = body;
    return 0;
}

} // namespace

// Layout: CRC32 (4 bytes), total length (4), name length with its NUL (2), name with NUL, then per
// part a 4-byte length and its bytes, all little-endian. Example: name "ab" and one 3-byte part
// give total 11 + 2 + 4 + 3 = 20.
int request_body_binary(const char *name, uint32_t count, const void *const *parts, const uint32_t *lengths,
                        kwvc_buf **out)
{
    *out = nullptr;
    if (!name || !parts || !lengths)
        return KWVAPORA_EINVAL;
    size_t name_length = strlen(name);
    if (name_length > KWVC_MAX_NAME)
        return KWVAPORA_EINVAL;
    uint64_t total = 11 + (uint64_t)name_length;
    for (uint32_t i = 0; i < count; ++i) {
        if (lengths[i] && !parts[i])
            return KWVAPORA_EINVAL;
        total += 4 + (uint64_t)lengths[i];
        // The total travels in 32 bits.
        if (total > UINT32_MAX)
            return KWVAPORA_E2BIG;
    }
    kwvc_buf *body = kwvc_buf_alloc((size_t)total);
    if (!body)
        return KWVAPORA_ENOMEM;
    char *at = body->data;
    put_le32(at + 4, (uint32_t)total);
    uint16_t with_nul = (uint16_t)(name_length + 1);
    at[8] = (char)(with_nul & 0xFF);
    at[9] = (char)(with_nul >> 8);
    memcpy(at + 10, name, name_length + 1);
    size_t offset = 10 + name_length + 1;
    for (uint32_t i = 0; i < count; ++i) {
        put_le32(at + offset, lengths[i]);
        offset += 4;
        if (lengths[i])
            memcpy(at + offset, parts[i], lengths[i]);
        offset += lengths[i];
    }
    // Written last because the CRC covers every byte after it.
    put_le32(at, kwvc_crc32(at + 4, (size_t)total - 4));
    body->length = (uint32_t)total;
    body->data[total] = '\0';
    *out = body;
    return 0;
}

// Rejects null, empty and "/", and any byte up to space or 0x7F; bytes above 0x7F pass.
bool request_name_valid(const char *name)
{
    if (!name || !*name || strcmp(name, "/") == 0)
        return false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        if (*p <= ' ' || *p == 0x7F)
            return false;
    return true;
}

int request_new(const kwvapora_request_t *record, kwvc_request **out, uint32_t mode)
{
    if (!out || !record || !record->name)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    if (strlen(record->name) > KWVC_MAX_NAME)
        return KWVAPORA_EINVAL;
    if (record->count >= 2 && (mode & KWVC_MODE_JSON))
        return KWVAPORA_EINVAL; // JSON bodies are single-part
    auto *request = new (std::nothrow) kwvc_request{};
    if (!request)
        return KWVAPORA_ENOMEM;
    kwvc_list_init(&request->link);
    request->refs.store(1);
    request->desc.timeout_ms = record->timeout_ms;
    request->desc.flags = KWVC_DESC_F_EXCHANGE_LIMIT; // "the time limit of the exchange"
    gettimeofday(&request->created, nullptr);
    int rc = 0;
    if (record->count <= 1) {
        rc = request_body_text(request, record, mode);
        if (rc == 0 && !(request->desc.name = strdup(record->name)))
            rc = KWVAPORA_ENOMEM;
    } else {
        auto *parts = static_cast<const void *const *>(record->data);
        // For multi-part records, data holds the part pointers and length carries the address of
        // the lengths array.
        auto *lengths = reinterpret_cast<const uint32_t *>((uintptr_t)record->length);
        rc = request_body_binary(record->name, record->count, parts, lengths, &request->desc.body);
        request->desc.kind = 0;
    }
    // Undoes whatever was built before the failure.
    if (rc) {
        kwvc_buf_release(request->desc.body);
        free(request->desc.name);
        delete request;
        return rc;
    }
    *out = request;
    return 0;
}

kwvc_request *request_ref(kwvc_request *request)
{
    request->refs.fetch_add(1);
    return request;
}

void request_unref(kwvc_request *request)
{
    // Null is accepted; only the call that drops the last reference frees.
    if (!request || request->refs.fetch_sub(1) != 1)
        return;
    kwvc_list_del(&request->link);
    if (request->fallback_timer)
        event_free(request->fallback_timer);
    free(request->desc.name);
    kwvc_buf_release(request->desc.body);
    if (request->settings)
        runtime_settings_unref(request->settings);
    delete request;
}

void request_finish(kwvc_request *request, int rc, kwvapora_response_t *response)
{
    if (rc == 0 && response) {
        int split = (request->desc.flags & REQ_F_SINGLE_PART) ? response_parse_single(response)
                                                              : parse_response_buffer(response);
        if (split) {
            rc = split;
            response->rc = split;
        }
    }
    if (rc == KWVAPORA_E429 && response && response->priv_content_kind == 2)
        parse_e429_response(response);

    // Success, timeout and 403 are always reported; other failures only when no other holder
    // remains.
    bool deliver = rc == 0 || rc == KWVAPORA_ETIMEDOUT || rc == KWVAPORA_E403 || request->refs.load() == 1;
    // The one other holder is the pending fallback attempt, so that attempt starts now.
    if (!deliver && request->refs.load() == 2 && request->fallback_timer &&
        evtimer_pending(request->fallback_timer, nullptr))
        event_active(request->fallback_timer, EV_TIMEOUT, 0); // the fallback attempt starts now

    kwvapora_callback_t callback = nullptr;
    void *user_data = nullptr;
    if (deliver && !(request->desc.flags & REQ_F_DELIVERED)) {
        callback = request->callback;
        user_data = request->user_data;
        request->callback = nullptr;
        request->desc.flags |= REQ_F_DELIVERED;
    }
    if (rc != 0 && rc != KWVAPORA_ECANCELED) {
        timeval now;
        gettimeofday(&now, nullptr);
        KWVC_ERR("req %p (%s) finished with %d (%s), alived %u ms, uc: %p\n", (void *)request,
                 request->desc.name ? request->desc.name : "", rc, kwvc_strerror(rc),
                 (unsigned)kwvc_elapsed_ms(request->created), (void *)request->uc);
    }
    if (callback) {
        // The callback always gets a response carrying rc when one can be allocated.
        if (!response)
            response = response_new();
        if (response)
            response->rc = rc;
        // Falls back to an inline call when the request is not marked for the callback thread or
        // the queueing fails.
        bool queued = (request->desc.flags & REQ_F_VIA_CB_THREAD) &&
                      kwvc_queue_response(callback, user_data, response) == 0;
        if (!queued)
            callback(response, user_data);
    } else {
        kwvapora_free_response(response);
    }
    request_unref(request);
}
