/*
 * Builds the upload body's connection and drives a synchronous upload on the caller's thread.
 * upload_request_run_sync asks for the location, then upload_in_place_run makes a worker without a
 * thread, resolves the target, prepares a connection and dispatches the worker's event base until
 * upload_in_place_finish_cb breaks the loop. While the loop runs, the connection calls
 * upload_body_writer each time its output drains, and upload_rewind_cb before a reconnect. Both
 * find the upload through the worker's `active` field, which must be set before connecting and
 * cleared before the worker is freed.
 */
#include "upload/upload_in_place.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <netinet/in.h>

#include "dns_client.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "proxy_auth.h"
#include "unix/kwvc_log.h"
#include "upload/upload.h"
#include "upload/upload_request.h"
#include "upload/upload_stats.h"

namespace {

// A proxy counts as configured only when settings exist and the proxy address is not
// KWVC_ADDR_NONE.
bool uses_proxy(const upload_request *upload)
{
    return upload->settings && upload->settings->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE;
}

// The head builder reads only the length of a streamed body: the buffer
// carries the declared size and no bytes.
// Before a reconnect, or when the connection sends its head again (an
// answered 407): the body starts over from its first byte.
void upload_rewind(upload_request *upload)
{
    // The file is closed rather than rewound, so read_file_piece reopens it at offset zero because
    // `sent` is reset below. A generator restarts too, since it is asked for data at `sent`; the
    // reused chunk buffer is kept.
    if (upload->file) {
        fclose(upload->file);
        upload->file = nullptr;
    }
    upload->sent = 0;
    upload->body_started = false;
}

void upload_rewind_cb(kwvc_conn *conn)
{
    // The connection's owner is the worker, and the upload is found through the worker's active
    // slot.
    auto *worker = static_cast<uploader *>(conn->owner);
    if (worker && worker->active)
        upload_rewind(worker->active);
}

uint32_t next_piece(const upload_request *upload)
{
    // The piece is the smaller of what is left and UPLOAD_CHUNK; with 3 bytes left of the
    // announced size, the piece is 3 bytes.
    uint64_t left = upload->size - upload->sent;
    return left < UPLOAD_CHUNK ? (uint32_t)left : UPLOAD_CHUNK;
}

int read_file_piece(upload_request *upload, char *piece, uint32_t want, uint32_t *got)
{
    // The file is opened lazily on the first piece. Any open failure reports ENOENT, and reopening
    // with `sent` above zero continues at that offset.
    if (!upload->file) {
        upload->file = fopen(upload->path, "rbe");
        if (!upload->file)
            return KWVAPORA_ENOENT;
        if (upload->sent && fseeko(upload->file, (off_t)upload->sent, SEEK_SET) != 0)
            return KWVAPORA_EIO;
    }
    // An error already flagged on the stream stops the body rather than sending a short piece.
    if (ferror(upload->file))
        return KWVAPORA_EIO;
    *got = (uint32_t)fread(piece, 1, want, upload->file);
    // Nothing left before the announced size: the file shrank after it was measured.
    return *got ? 0 : KWVAPORA_EREAD;
}

// The generator is asked for `want` bytes at offset `sent`. Zero bytes means the stream ended
// before its announced size.
int read_gen_piece(upload_request *upload, char *piece, uint32_t want, uint32_t *got)
{
    *got = upload->read(piece, upload->sent, want, upload->user_data);
    // A piece larger than asked for would overrun the buffer's promise.
    return *got && *got <= want ? 0 : KWVAPORA_EREAD;
}

// One step of the body, each time the connection's output has drained.
int write_next(kwvc_conn *conn, upload_request *upload)
{
    // On the first call of an exchange, a proxy still negotiating authentication gets no body. The
    // call returns success and waits for a later drain.
    if (!upload->body_started) {
        if ((conn->flags & CONN_F_PROXY) && proxy_auth_withholds_body(conn->auth))
            return 0;
        upload->body_started = true;
        // The connection's start time tags the exchange. When it differs on a later call, a new
        // exchange began and the body must start over.
        upload->exchange = conn->start;
        // libevent writes 16 KiB per turn of the loop by default; a body
        // goes out in larger writes, as much as one batch holds.
        if (conn->bev)
            bufferevent_set_max_single_write(conn->bev, (size_t)UPLOAD_CHUNK * UPLOAD_BATCH);
    } else if (timercmp(&upload->exchange, &conn->start, !=)) {
        // The rewind clears body_started, so it is set again at once for the new exchange.
        upload_rewind(upload);
        upload->body_started = true;
        upload->exchange = conn->start;
    }
    if (upload->sent >= upload->size) {
        KWVC_LOG(3, "finished\n");
        return 0;
    }
    // Memory sources go out in one write of everything left, and `sent` jumps to the size even
    // when the write fails.
    if (upload->source == UPLOAD_SOURCE_MEM) {
        // The block stays the caller's until the upload ends: sent by reference, at once.
        const char *from = static_cast<const char *>(upload->data) + upload->sent;
        int rc = kwvc_conn_write(conn, from, (size_t)(upload->size - upload->sent));
        upload->sent = upload->size;
        return rc;
    }
    // The batch buffer is allocated once per upload and reused for every batch;
    // upload_request_destroy frees it.
    if (!upload->chunk && !(upload->chunk = static_cast<char *>(malloc((size_t)UPLOAD_CHUNK * UPLOAD_BATCH))))
        return KWVAPORA_ENOMEM;
    // Several reads per call: every round trip through the event loop costs
    // more than the read itself. The pieces stay where they are until the
    // output has drained, which is when this is called again.
    for (uint32_t slot = 0; slot < UPLOAD_BATCH && upload->sent < upload->size; ++slot) {
        // Progress is reported before every piece except the very first. A nonzero answer from the
        // callback cancels the body.
        if (upload->sent && upload_notify(upload, UPLOAD_PHASE_PROGRESS, 0, nullptr))
            return KWVAPORA_ECANCELED;
        // Each slot holds its own piece, so the batch's pieces stay valid while queued on the
        // connection.
        char *piece = upload->chunk + (size_t)slot * UPLOAD_CHUNK;
        uint32_t want = next_piece(upload), got = 0;
        int rc = upload->source == UPLOAD_SOURCE_FILE ? read_file_piece(upload, piece, want, &got)
                                                      : read_gen_piece(upload, piece, want, &got);
        if (rc == 0)
            rc = kwvc_conn_write(conn, piece, got);
        if (rc)
            return rc;
        // `sent` advances only after a successful write, so a failure leaves it at the last piece
        // that went out.
        upload->sent += got;
    }
    return 0;
}

void upload_body_writer(kwvc_conn *conn)
{
    auto *worker = static_cast<uploader *>(conn->owner);
    // Without a worker or an active upload there is nothing to send, and the drain is ignored.
    upload_request *upload = worker ? worker->active : nullptr;
    if (!upload)
        return;
    int rc = write_next(conn, upload);
    if (rc && conn->done)
        conn->done(conn, rc, nullptr); // ends the exchange; frees the connection
}

void upload_in_place_finish_cb(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    auto *worker = static_cast<uploader *>(conn->owner);
    // The duration is read before the connection is freed. worker->conn is cleared first, so no
    // later cleanup frees the connection again.
    upload_request *upload = worker->active;
    upload->duration_ms = (uint32_t)kwvc_conn_duration_ms(conn);
    worker->conn = nullptr;
    kwvc_conn_free(conn);
    std::string status;
    // The reply's status goes with the finished phase, and the result is stored where
    // upload_in_place_run reads it once the loop breaks.
    upload_report_reply(upload, rc, response, false, status);
    upload_notify(upload, UPLOAD_PHASE_FINISHED, rc, status.c_str());
    kwvapora_free_response(response);
    worker->sync_result = rc;
    event_base_loopbreak(worker->base);
}

int resolve_target(uploader *worker, upload_request *upload)
{
    // A literal IPv4 host already filled the address, and with a proxy the target is not resolved
    // here.
    if (upload->target.address.sin_addr.s_addr != KWVC_ADDR_NONE || uses_proxy(upload))
        return 0;
    // A DNS client made on the worker's base lives only for this lookup. The address changes only
    // when resolution succeeds.
    dns_client *dns = dns_client_init(worker->base);
    if (!dns)
        return KWVAPORA_ENODSN;
    in_addr found;
    found.s_addr = KWVC_ADDR_NONE;
    int rc = dns_client_resolve(dns, upload->target.host, &found);
    dns_client_free(dns);
    if (rc == 0)
        upload->target.address.sin_addr = found;
    return rc;
}

} // namespace

int upload_connection_prepare(uploader *worker, kwvc_conn_done_cb done)
{
    upload_request *upload = worker->active;
    // The body length and send state are reset so that a prepared connection always starts from
    // the first byte.
    upload->desc.body_length = (uint32_t)upload->size; // below 4 GiB: checked when prepared
    upload->desc.kind = 0;
    upload->sent = 0;
    upload->body_started = false;
    kwvc_conn *conn = nullptr;
    int rc = kwvc_conn_new(&conn);
    if (rc)
        return rc;
    kwvc_conn_set_base(conn, worker->base);
    kwvc_conn_init(conn, &upload->target, upload->settings, (upload->https ? (uint32_t)CONN_F_TLS : 0u) | (uint32_t)CONN_F_STREAMED);
    // Only a direct connection with a known address gets it filled in. Port zero means none was
    // given in the location, and the scheme's default of 443 or 80 is used.
    if (!(conn->flags & CONN_F_PROXY) && upload->target.address.sin_addr.s_addr != KWVC_ADDR_NONE) {
        conn->address.sin_family = AF_INET;
        conn->address.sin_addr = upload->target.address.sin_addr;
        uint16_t port = upload->target.port ? upload->target.port : upload->https ? 443 : 80;
        conn->address.sin_port = htons(port);
    }
    // The hooks reach the upload only through `owner`, which is why the worker, not the upload, is
    // stored.
    conn->request = &upload->desc;
    conn->body_writer = upload_body_writer;
    conn->before_reconnect = upload_rewind_cb;
    conn->owner = worker;
    conn->done = done;
    worker->conn = conn;
    return 0;
}

void upload_report_reply(upload_request *upload, int rc, kwvapora_response *response, bool warn, std::string &status)
{
    std::string file_uid;
    bool has_uid = false;
    // Without a response, status stays as the caller passed it and no file id is reported.
    if (response)
        upload_reply_parse(static_cast<const char *>(response->priv_body), response->priv_body_length, status,
                           file_uid, has_uid);
    if (has_uid)
        upload_notify_file_uid(upload, file_uid.c_str());
    // With `warn`, a failure is logged as a warning instead of an error.
    if (rc && warn)
        KWVC_WARN("upload retcode : %d ( %s ), status message: '%s'\n", rc, kwvc_strerror(rc), status.c_str());
    else if (rc)
        KWVC_ERR("retcode : %d ( %s ), status message '%s'\n", rc, kwvc_strerror(rc),
                 status.empty() ? "<>" : status.c_str());
    else
        KWVC_LOG(3, "status message%s '%s'\n", warn ? ":" : "", status.c_str());
}

int upload_request_ask_location(upload_request *upload)
{
    // The "add" body is consumed by this call whatever its outcome, so a second call has no body
    // to send.
    kwvapora_request_t record{UPLOAD_SERVICE, UPLOAD_ADD_TIMEOUT_MS, 1, upload->add_body->data,
                              upload->add_body->length};
    kwvapora_response_t *response = nullptr;
    int rc = kwvapora_ask(upload->uc, &record, &response);
    kwvc_buf_release(upload->add_body);
    upload->add_body = nullptr;
    // When the call itself fails, no location phase is reported; the caller only sees the code.
    if (rc) {
        kwvapora_free_response(response);
        return rc;
    }
    std::string message;
    // An empty reply has no part at all.
    bool has_part = response && response->count;
    rc = upload_request_load_location(
        upload, has_part ? static_cast<const char *>(KWVAPORA_RESPONSE_PART(response, 0)) : nullptr,
        has_part ? KWVAPORA_RESPONSE_PART_LENGTH(response, 0) : 0, message);
    kwvapora_free_response(response);
    // The location phase carries the parse result. A parse failure wins over a cancel from the
    // callback.
    int stop = upload_notify(upload, UPLOAD_PHASE_LOCATION, rc, message.empty() ? nullptr : message.c_str());
    return rc ? rc : stop;
}

int upload_in_place_run(upload_request *upload)
{
    // Settings come first because the resolution and the connection both read them.
    int rc = upload_request_settings(upload);
    if (rc)
        return rc;
    uploader *worker = uploader_new(false);
    if (!worker)
        return KWVAPORA_ENOMEM;
    worker->active = upload;
    rc = resolve_target(worker, upload);
    // The sending phase carries the resolution's code. A callback answering nonzero cancels the
    // upload before any connection exists.
    int stop = upload_notify(upload, UPLOAD_PHASE_SENDING, rc, nullptr);
    if (rc == 0 && stop)
        rc = stop;
    if (rc == 0) {
        rc = upload_connection_prepare(worker, upload_in_place_finish_cb);
        if (rc == 0)
            rc = kwvc_conn_connect(worker->conn);
        // When the connection cannot be prepared or started, the finish callback will never run,
        // so the connection is freed and the finished phase sent here.
        if (rc) {
            upload_connection_free(worker);
            upload_notify(upload, UPLOAD_PHASE_FINISHED, rc, nullptr);
        } else {
            // Preset so that a loop which runs out of events without calling the finish callback
            // reports a timeout.
            worker->sync_result = KWVAPORA_ETIMEDOUT;
            event_base_dispatch(worker->base);
            rc = worker->sync_result;
        }
    }
    // The active slot is cleared before freeing so the worker holds no pointer to the upload.
    worker->active = nullptr;
    uploader_free(worker);
    return rc;
}

int upload_request_run_sync(upload_request *upload)
{
    // The record is always destroyed here, whatever the result, so the caller must not use it
    // after this returns.
    upload->flags |= UPLOAD_F_IN_PROGRESS;
    upload_stats_inc(upload, UPLOAD_STATS_IN_PROGRESS);
    int rc = upload_request_ask_location(upload);
    if (rc == 0)
        rc = upload_in_place_run(upload);
    upload->result = rc;
    upload_stats_account(upload, rc);
    upload_request_destroy(upload);
    return rc;
}
