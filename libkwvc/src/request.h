// The library's request object: built from a caller's record, queued on a
// handle, carried by a connection and finished exactly once per party.
#pragma once

#include <atomic>
#include <cstdint>
#include <sys/time.h>

#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_list.h"

struct event;
struct conn_pool;
struct runtime_settings;
struct user_context;

enum : uint32_t {
    REQ_F_FALLBACK_MADE = 0x0001,
    REQ_F_DELIVERED = 0x0002,
    REQ_F_NO_FALLBACK_TIMER = 0x0004,
    REQ_F_JSON = 0x0010,
    REQ_F_SINGLE_PART = 0x0020,
    REQ_F_NO_CALLBACK = 0x0040,
    REQ_F_FALLBACK_ARMED = 0x0200,
    REQ_F_VIA_CB_THREAD = 0x0400,
    REQ_F_ON_CB_THREAD = 0x0800,
    REQ_F_LOCAL = 0x1000,
};
static_assert(KWVC_DESC_F_EXCHANGE_LIMIT > REQ_F_LOCAL, "the connection's flag of the request stays apart");

// Body modes passed with each request.
enum : uint32_t {
    KWVC_MODE_AUTO = 0,
    KWVC_MODE_JSON = 16,
    KWVC_MODE_BINARY = 128,
    KWVC_MODE_ON_CB_THREAD = 0x800,
    KWVC_MODE_INTERNAL = 0x2000,
    // A synchronous ask: its completion only wakes the blocked caller, which
    // no host callback can observe, so it skips the callback thread.
    KWVC_MODE_SYNC = 0x4000,
};

// The framed length field of a name is 16 bits, NUL included.
constexpr size_t KWVC_MAX_NAME = 65534;

struct kwvc_request {
    kwvc_list link;
    event *fallback_timer;
    std::atomic<int32_t> refs;
    kwvapora_callback_t callback;
    void *user_data;
    user_context *uc;
    kwvc_request_desc desc;
    runtime_settings *settings;
    conn_pool *first;
    conn_pool *second;
    timeval created;
};

// A request name becomes the path of the request line: a byte that ends the
// line or the path there (a control character, a space, DEL) would let the
// name smuggle headers or a second request onto the connection.
bool request_name_valid(const char *name);
int request_new(const kwvapora_request_t *record, kwvc_request **out, uint32_t mode);
kwvc_request *request_ref(kwvc_request *request);
void request_unref(kwvc_request *request);
void request_finish(kwvc_request *request, int rc, kwvapora_response_t *response);
// The framed request body: CRC, total, name and parts.
int request_body_binary(const char *name, uint32_t count, const void *const *parts, const uint32_t *lengths,
                        kwvc_buf **out);
