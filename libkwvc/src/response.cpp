/*
 * Allocates the response records the library hands out and fills their part fields from a received
 * body. Each record sits at the start of a response_box, whose budget counts body bytes held
 * against the process budget; that sum goes back when kwvapora_free_response runs. A single part
 * points data straight into priv_body. Several parts get two arrays: part pointers in data, and
 * the lengths array's address stored in the 64-bit length field, which the free routine releases
 * when count is 2 or more. A 429 body's JSON sets how long named services stay disabled.
 */
#include "response.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <jansson.h>

#include "body_budget.h"
#include "global_state.h"
#include "kwvapora.h"
#include "unix/kwvc_log.h"

namespace {

// Used when neither the header nor the body gives a positive retry time.
constexpr int64_t KWVC_DEFAULT_DISABLE_SECONDS = 1800;

// Reads little-endian whatever the host byte order.
uint32_t get_le32(const unsigned char *at)
{
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

} // namespace

// The public record and what the library keeps beside it.
struct response_box {
    kwvapora_response_t response;
    uint64_t budget; // bytes of priv_body counted in the process budget
};
// Keeps the public record at offset 0, so a response pointer can be cast back to its box.
static_assert(offsetof(response_box, response) == 0);

kwvapora_response_t *response_new()
{
    auto *box = static_cast<response_box *>(calloc(1, sizeof(response_box)));
    return box ? &box->response : nullptr;
}

// Adds up across calls; the sum is given back once, when the response is freed.
void response_hold_budget(kwvapora_response_t *response, uint64_t bytes)
{
    reinterpret_cast<response_box *>(response)->budget += bytes;
}

extern "C" KWVAPORA_API void kwvapora_free_response(kwvapora_response_t *response)
{
    if (!response)
        return;
    // Only two or more parts own arrays. With one part, data points into priv_body, which is freed
    // next.
    if (response->count >= 2) {
        free(response->data);
        free(reinterpret_cast<void *>((uintptr_t)response->length));
    }
    free(response->priv_body);
    auto *box = reinterpret_cast<response_box *>(response);
    kwvc_body_budget_give(box->budget);
    free(box);
}

// JSON and kind 1 bodies are one part holding the whole body. Any other body must be a 4-byte
// length followed by exactly that many bytes. A 9-byte body starting with 5 is one 5-byte part; a
// 4-byte body holding 0 is one empty part with null data.
int response_parse_single(kwvapora_response_t *response)
{
    uint32_t length = response->priv_body_length;
    auto *body = static_cast<unsigned char *>(response->priv_body);
    response->count = 0;
    response->data = nullptr;
    response->length = 0;
    if (length == 0)
        return 0;
    if (response->priv_content_kind == 2 || response->priv_content_kind == 1) {
        response->count = 1;
        response->data = body;
        response->length = length;
        return 0;
    }
    if (length < 4 || (uint64_t)get_le32(body) + 4 != length)
        return KWVAPORA_ERESPDECODE;
    uint32_t n = get_le32(body);
    response->count = 1;
    response->data = n ? body + 4 : nullptr;
    response->length = n;
    return 0;
}

int parse_response_buffer(kwvapora_response_t *response)
{
    // An earlier error is kept and returned without parsing.
    if (response->rc)
        return response->rc;
    uint32_t length = response->priv_body_length;
    auto *body = static_cast<unsigned char *>(response->priv_body);
    // The first word counts the whole body, itself included. Each part is then a 4-byte length and
    // its bytes, and the parts must end exactly at the body's end. A 14-byte body with parts of 2
    // and 0 bytes counts 2 parts, ending at offsets 10 and 14.
    if (length < 4 || !body || get_le32(body) != length) {
        response->rc = KWVAPORA_ERESPDECODE;
        return KWVAPORA_ERESPDECODE;
    }
    uint32_t count = 0;
    uint64_t offset = 4;
    while (offset < length) {
        uint64_t left = length - offset;
        if (left < 4 || 4 + (uint64_t)get_le32(body + offset) > left) {
            KWVC_ERR("invalid response, left_size = %u ( != 0 )\n", (unsigned)left);
            response->rc = KWVAPORA_ERESPDECODE;
            return KWVAPORA_ERESPDECODE;
        }
        offset += 4 + (uint64_t)get_le32(body + offset);
        ++count;
    }
    response->count = count;
    // A body of exactly 4 bytes has no parts.
    if (count == 0)
        return 0;
    if (count == 1) {
        uint32_t n = get_le32(body + 4);
        response->data = n ? body + 8 : nullptr;
        response->length = n;
        return 0;
    }
    auto *lengths = static_cast<uint32_t *>(calloc(count, sizeof(uint32_t)));
    auto *parts = static_cast<void **>(calloc(count, sizeof(void *)));
    if (!lengths || !parts) {
        free(lengths);
        free(parts);
        // Count goes back to 0, so the free routine does not take data and length for arrays.
        response->count = 0;
        return KWVAPORA_ENOMEM;
    }
    offset = 4;
    for (uint32_t i = 0; i < count; ++i) {
        lengths[i] = get_le32(body + offset);
        parts[i] = lengths[i] ? body + offset + 4 : nullptr;
        offset += 4 + (uint64_t)lengths[i];
    }
    response->data = parts;
    response->length = (uint64_t)(uintptr_t)lengths;
    return 0;
}

uint32_t e429_disable_seconds(int64_t header_seconds, int64_t body_seconds, bool body_has_value)
{
    // A body value wins even when it is 0 or negative, and then the default applies. Header 60
    // with no body value gives 60, a body of -5 gives 1800, and 10,000,000 is clamped to
    // 4,294,967.
    int64_t seconds = header_seconds;
    if (body_has_value)
        seconds = body_seconds;
    if (seconds <= 0)
        seconds = KWVC_DEFAULT_DISABLE_SECONDS;
    // The registry keeps milliseconds in 32 bits.
    const int64_t max_seconds = (int64_t)(UINT32_MAX / 1000);
    return (uint32_t)(seconds > max_seconds ? max_seconds : seconds);
}

void parse_e429_response(kwvapora_response_t *response)
{
    if (!response->priv_body || !response->priv_body_length)
        return;
    json_error_t error;
    json_t *root = json_loadb(static_cast<const char *>(response->priv_body), response->priv_body_length, 0, &error);
    // A body that is not JSON is ignored and disables nothing.
    if (!root)
        return;
    KWVC_LOG(3, "%.*s\n", (int)response->priv_body_length, static_cast<const char *>(response->priv_body));
    json_t *retry = json_object_get(root, "retryAfter");
    bool has_retry = json_is_integer(retry);
    uint32_t seconds = e429_disable_seconds(response->priv_header_value, has_retry ? json_integer_value(retry) : 0,
                                            has_retry);
    json_t *services = json_object_get(root, "disabledServices");
    size_t index;
    json_t *service;
    // A missing or non-array value runs no iteration, and non-string entries are skipped.
    json_array_foreach(services, index, service)
    {
        if (json_is_string(service))
            disabled_services_set(json_string_value(service), seconds);
    }
    json_decref(root);
}
