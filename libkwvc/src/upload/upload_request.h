// One upload: a file, a memory block or a caller's generator sent to the
// cloud's sample service in two steps. First the JSON-RPC call "add" to
// "quorvane/manager" names the content (MD5 and size) and gets back the upload
// location; then the body goes to that location over a connection of its own.
//
// The body length travels as an unsigned 32-bit Content-Length, so a source of
// 4 GiB or more is refused with 75 (EOVERFLOW) before anything is read or sent.
// Every read of the body is bounded by what the declared size still allows: a
// file that grows after it was measured, or a generator that offers more, never
// sends more than the Content-Length that went out in the head.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/time.h>

#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_list.h"
#include "runtime_settings.h"

struct kwvc_buf;
struct user_context;

constexpr char UPLOAD_SERVICE[] = "quorvane/manager";
constexpr uint32_t UPLOAD_ADD_TIMEOUT_MS = 4000;
// Reads of files and generators, and the largest piece a generator is asked for.
constexpr uint32_t UPLOAD_CHUNK = 16384;
// Pieces handed to the connection each time its output has drained.
constexpr uint32_t UPLOAD_BATCH = 16;
// The body length is an unsigned 32-bit Content-Length.
constexpr uint64_t UPLOAD_MAX_BODY = 0xFFFFFFFFull;
constexpr char UPLOAD_NO_PATH[] = "<mem>";

enum upload_source : uint8_t { UPLOAD_SOURCE_FILE = 0, UPLOAD_SOURCE_MEM = 1, UPLOAD_SOURCE_GEN = 2 };

enum : uint32_t {
    UPLOAD_F_DELETE = 0x01,          // delete the file, or release the block, when done
    UPLOAD_F_IN_PROGRESS = 0x02,     // counted as in progress in the statistics
    UPLOAD_F_TLS_STATS = 0x04,       // counted in the TLS block of the statistics
    UPLOAD_F_DEFERRED_DIGEST = 0x08, // digest and "add" body are built on the upload thread
};

enum : uint32_t {
    UPLOAD_PHASE_LOCATION = 0,
    UPLOAD_PHASE_SENDING = 1,
    UPLOAD_PHASE_PROGRESS = 2,
    UPLOAD_PHASE_FINISHED = 3,
    UPLOAD_PHASE_FILE_UID = 4,
};

struct upload_request {
    kwvc_list link;
    upload_source source;
    char *path;           // file
    const void *data;     // memory
    uint64_t size;        // declared size of every source
    uint64_t sent;        // body bytes handed to the connection
    kwvapora_upload_read_cb_t read; // generator
    FILE *file;           // file, while sending
    char *service;        // copies, for a digest built later
    char *signature;
    char *metadata;
    kwvc_buf *add_body;
    char *chunk;
    uint32_t flags;
    uint32_t duration_ms;
    user_context *uc;
    kwvapora_upload_cb_t callback;
    void *user_data;
    server_info target;
    kwvc_request_desc desc; // the body request: location path, declared length, time-out
    bool https;
    kwvapora_delete_upload_cb_t release_cb;
    void *release_ctx;
    runtime_settings *settings;
    int result;
    timeval exchange; // start of the exchange the body belongs to
    bool body_started;
    // Called last when the upload ends, whatever ended it (the RPC server
    // frees what it lent the upload here).
    void (*on_end)(void *context);
    void *on_end_context;
};

// Preparation: checks, digest, "add" body and the handle's upload settings.
// The upload counts in the handle's number of uploads from here on.
int upload_request_new_file(user_context *uc, const kwvapora_file_upload_t *record, kwvapora_upload_cb_t callback,
                            void *user_data, upload_request **out);
int upload_request_new_mem(user_context *uc, const kwvapora_mem_upload_t *record, kwvapora_upload_cb_t callback,
                           void *user_data, upload_request **out);
// With `defer_digest` the digest and the "add" body wait for the upload
// thread (copies of the texts are kept), as the RPC server's generator
// uploads need: their data comes from another process.
int upload_request_new_gen(user_context *uc, const kwvapora_gen_upload_t *record, kwvapora_upload_cb_t callback,
                           void *user_data, bool defer_digest, upload_request **out);

// The digest of a generator: its stream from offset 0 up to the declared size.
int upload_gen_digest(upload_request *upload, std::string &hex);
// Builds the deferred digest and "add" body (flag UPLOAD_F_DEFERRED_DIGEST).
int upload_request_build_deferred(upload_request *upload);
// MD5 (RFC 1321) as 32 lower-case hexadecimal digits.
std::string upload_md5_hex(const void *data, size_t length);

// The JSON-RPC "add" body: one compact object, members in a fixed order;
// every caller text is escaped, metadata (checked JSON) goes in as it is.
std::string upload_add_body_build(const char *service, const char *metadata, const char *signature,
                                  const std::string &digest, uint64_t size);

// The "add" reply: fills the target from "result"."proxy", or copies the
// service's "error"."message" into `message` (1001).
int upload_request_load_location(upload_request *upload, const char *body, size_t length, std::string &message);
// Derived runtime settings for the body connection.
int upload_request_settings(upload_request *upload);
// "status" and "file_uid" of the body's reply when it is JSON.
void upload_reply_parse(const char *body, size_t length, std::string &status, std::string &file_uid, bool &has_uid);

// One event to the caller: 125 when the callback asked to stop, else 0. The
// callback is not called again after it asked to stop or after an event with
// a non-zero code.
int upload_notify(upload_request *upload, uint32_t phase, int code, const char *text);
int upload_notify_file_uid(upload_request *upload, const char *file_uid);
// The terminal event (code 0 outside phase 3 is reported as 125), the
// statistics, then destroy.
void upload_request_finish(upload_request *upload, uint32_t phase, int code, const char *text);
void upload_request_destroy(upload_request *upload);
// Leaves the handle's count of uploads (waking a thread that waits for them).
void upload_request_detach(upload_request *upload);

const char *upload_source_name(const upload_request *upload);
