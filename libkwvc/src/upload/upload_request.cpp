/*
 * Turns the three kinds of upload source (a file, a caller's memory block, a read callback) into
 * upload_request records. Each source is validated and its MD5 digest computed, and the JSON "add"
 * call body is built from the digest, service, signature, metadata and size. The "add" reply is
 * later parsed into a target host, port, path and scheme, and each upload gets its own derived
 * settings. upload_notify is the single path to the host's callback; after an error or a nonzero
 * answer it silences the callback. upload_request_destroy releases the record and its handle
 * count, deletes the source when the handle asked for it, and runs the record's end hook last.
 */
#include "upload/upload_request.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <event2/http.h>
#include <fcntl.h>
#include <jansson.h>
#include <new>
#include <openssl/evp.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_utils.h"
#include "unix/kwvc_log.h"
#include "unix/unix_error.h"
#include "upload/upload_stats.h"
#include "user_context.h"

namespace {

// Null and empty strings both count as not given.
bool given(const char *text) { return text && *text; }

// Absent metadata passes. JSON_DECODE_ANY accepts any JSON value, not only an object or an array,
// because the text is pasted into the "add" body unchanged.
bool metadata_is_json(const char *metadata)
{
    if (!given(metadata))
        return true;
    json_error_t error;
    json_t *parsed = json_loads(metadata, JSON_DECODE_ANY, &error);
    if (!parsed)
        return false;
    json_decref(parsed);
    return true;
}

// What the digest reads at a time.
constexpr size_t DIGEST_READ = 1 << 20;

// Wraps an OpenSSL MD5 context. ok() must be checked before update or hex, since a failed
// allocation or init leaves the context null.
class md5_digest {
public:
    md5_digest() : m_ctx(EVP_MD_CTX_new())
    {
        if (m_ctx && EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1) {
            EVP_MD_CTX_free(m_ctx);
            m_ctx = nullptr;
        }
    }
    ~md5_digest() { EVP_MD_CTX_free(m_ctx); }
    bool ok() const { return m_ctx != nullptr; }
    void update(const void *data, size_t length) { EVP_DigestUpdate(m_ctx, data, length); }
    // Finalizes the digest, so it is meant to be called once. Each byte becomes two lowercase hex
    // digits; MD5's 16 bytes give 32 characters.
    std::string hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_ctx, digest, &length);
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned int i = 0; i < length; ++i) {
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }

private:
    EVP_MD_CTX *m_ctx;
};

// Hashes the file's first `size` bytes; a file that ends sooner cannot be
// sent as announced. Large reads straight into one buffer: the digest is a
// whole pass over the file before its body goes out, and small buffered reads
// made it cost more than the body itself.
int file_digest(const char *path, uint64_t size, std::string &hex)
{
    // Any open failure is reported as a read error, unlike upload_request_new_file's stat, which
    // maps errno.
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return KWVAPORA_EREAD;
    md5_digest md5;
    char *buffer = static_cast<char *>(malloc(DIGEST_READ));
    if (!md5.ok() || !buffer) {
        free(buffer);
        close(fd);
        return KWVAPORA_ENOMEM;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    uint64_t done = 0;
    int rc = 0;
    // Only the first `size` bytes are hashed, so bytes appended after the stat are ignored. A read
    // returning zero before then means the file shrank, which is a read error.
    while (done < size) {
        size_t want = size - done < DIGEST_READ ? (size_t)(size - done) : DIGEST_READ;
        ssize_t got = read(fd, buffer, want);
        // An interrupted read is retried without counting anything.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            rc = KWVAPORA_EREAD;
            break;
        }
        md5.update(buffer, (size_t)got);
        done += (uint64_t)got;
    }
    free(buffer);
    close(fd);
    if (rc == 0)
        hex = md5.hex();
    return rc;
}

// The link is initialized here because upload_request_destroy always unlinks the record.
// KWVC_ADDR_NONE marks the target as not yet resolved, which parse_upload_location and
// resolve_target test.
upload_request *upload_alloc(user_context *uc, upload_source source, kwvapora_upload_cb_t callback, void *user_data)
{
    auto *upload = new (std::nothrow) upload_request{};
    if (!upload)
        return nullptr;
    kwvc_list_init(&upload->link);
    upload->source = source;
    upload->uc = uc;
    upload->callback = callback;
    upload->user_data = user_data;
    upload->target.address.sin_family = AF_INET;
    upload->target.address.sin_addr.s_addr = KWVC_ADDR_NONE;
    // Uploads start counted as TLS; an allowed plain-http location moves them to the plain
    // statistics.
    upload->flags = UPLOAD_F_TLS_STATS;
    return upload;
}

int set_add_body(upload_request *upload, const char *service, const char *metadata, const char *signature,
                 const std::string &digest)
{
    std::string body = upload_add_body_build(service, metadata, signature, digest, upload->size);
    // The buffer takes a 32-bit length, so a longer body is refused.
    if (body.size() > UINT32_MAX)
        return KWVAPORA_EINVAL;
    upload->add_body = kwvc_buf_new(body.data(), (uint32_t)body.size());
    return upload->add_body ? 0 : KWVAPORA_ENOMEM;
}

// The handle's settings for uploads, and the count of its uploads.
void attach_to_handle(upload_request *upload)
{
    // The handle's delete flag, timeout and release callback are copied under its mutex, so later
    // changes to the handle do not affect this upload.
    user_context *uc = upload->uc;
    pthread_mutex_lock(&uc->mutex);
    if (uc->flags & UC_DELETE_UPLOAD)
        upload->flags |= UPLOAD_F_DELETE;
    upload->desc.timeout_ms = uc->upload_timeout_ms;
    upload->release_cb = uc->delete_upload_cb;
    upload->release_ctx = uc->delete_upload_ctx;
    // Counted only once the record is complete; upload_request_detach takes it back. Failed
    // constructors therefore delete their records without detaching.
    ++uc->active_uploads;
    pthread_mutex_unlock(&uc->mutex);
}

int parse_upload_location(upload_request *upload, const char *url)
{
    evhttp_uri *uri = evhttp_uri_parse(url);
    if (!uri) {
        KWVC_ERR("evhttp_uri_parse error\n");
        return KWVAPORA_EINVAL;
    }
    int rc = 0;
    const char *scheme = evhttp_uri_get_scheme(uri);
    const char *host = evhttp_uri_get_host(uri);
    const char *path = evhttp_uri_get_path(uri);
    int port = evhttp_uri_get_port(uri);
    // The scheme decides TLS. Plain http is allowed only when the handle carries UC_PLAIN_UPLOAD.
    if (!scheme) {
        KWVC_ERR("evhttp_uri_get_scheme returned no scheme\n");
        rc = KWVAPORA_EINVAL;
    } else if (strcasecmp(scheme, "https") == 0) {
        upload->https = true;
    } else if (strcasecmp(scheme, "http") == 0) {
        if (!(user_context_flags(upload->uc) & UC_PLAIN_UPLOAD)) {
            KWVC_ERR("ERROR: cannot upload over http ( KWVAPORA_ENOSSLUPLOAD )\n");
            rc = KWVAPORA_ENOSSLUPLOAD;
        } else {
            upload_stats_to_plain(upload);
        }
    } else {
        KWVC_ERR("unsupported upload scheme '%s'!!!\n", scheme);
        rc = KWVAPORA_EINVAL;
    }
    if (rc == 0 && !given(host))
        rc = KWVAPORA_EINVAL;
    // evhttp reports a missing port as -1, which is stored as 0 so that the connection picks the
    // scheme's default.
    if (rc == 0 && port != -1 && (port < 1 || port > 65535))
        rc = KWVAPORA_EINVAL;
    if (rc == 0 && !given(path))
        rc = KWVAPORA_EINVAL;
    if (rc == 0) {
        // The request target keeps the query and fragment; for example "/put" with query "k=1"
        // becomes "/put?k=1".
        std::string target = path;
        if (const char *query = evhttp_uri_get_query(uri))
            target += std::string("?") + query;
        if (const char *fragment = evhttp_uri_get_fragment(uri))
            target += std::string("#") + fragment;
        // Both copies belong to the record and are freed by upload_request_destroy, including when
        // only one of them succeeded.
        upload->target.host = strdup(host);
        upload->desc.name = strdup(target.c_str());
        if (!upload->target.host || !upload->desc.name)
            rc = KWVAPORA_ENOMEM;
    }
    if (rc == 0) {
        upload->target.host_length = (uint32_t)strlen(host);
        upload->target.port = port == -1 ? 0 : (uint16_t)port;
        in_addr literal;
        // A literal IPv4 host fills the address at once, which lets resolve_target skip DNS.
        if (inet_pton(AF_INET, host, &literal) == 1)
            upload->target.address.sin_addr = literal;
    }
    evhttp_uri_free(uri);
    return rc;
}

} // namespace

// Returns an empty string when no digest context can be made; upload_request_new_mem treats that
// as out of memory.
std::string upload_md5_hex(const void *data, size_t length)
{
    md5_digest md5;
    if (!md5.ok())
        return {};
    md5.update(data, length);
    return md5.hex();
}

std::string upload_add_body_build(const char *service, const char *metadata, const char *signature,
                                  const std::string &digest, uint64_t size)
{
    // The digest serves both as the call's id and as its md5 parameter. For example:
    // {"id":"D","method":"add","params":{"service":"S","md5":"D","file_size":5}} with no signature
    // or metadata.
    std::string body = "{\"id\":";
    kwvc_json_quote(body, digest.c_str());
    body += ",\"method\":\"add\",\"params\":{\"service\":";
    kwvc_json_quote(body, service);
    body += ",\"md5\":";
    kwvc_json_quote(body, digest.c_str());
    body += ",\"file_size\":" + std::to_string(size);
    if (given(signature)) {
        body += ",\"sig\":";
        kwvc_json_quote(body, signature);
    }
    if (given(metadata)) {
        // Checked to be one JSON value when the upload was prepared.
        body += ",\"metadata\":";
        body += metadata;
    }
    body += "}}";
    return body;
}

int upload_request_new_file(user_context *uc, const kwvapora_file_upload_t *record, kwvapora_upload_cb_t callback,
                            void *user_data, upload_request **out)
{
    *out = nullptr;
    // The checks run before any allocation, so a refused upload leaves nothing behind.
    if (!uc || !record || !given(record->service) || !given(record->path))
        return KWVAPORA_EINVAL;
    if (!metadata_is_json(record->metadata))
        return KWVAPORA_EINVAL;
    struct stat info;
    // A stat failure keeps errno's meaning; without an errno it is reported as ENOENT.
    if (stat(record->path, &info) != 0)
        return errno ? map_system_error(errno, KWVAPORA_ENOENT) : KWVAPORA_ENOENT;
    if (info.st_size == 0)
        return KWVAPORA_ENODATA;
    if ((uint64_t)info.st_size > UPLOAD_MAX_BODY)
        return KWVAPORA_EOVERFLOW;
    std::string digest;
    // The whole file is hashed before the record exists. If the file changes before its body is
    // sent, read_file_piece may fail with EREAD.
    int rc = file_digest(record->path, (uint64_t)info.st_size, digest);
    if (rc)
        return rc;
    upload_request *upload = upload_alloc(uc, UPLOAD_SOURCE_FILE, callback, user_data);
    if (!upload)
        return KWVAPORA_ENOMEM;
    upload->size = (uint64_t)info.st_size;
    upload->path = strdup(record->path);
    rc = upload->path ? set_add_body(upload, record->service, record->metadata, record->signature, digest) : KWVAPORA_ENOMEM;
    // set_add_body leaves no buffer behind when it fails, so only the path needs freeing.
    if (rc) {
        free(upload->path);
        delete upload;
        return rc;
    }
    attach_to_handle(upload);
    *out = upload;
    return 0;
}

int upload_request_new_mem(user_context *uc, const kwvapora_mem_upload_t *record, kwvapora_upload_cb_t callback,
                           void *user_data, upload_request **out)
{
    *out = nullptr;
    // Unlike a file or a generator, an empty memory block is an invalid argument rather than
    // ENODATA.
    if (!uc || !record || !given(record->service) || !record->data || !record->size)
        return KWVAPORA_EINVAL;
    if (!metadata_is_json(record->metadata))
        return KWVAPORA_EINVAL;
    if (record->size > UPLOAD_MAX_BODY)
        return KWVAPORA_EOVERFLOW;
    upload_request *upload = upload_alloc(uc, UPLOAD_SOURCE_MEM, callback, user_data);
    if (!upload)
        return KWVAPORA_ENOMEM;
    // The pointer is kept, not the bytes: the block must stay valid until the upload ends.
    upload->data = record->data;
    upload->size = record->size;
    std::string digest = upload_md5_hex(record->data, (size_t)record->size);
    int rc = digest.empty() ? KWVAPORA_ENOMEM : set_add_body(upload, record->service, record->metadata, record->signature, digest);
    if (rc) {
        delete upload;
        return rc;
    }
    attach_to_handle(upload);
    *out = upload;
    return 0;
}

int upload_request_new_gen(user_context *uc, const kwvapora_gen_upload_t *record, kwvapora_upload_cb_t callback,
                           void *user_data, bool defer_digest, upload_request **out)
{
    *out = nullptr;
    if (!uc || !record || !given(record->service) || !record->read)
        return KWVAPORA_EINVAL;
    if (!metadata_is_json(record->metadata))
        return KWVAPORA_EINVAL;
    if (!record->size)
        return KWVAPORA_ENODATA;
    if (record->size > UPLOAD_MAX_BODY)
        return KWVAPORA_EOVERFLOW;
    upload_request *upload = upload_alloc(uc, UPLOAD_SOURCE_GEN, callback, user_data);
    if (!upload)
        return KWVAPORA_ENOMEM;
    upload->size = record->size;
    upload->read = record->read;
    int rc = 0;
    // Deferred, the strings are copied so they outlive the caller's record, and the digest waits
    // for upload_request_build_deferred on the upload thread.
    if (defer_digest) {
        upload->flags |= UPLOAD_F_DEFERRED_DIGEST;
        upload->service = strdup(record->service);
        upload->signature = record->signature ? strdup(record->signature) : nullptr;
        upload->metadata = record->metadata ? strdup(record->metadata) : nullptr;
        if (!upload->service || (record->signature && !upload->signature) || (record->metadata && !upload->metadata))
            rc = KWVAPORA_ENOMEM;
    } else {
        std::string digest;
        // Otherwise the stream is read whole for the digest now and again for the body, so the
        // generator must give the same bytes for any offset.
        rc = upload_gen_digest(upload, digest);
        if (rc == 0)
            rc = set_add_body(upload, record->service, record->metadata, record->signature, digest);
    }
    if (rc) {
        free(upload->service);
        free(upload->signature);
        free(upload->metadata);
        kwvc_buf_release(upload->add_body);
        delete upload;
        return rc;
    }
    attach_to_handle(upload);
    *out = upload;
    return 0;
}

int upload_gen_digest(upload_request *upload, std::string &hex)
{
    md5_digest md5;
    // One piece of UPLOAD_CHUNK bytes is reused for every read of the stream.
    char *chunk = static_cast<char *>(malloc(UPLOAD_CHUNK));
    if (!md5.ok() || !chunk) {
        free(chunk);
        return KWVAPORA_ENOMEM;
    }
    uint64_t offset = 0;
    int rc = 0;
    // Offsets start at zero, and each read asks for the smaller of what remains and one chunk.
    while (offset < upload->size) {
        uint32_t want = upload->size - offset < UPLOAD_CHUNK ? (uint32_t)(upload->size - offset) : UPLOAD_CHUNK;
        uint32_t got = upload->read(chunk, offset, want, upload->user_data);
        if (got == 0 || got > want) {
            // A stream shorter than announced, or a piece larger than asked for.
            rc = KWVAPORA_EREAD;
            break;
        }
        md5.update(chunk, got);
        offset += got;
    }
    free(chunk);
    if (rc == 0)
        hex = md5.hex();
    return rc;
}

int upload_request_build_deferred(upload_request *upload)
{
    // A record built with its digest already has its body; the call is a no-op.
    if (!(upload->flags & UPLOAD_F_DEFERRED_DIGEST))
        return 0;
    std::string digest;
    int rc = upload_gen_digest(upload, digest);
    if (rc == 0)
        rc = set_add_body(upload, upload->service, upload->metadata, upload->signature, digest);
    // The flag clears only on success, so a failed build can run again. The copied strings stay
    // until upload_request_destroy frees them.
    if (rc == 0)
        upload->flags &= ~UPLOAD_F_DEFERRED_DIGEST;
    return rc;
}

const char *upload_source_name(const upload_request *upload)
{
    // Only a file upload with a path has a name to log; every other source logs UPLOAD_NO_PATH.
    return upload->source == UPLOAD_SOURCE_FILE && upload->path ? upload->path : UPLOAD_NO_PATH;
}

int upload_request_load_location(upload_request *upload, const char *body, size_t length, std::string &message)
{
    json_error_t error;
    // A missing or unparsable body is an invalid reply.
    json_t *root = body ? json_loadb(body, length, 0, &error) : nullptr;
    if (!root) {
        KWVC_ERR("invalid JSON response:\n%.*s\n", (int)length, body ? body : "");
        return KWVAPORA_EINVAL;
    }
    // The upload URL is the string at result.proxy. Missing levels yield null from jansson, which
    // lands in the error branch.
    json_t *url = json_object_get(json_object_get(root, "result"), "proxy");
    int rc;
    if (!json_is_string(url)) {
        // Without a URL, the server's error.message, when present, is handed back for the location
        // phase.
        json_t *text = json_object_get(json_object_get(root, "error"), "message");
        if (json_is_string(text))
            message = json_string_value(text);
        KWVC_ERR("invalid response:\n%.*s\n", (int)length, body);
        KWVC_ERR("KWVAPORA_ENOUPLOAD %s: '%s'\n", upload_source_name(upload),
                 message.empty() ? "<no server message>" : message.c_str());
        rc = KWVAPORA_ENOUPLOAD;
    } else {
        KWVC_LOG(3, "'%s'\n", json_string_value(url));
        rc = parse_upload_location(upload, json_string_value(url));
    }
    json_decref(root);
    return rc;
}

int upload_request_settings(upload_request *upload)
{
    runtime_settings *source = nullptr;
    // The handle's own settings win over the global ones. Each source is referenced under its lock
    // and only copied after the lock is released.
    if (upload->uc) {
        pthread_mutex_lock(&upload->uc->mutex);
        source = upload->uc->local;
        if (source)
            runtime_settings_ref(source);
        pthread_mutex_unlock(&upload->uc->mutex);
    }
    if (!source) {
        global_lock();
        source = global_state.current;
        if (source)
            runtime_settings_ref(source);
        global_unlock();
    }
    runtime_settings *derived = runtime_settings_create_derived(source);
    if (source)
        runtime_settings_unref(source);
    if (!derived)
        return KWVAPORA_ENOMEM;
    // A previous derived copy is dropped, so calling this again replaces the record's settings
    // instead of leaking them.
    if (upload->settings)
        runtime_settings_unref(upload->settings);
    upload->settings = derived;
    return 0;
}

void upload_reply_parse(const char *body, size_t length, std::string &status, std::string &file_uid, bool &has_uid)
{
    // has_uid is reset first. Status and file_uid are left as they were when the body is missing,
    // unparsable, or lacks them.
    has_uid = false;
    if (!body || !length)
        return;
    json_error_t error;
    json_t *root = json_loadb(body, length, 0, &error);
    if (!root)
        return;
    if (json_t *value = json_object_get(root, "status"); json_is_string(value))
        status = json_string_value(value);
    if (json_t *value = json_object_get(root, "file_uid"); json_is_string(value)) {
        file_uid = json_string_value(value);
        has_uid = true;
    }
    json_decref(root);
}

int upload_notify(upload_request *upload, uint32_t phase, int code, const char *text)
{
    kwvapora_upload_cb_t callback = upload->callback;
    if (!callback)
        return 0;
    kwvapora_upload_event_t event{};
    event.phase = phase;
    event.code = code;
    // Byte counts go only with phases from progress onward. A memory block reports its full size
    // because it is written in one go.
    if (phase >= UPLOAD_PHASE_PROGRESS)
        event.bytes = upload->source == UPLOAD_SOURCE_MEM ? upload->size : upload->sent;
    event.text = text;
    int answer = callback(&event, upload->user_data);
    // After a nonzero answer or an event carrying an error code, the callback is dropped, so the
    // host hears nothing more about this upload.
    if (answer != 0 || code != 0)
        upload->callback = nullptr;
    return answer != 0 ? KWVAPORA_ECANCELED : 0;
}

int upload_notify_file_uid(upload_request *upload, const char *file_uid)
{
    return upload_notify(upload, UPLOAD_PHASE_FILE_UID, 0, file_uid);
}

void upload_request_finish(upload_request *upload, uint32_t phase, int code, const char *text)
{
    // Ending at any phase but finished without an error counts as a cancellation.
    if (code == 0 && phase != UPLOAD_PHASE_FINISHED)
        code = KWVAPORA_ECANCELED;
    upload_notify(upload, phase, code, text);
    upload->result = code;
    upload_stats_account(upload, code);
    upload_request_destroy(upload);
}

void upload_request_detach(upload_request *upload)
{
    user_context *uc = upload->uc;
    if (!uc)
        return;
    // The handle pointer is cleared first, so a second call does nothing and cannot decrement the
    // count twice.
    upload->uc = nullptr;
    pthread_mutex_lock(&uc->mutex);
    // The count never goes below zero. The waiting thread is woken only when the last upload
    // leaves and the handle asked to wait.
    if (uc->active_uploads)
        --uc->active_uploads;
    if (uc->active_uploads == 0 && (uc->flags & UC_WAIT_UPLOADS)) {
        KWVC_LOG(2, "signal user thread (due to KWVC_CTX_F_WAIT_4_UPLOADS)\n");
        pthread_cond_broadcast(&uc->cond);
    }
    pthread_mutex_unlock(&uc->mutex);
}

void upload_request_destroy(upload_request *upload)
{
    if (!upload)
        return;
    // Detaching comes first, so a waiter on the handle may wake while the record is still being
    // released.
    upload_request_detach(upload);
    kwvc_list_del(&upload->link);
    switch (upload->source) {
    case UPLOAD_SOURCE_FILE:
        if (upload->file)
            fclose(upload->file);
        // The host asked for the file to go once it was handed over, whatever
        // the outcome; unlink removes a link itself, never its target.
        if ((upload->flags & UPLOAD_F_DELETE) && upload->path && unlink(upload->path) != 0)
            KWVC_WARN("cannot delete %s: %d\n", upload->path, errno);
        break;
    case UPLOAD_SOURCE_MEM:
        // A memory block goes back to the host's release callback only when the handle asked for
        // deletion.
        if ((upload->flags & UPLOAD_F_DELETE) && upload->release_cb)
            upload->release_cb(upload->data, upload->release_ctx);
        break;
    case UPLOAD_SOURCE_GEN:
        // These strings exist only for deferred generator uploads; freeing null is harmless for
        // the others.
        free(upload->service);
        free(upload->signature);
        free(upload->metadata);
        break;
    }
    free(upload->path);
    kwvc_buf_release(upload->add_body);
    free(upload->chunk);
    free(upload->target.host);
    free(upload->desc.name);
    kwvc_buf_release(upload->desc.body);
    if (upload->settings)
        runtime_settings_unref(upload->settings);
    // The end hook is read before the record is deleted and called after, so it never sees the
    // record.
    void (*on_end)(void *) = upload->on_end;
    void *on_end_context = upload->on_end_context;
    delete upload;
    if (on_end)
        on_end(on_end_context);
}
