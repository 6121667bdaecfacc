/*
 * Serves the library's API to clients over a caller-supplied transport. A request thread receives
 * each message and dispatches it by api id to a handler. The handler decodes the payload with
 * rpc_reader, checks the handle number against a per-client table, calls the library and replies
 * through send_callback. Messages the server starts itself get ids from rpc_next_msg_id, and where
 * an answer is needed the sender parks an rpc_waiter that dispatch completes. Uninit and
 * synchronous uploads block, so they run on detached threads counted in workers, which stop and
 * client loss wait for.
 */
#include "rpc/rpc_server.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "global_state.h"
#include "kwvc_list.h"
#include "push_api.h"
#include "request.h"
#include "unix/kwvc_log.h"
#include "upload/upload.h"
#include "upload/upload_in_place.h"
#include "upload/upload_request.h"
#include "user_context.h"

namespace {

// The bucket index is msg_id & (RPC_WAITER_BUCKETS - 1), so this must stay a power of two: id
// 0x80140041 lands in bucket 1.
constexpr uint32_t RPC_WAITER_BUCKETS = 64;
// The counter part of a server-made id runs from 1 to 0x3FFFF, in the 18 bits below the pid bits.
constexpr uint32_t RPC_COUNTER_MASK = 0x3FFFF;

// ---- framing ------------------------------------------------------------------------

// Reads a request's payload; every length is checked against what the
// message still holds, and a failed read leaves the reader failed.
class rpc_reader {
public:
    // Reading starts after the header. The receive loop never dispatches a message shorter than
    // the header, so m_at never starts past m_size.
    rpc_reader(const void *message, uint32_t size)
        : m_bytes(static_cast<const uint8_t *>(message)), m_size(size), m_at(RPC_HEADER_SIZE)
    {
    }
    // Values are copied in host byte order. A failed read returns 0 and leaves the reader failed,
    // so every later read fails too.
    uint32_t u32()
    {
        uint32_t value = 0;
        copy(&value, sizeof value);
        return value;
    }
    uint64_t u64()
    {
        uint64_t value = 0;
        copy(&value, sizeof value);
        return value;
    }
    const void *bytes(uint32_t length)
    {
        // Written as a subtraction so a huge length cannot wrap the sum: with size 30 and m_at 28,
        // a length of 4 fails.
        if (!m_ok || length > m_size - m_at) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t *at = m_bytes + m_at;
        m_at += length;
        return at;
    }
    // A string: its length counts the terminating NUL, which must be the
    // last byte inside that length. Length 0 is no string.
    const char *string()
    {
        // A length of 3 over "ab" and a NUL passes; over "abc" the reader fails. A length of 0
        // keeps the reader good.
        uint32_t length = u32();
        if (!m_ok || length == 0)
            return nullptr;
        auto *text = static_cast<const char *>(bytes(length));
        if (text && text[length - 1] != '\0')
            m_ok = false;
        return m_ok ? text : nullptr;
    }
    // An option's string: a length below 2 passes no string.
    const char *option_string()
    {
        // A length of 0 or 1 still consumes its bytes, so a lone NUL reads as no string rather
        // than an empty one.
        uint32_t length = u32();
        if (m_ok && length < 2) {
            bytes(length);
            return nullptr;
        }
        if (!m_ok)
            return nullptr;
        auto *text = static_cast<const char *>(bytes(length));
        if (text && text[length - 1] != '\0')
            m_ok = false;
        return m_ok ? text : nullptr;
    }
    bool ok() const { return m_ok; }
    // The layout filled the message exactly.
    bool complete() const { return m_ok && m_at == m_size; }

private:
    // On failure, out keeps the caller's zero.
    void copy(void *out, uint32_t length)
    {
        if (const void *from = bytes(length))
            memcpy(out, from, length);
    }
    const uint8_t *m_bytes;
    uint32_t m_size;
    uint32_t m_at;
    bool m_ok = true;
};

class rpc_writer {
public:
    // The header's length starts at 0 and is filled in by finish(). Payload goes in only through
    // u32, u64, bytes and string.
    rpc_writer(uint32_t msg_id, uint32_t api_id, uint32_t flags = 0) : m_data(RPC_HEADER_SIZE)
    {
        rpc_header header{msg_id, api_id, flags, 0};
        memcpy(m_data.data(), &header, sizeof header);
    }
    void u32(uint32_t value) { bytes(&value, sizeof value); }
    void u64(uint64_t value) { bytes(&value, sizeof value); }
    void bytes(const void *data, size_t length)
    {
        // A zero length appends nothing, so data may then be null.
        if (length)
            m_data.insert(m_data.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + length);
    }
    // Length counting the NUL, then the text and its NUL; no text: length 0.
    void string(const char *text)
    {
        if (!text) {
            u32(0);
            return;
        }
        // "ab" becomes length 3, then 'a', 'b' and a NUL.
        size_t length = strlen(text) + 1;
        u32((uint32_t)length);
        bytes(text, length);
    }
    size_t size() const { return m_data.size(); }
    // The finished message; false when it is too long for its length field.
    bool finish()
    {
        // Only the payload is counted, not the header. A message whose payload passes 32 bits is
        // never sent.
        if (m_data.size() - RPC_HEADER_SIZE > UINT32_MAX)
            return false;
        uint32_t length = (uint32_t)(m_data.size() - RPC_HEADER_SIZE);
        memcpy(m_data.data() + offsetof(rpc_header, length), &length, sizeof length);
        return true;
    }
    const uint8_t *data() const { return m_data.data(); }

private:
    std::vector<uint8_t> m_data;
};

// Copied out, so the message needs no particular alignment.
rpc_header header_of(const void *message)
{
    rpc_header header;
    memcpy(&header, message, sizeof header);
    return header;
}

// ---- server state ------------------------------------------------------------------

struct rpc_handle {
    void *client;
    user_context *uc;
    // Client-side values kept as numbers and only echoed back in release notices. They are set
    // under the server mutex.
    uint64_t release_cb; // the client's upload-release callback and context
    uint64_t release_ctx;
    // Counted under the server mutex. Uninit and close_handles wait for it to reach 0 before
    // freeing the entry.
    uint32_t workers;    // synchronous uploads still using the handle
};

struct cloud_forward {
    void *client;
    // Either RPC_MSG_CLOUD_UP or RPC_MSG_CLOUD_DOWN; it also tells stop which registration to
    // delete.
    uint32_t api_id;
    uint64_t callback;
    uint64_t context;
};

// mutex guards the handle table, next_handle, workers, the cloud forwards and the thread flags.
struct rpc_server_state {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t cond = PTHREAD_COND_INITIALIZER; // a worker ended
    // Senders take this lock shared and stop takes it exclusive to clear running. Once running is
    // false, no send is in progress and none can start.
    pthread_rwlock_t send_lock = PTHREAD_RWLOCK_INITIALIZER;
    bool running = false;
    bool request_thread_started = false;
    bool callback_thread_started = false;
    rpc_transport transport{};
    pthread_t request_thread{};
    pthread_t callback_thread{};
    std::map<uint64_t, rpc_handle *> handles;
    // Starts at 1 because 0 means no handle. Ids are not reused while the server runs.
    uint64_t next_handle = 1;
    uint32_t workers = 0;
    std::vector<cloud_forward *> cloud_forwards;
};

rpc_server_state server;

struct rpc_call {
    void *client;
    const void *message;
    uint32_t size;
    rpc_header header;
};

// ---- sending -----------------------------------------------------------------------

// Replies and server-originated messages; nothing goes out once the server stopped.
void send_callback(void *client, const void *data, size_t size)
{
    // The shared lock lets replies from many threads go out at once, while still excluding the
    // flip of running.
    pthread_rwlock_rdlock(&server.send_lock);
    if (server.running)
        server.transport.send(server.transport.callback_context, client, data, (uint32_t)size);
    pthread_rwlock_unlock(&server.send_lock);
}

void send_message(void *client, rpc_writer &message)
{
    // A message too long for its length field is dropped without any reply.
    if (message.finish())
        send_callback(client, message.data(), message.size());
}

// An error message: the api id, the error flag, the code as payload.
void send_error(void *client, uint32_t msg_id, uint32_t api_id, int code)
{
    rpc_writer message(msg_id, api_id, RPC_F_ERROR);
    message.u32((uint32_t)code);
    send_message(client, message);
}

void reply_code(const rpc_call &call, int code, bool flag, uint32_t api_id = 0)
{
    // With flag set, the error bit goes on only for a nonzero code, so code 0 is a plain reply
    // with payload 0. A nonzero api_id replaces the call's own; asks use this to answer on their
    // reply api.
    rpc_writer message(call.header.msg_id, api_id ? api_id : call.header.api_id, flag && code ? RPC_F_ERROR : 0);
    message.u32((uint32_t)code);
    send_message(call.client, message);
}

// ---- waiting for a client's answer ---------------------------------------------------------

struct rpc_waiter {
    // Lives on forward_and_wait's stack and sits in a registry bucket while a reply is awaited.
    kwvc_list link;
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool done;
    uint32_t msg_id;
    void *client;
    std::vector<uint8_t> reply;
};

// Guards every bucket. Whoever removes a waiter under this lock is the one that completes it.
pthread_mutex_t registry_mutex = PTHREAD_MUTEX_INITIALIZER;
kwvc_list registry[RPC_WAITER_BUCKETS];

void rpc_waiters_init()
{
    pthread_mutex_lock(&registry_mutex);
    for (kwvc_list &bucket : registry)
        kwvc_list_init(&bucket);
    pthread_mutex_unlock(&registry_mutex);
}

void rpc_waiter_add(rpc_waiter *waiter)
{
    pthread_mutex_lock(&registry_mutex);
    kwvc_list_add_tail(&registry[waiter->msg_id & (RPC_WAITER_BUCKETS - 1)], &waiter->link);
    pthread_mutex_unlock(&registry_mutex);
}

rpc_waiter *rpc_waiter_take(uint32_t msg_id, void *client)
{
    pthread_mutex_lock(&registry_mutex);
    kwvc_list *bucket = &registry[msg_id & (RPC_WAITER_BUCKETS - 1)];
    rpc_waiter *found = nullptr;
    for (kwvc_list *node = bucket->next; node && node != bucket; node = node->next) {
        auto *waiter = KWVC_CONTAINER_OF(node, rpc_waiter, link);
        // Both the id and the client must match, so another client's message cannot complete this
        // wait.
        if (waiter->msg_id == msg_id && waiter->client == client) {
            kwvc_list_del(node);
            found = waiter;
            break;
        }
    }
    pthread_mutex_unlock(&registry_mutex);
    return found;
}

void waiter_complete(rpc_waiter *waiter, const void *message, uint32_t size)
{
    pthread_mutex_lock(&waiter->mutex);
    // A null message wakes the waiter with an empty reply, which forward_and_wait reads as no
    // answer.
    if (message)
        waiter->reply.assign(static_cast<const uint8_t *>(message), static_cast<const uint8_t *>(message) + size);
    waiter->done = true;
    pthread_cond_signal(&waiter->cond);
    pthread_mutex_unlock(&waiter->mutex);
}

// Nobody will answer any more (the server stops, or the client is gone;
// null: every client): the waiters wake without a reply.
void rpc_waiters_abandon(void *client = nullptr)
{
    pthread_mutex_lock(&registry_mutex);
    for (kwvc_list &bucket : registry) {
        for (kwvc_list *node = bucket.next; node && node != &bucket;) {
            // Next is saved first: once completed, the waiter's owner may return, and its stack
            // node is then gone.
            kwvc_list *next = node->next;
            auto *waiter = KWVC_CONTAINER_OF(node, rpc_waiter, link);
            if (!client || waiter->client == client) {
                kwvc_list_del(node);
                waiter_complete(waiter, nullptr, 0);
            }
            node = next;
        }
    }
    pthread_mutex_unlock(&registry_mutex);
}

// Sends the message and waits for the client's reply, at most `timeout_ms`.
// False when no reply came: the client is then treated as having asked to stop.
bool forward_and_wait(void *client, rpc_writer &message, uint32_t timeout_ms, std::vector<uint8_t> &reply)
{
    // An overlong message is neither registered nor sent.
    if (!message.finish())
        return false;
    rpc_waiter waiter;
    kwvc_list_init(&waiter.link);
    pthread_mutex_init(&waiter.mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // The monotonic clock keeps wall-clock changes from moving the deadline.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&waiter.cond, &attributes);
    pthread_condattr_destroy(&attributes);
    waiter.done = false;
    waiter.msg_id = header_of(message.data()).msg_id;
    waiter.client = client;
    rpc_waiter_add(&waiter);
    send_callback(client, message.data(), message.size());

    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // 2500 ms adds 2 s and 500,000,000 ns. If 700,000,000 ns were already there, the sum carries
    // one second.
    deadline.tv_sec += timeout_ms / 1000;
    deadline.tv_nsec += (long)(timeout_ms % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    pthread_mutex_lock(&waiter.mutex);
    // KWVAPORA_NO_TIMEOUT skips this bounded loop and waits without limit in the next one.
    // Spurious wakeups loop until done or the deadline.
    while (!waiter.done && timeout_ms != KWVAPORA_NO_TIMEOUT) {
        if (pthread_cond_timedwait(&waiter.cond, &waiter.mutex, &deadline) == ETIMEDOUT)
            break;
    }
    while (!waiter.done && timeout_ms == KWVAPORA_NO_TIMEOUT)
        pthread_cond_wait(&waiter.cond, &waiter.mutex);
    bool answered = waiter.done;
    pthread_mutex_unlock(&waiter.mutex);
    // After a timeout, the waiter is removed here unless dispatch or an abandon already took it.
    // In that case waiter_complete is underway and must finish before the stack waiter and its
    // mutex are destroyed. So the wait goes on, and the late reply counts as an answer.
    if (!answered && rpc_waiter_take(waiter.msg_id, client) != &waiter) {
        // The reply is being handed over right now.
        pthread_mutex_lock(&waiter.mutex);
        while (!waiter.done)
            pthread_cond_wait(&waiter.cond, &waiter.mutex);
        pthread_mutex_unlock(&waiter.mutex);
        answered = true;
    }
    if (!answered)
        KWVC_WARN("{msg_id:%x} no answer within %u ms\n", waiter.msg_id, timeout_ms);
    pthread_cond_destroy(&waiter.cond);
    pthread_mutex_destroy(&waiter.mutex);
    reply.swap(waiter.reply);
    // A reply shorter than a header counts as no answer. This includes the empty reply of an
    // abandoned wait.
    return answered && reply.size() >= RPC_HEADER_SIZE;
}

// ---- handles -----------------------------------------------------------------------

// Whether `client` may hold one more handle; server mutex held.
bool handle_room_nolock(void *client)
{
    // Checks the global limit first, then scans to count this client's handles.
    if (server.handles.size() >= RPC_MAX_HANDLES)
        return false;
    size_t mine = 0;
    for (const auto &handle : server.handles)
        if (handle.second->client == client)
            ++mine;
    return mine < RPC_MAX_HANDLES_PER_CLIENT;
}

bool handle_room(void *client)
{
    pthread_mutex_lock(&server.mutex);
    bool room = handle_room_nolock(client);
    pthread_mutex_unlock(&server.mutex);
    return room;
}

// The handle's number for the client: 0 and *rc set when there is no room
// or no memory for it.
uint64_t register_handle(void *client, user_context *uc, int *rc)
{
    auto *entry = new (std::nothrow) rpc_handle{client, uc, 0, 0, 0};
    if (!entry) {
        *rc = KWVAPORA_ENOMEM;
        return 0;
    }
    pthread_mutex_lock(&server.mutex);
    uint64_t id = 0;
    // Room is checked again under the same lock as the insert, so two inits cannot both take the
    // last place.
    if (handle_room_nolock(client)) {
        id = server.next_handle++;
        server.handles[id] = entry;
    }
    pthread_mutex_unlock(&server.mutex);
    if (!id) {
        delete entry;
        *rc = KWVAPORA_EHANDLES;
    }
    return id;
}

// The entry of a handle the server gave this client; null for anything else.
rpc_handle *find_handle(uint64_t id, void *client)
{
    pthread_mutex_lock(&server.mutex);
    auto found = server.handles.find(id);
    // A handle of another client looks the same as an unknown one.
    rpc_handle *entry = found != server.handles.end() && found->second->client == client ? found->second : nullptr;
    pthread_mutex_unlock(&server.mutex);
    return entry;
}

// Resolves a handle number: 0 is "no handle" where the export allows it.
bool resolve_handle(uint64_t id, void *client, bool allow_none, user_context **uc, rpc_handle **entry = nullptr)
{
    *uc = nullptr;
    if (entry)
        *entry = nullptr;
    // Id 0 returns with a null context. Asks, uploads and push registration pass allow_none as
    // false, so they refuse it.
    if (id == 0)
        return allow_none;
    rpc_handle *found = find_handle(id, client);
    if (!found) {
        KWVC_ERR("unknown handle %llx from client %p\n", (unsigned long long)id, client);
        return false;
    }
    *uc = found->uc;
    if (entry)
        *entry = found;
    return true;
}

// Threads of the server's own (synchronous uploads, uninit); stop waits for them.
void worker_started(rpc_handle *entry)
{
    // Called before the thread starts, so stop and the close of this handle already wait for it.
    pthread_mutex_lock(&server.mutex);
    ++server.workers;
    if (entry)
        ++entry->workers;
    pthread_mutex_unlock(&server.mutex);
}

void worker_ended(rpc_handle *entry)
{
    pthread_mutex_lock(&server.mutex);
    --server.workers;
    if (entry)
        --entry->workers;
    // Broadcast, because stop waits on this condition for the total while each uninit or close
    // waits for its own handle's count.
    pthread_cond_broadcast(&server.cond);
    pthread_mutex_unlock(&server.mutex);
}

// Detached threads are never joined; the worker counts are the only way to wait for them.
bool start_detached(void *(*body)(void *), void *argument)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    bool started = pthread_create(&thread, &attributes, body, argument) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

// Takes the handles of `client` (null: of every client) out of the table.
std::vector<rpc_handle *> take_handles(void *client)
{
    std::vector<rpc_handle *> taken;
    pthread_mutex_lock(&server.mutex);
    for (auto it = server.handles.begin(); it != server.handles.end();) {
        if (!client || it->second->client == client) {
            taken.push_back(it->second);
            // Once out of the table, the handle can no longer be resolved, so no new ask or upload
            // can start on it.
            it = server.handles.erase(it);
        } else {
            ++it;
        }
    }
    pthread_mutex_unlock(&server.mutex);
    return taken;
}

// Closes handles nobody will close any more, once the synchronous uploads
// still using them have ended (their client's answers were abandoned).
void close_handles(const std::vector<rpc_handle *> &handles)
{
    // kwvapora_uninit runs on the calling thread, so the caller blocks until every listed handle
    // is closed, one after another.
    for (rpc_handle *entry : handles) {
        pthread_mutex_lock(&server.mutex);
        while (entry->workers)
            pthread_cond_wait(&server.cond, &server.mutex);
        pthread_mutex_unlock(&server.mutex);
        KWVC_LOG(2, "uc:: %p of client %p closed by the server\n", (void *)entry->uc, entry->client);
        kwvapora_uninit(entry->uc);
        delete entry;
    }
}

// ---- init, uninit -----------------------------------------------------------------------

void kwvc_rpc_init(const rpc_call &call)
{
    if (call.size != RPC_HEADER_SIZE)
        return; // only acknowledged
    user_context_t *uc = nullptr;
    // Checked before the handle is made, and again when it is registered.
    int rc = handle_room(call.client) ? kwvapora_init(&uc) : KWVAPORA_EHANDLES;
    uint64_t id = 0;
    // If the handle cannot be registered, the context just made is released again, and rc keeps
    // the registration's error.
    if (rc == 0 && !(id = register_handle(call.client, uc, &rc)))
        kwvapora_uninit(uc);
    if (rc == KWVAPORA_EHANDLES)
        KWVC_WARN("client %p: no more handles (%zu per client, %zu in all)\n", call.client,
                  RPC_MAX_HANDLES_PER_CLIENT, RPC_MAX_HANDLES);
    if (rc) {
        reply_code(call, rc, true);
        return;
    }
    // Success answers with the new handle number as a u64 payload.
    rpc_writer message(call.header.msg_id, call.header.api_id);
    message.u64(id);
    send_message(call.client, message);
}

struct uninit_job {
    rpc_handle *entry;
    void *client;
    uint32_t msg_id;
};

// Waits for the handle's synchronous uploads, releases the context, sends the empty success reply,
// then frees. worker_ended comes last, so stop also waits for the reply.
void *rpc_uninit_reply_th(void *arg)
{
    auto *job = static_cast<uninit_job *>(arg);
    rpc_handle *entry = job->entry;
    // Synchronous uploads of this handle end first: they use it to the last.
    pthread_mutex_lock(&server.mutex);
    while (entry->workers)
        pthread_cond_wait(&server.cond, &server.mutex);
    pthread_mutex_unlock(&server.mutex);
    KWVC_LOG(3, "uc:: %p uninit\n", (void *)entry->uc);
    kwvapora_uninit(entry->uc);
    rpc_writer message(job->msg_id, RPC_API_UNINIT);
    send_message(job->client, message);
    delete entry;
    delete job;
    worker_ended(nullptr);
    return nullptr;
}

void kwvc_rpc_uninit(const rpc_call &call)
{
    // The payload is exactly the 8-byte handle number.
    if (call.size != RPC_HEADER_SIZE + 8 || call.header.length != 8) {
        reply_code(call, KWVAPORA_EINVAL, true);
        return;
    }
    rpc_reader reader(call.message, call.size);
    uint64_t id = reader.u64();
    // The handle leaves the table before the thread starts, so no new request can resolve it
    // during the close.
    pthread_mutex_lock(&server.mutex);
    auto found = server.handles.find(id);
    rpc_handle *entry = found != server.handles.end() && found->second->client == call.client ? found->second : nullptr;
    if (entry)
        server.handles.erase(found);
    pthread_mutex_unlock(&server.mutex);
    auto *job = entry ? new (std::nothrow) uninit_job{entry, call.client, call.header.msg_id} : nullptr;
    // On failure the handle goes back into the table under the same id, so the client may try
    // again.
    if (!entry || !job) {
        if (entry) {
            pthread_mutex_lock(&server.mutex);
            server.handles[id] = entry;
            pthread_mutex_unlock(&server.mutex);
        }
        reply_code(call, entry ? KWVAPORA_ENOMEM : KWVAPORA_EINVAL, true);
        return;
    }
    // The handle closes on a thread of its own: closing waits for the
    // network, and for uploads whose answers arrive on this very thread.
    worker_started(nullptr);
    if (!start_detached(rpc_uninit_reply_th, job)) {
        worker_ended(nullptr);
        pthread_mutex_lock(&server.mutex);
        server.handles[id] = entry;
        pthread_mutex_unlock(&server.mutex);
        delete job;
        reply_code(call, KWVAPORA_ETHREAD, true);
    }
}

// ---- options ----------------------------------------------------------------------------

enum class option_form { number, string, three_strings, add_callback, del_callback, release_callback, refused };

// Groups option numbers by payload shape. A number not listed here is refused with ENOSYS before
// the library sees it.
option_form form_of(uint32_t option)
{
    switch (option) {
    case 1: case 14: case 15: case 16: case 20: case 23: case 27: case 29: case 32: case 33: case 34: case 37:
    case 40: case 41:
        return option_form::number;
    case 2: case 3: case 4: case 6: case 11: case 13: case 17: case 18: case 28: case 38:
        return option_form::string;
    case 12: case 39:
        return option_form::three_strings;
    case KWVAPORA_OPT_ADD_CLOUD_UP_CB: case KWVAPORA_OPT_ADD_CLOUD_DOWN_CB:
        return option_form::add_callback;
    case KWVAPORA_OPT_DEL_CLOUD_UP_CB: case KWVAPORA_OPT_DEL_CLOUD_DOWN_CB:
        return option_form::del_callback;
    case KWVAPORA_OPT_DELETE_UPLOAD_CB:
        return option_form::release_callback;
    default:
        return option_form::refused;
    }
}

// Event 0 forwards a cloud notice to the client. Any other event means the registration ended;
// add_cloud_forward also passes 1 when adding failed.
void rpc_cloud_cb(void *context, int event, kwvapora_cloud_cb_t, void *)
{
    auto *forward = static_cast<cloud_forward *>(context);
    if (event != 0) {
        // The registration went away: only the context is freed.
        pthread_mutex_lock(&server.mutex);
        for (auto it = server.cloud_forwards.begin(); it != server.cloud_forwards.end(); ++it) {
            if (*it == forward) {
                server.cloud_forwards.erase(it);
                break;
            }
        }
        pthread_mutex_unlock(&server.mutex);
        delete forward;
        return;
    }
    // Carries the client's own callback and context for the client to call.
    rpc_writer message(rpc_next_msg_id(), forward->api_id);
    message.u64(forward->callback);
    message.u64(forward->context);
    send_message(forward->client, message);
}

kwvapora_cloud_cb_t callback_key(uint64_t value) { return reinterpret_cast<kwvapora_cloud_cb_t>((uintptr_t)value); }

// The forward joins server.cloud_forwards before the registration is made, so stop and client loss
// can find it.
int add_cloud_forward(void *client, uint32_t option, uint64_t callback, uint64_t context)
{
    bool up = option == KWVAPORA_OPT_ADD_CLOUD_UP_CB;
    auto *forward = new (std::nothrow) cloud_forward{client, up ? RPC_MSG_CLOUD_UP : RPC_MSG_CLOUD_DOWN, callback, context};
    if (!forward)
        return KWVAPORA_ENOMEM;
    pthread_mutex_lock(&server.mutex);
    server.cloud_forwards.push_back(forward);
    pthread_mutex_unlock(&server.mutex);
    // The client's callback is only the key of the entry: the forwarder runs instead.
    int rc = add_generic_cb(up ? &global_state.cloud_up : &global_state.cloud_down, callback_key(callback),
                            (void *)(uintptr_t)context, rpc_cloud_cb, forward);
    // On failure, the forwarder's end path takes the forward out of the list and frees it.
    if (rc)
        rpc_cloud_cb(forward, 1, nullptr, nullptr);
    if (up)
        KWVC_LOG(2, "KWVAPORA_OPT_ADD_CLOUD_UP_CB(%p, %p) = %d\n", (void *)(uintptr_t)callback,
                 (void *)(uintptr_t)context, rc);
    else
        KWVC_LOG(2, "KWVAPORA_OPT_ADD_CLOUD_DOWN_CB(%p, %p) = %d\n", (void *)(uintptr_t)callback,
                 (void *)(uintptr_t)context, rc);
    return rc;
}

// The registration is looked up by the client's callback value alone.
int del_cloud_forward(uint32_t option, uint64_t callback)
{
    bool up = option == KWVAPORA_OPT_DEL_CLOUD_UP_CB;
    int rc = del_generic_cb(up ? &global_state.cloud_up : &global_state.cloud_down, callback_key(callback));
    if (up)
        KWVC_LOG(2, "KWVAPORA_OPT_DEL_CLOUD_UP_CB(%p) = %d\n", (void *)(uintptr_t)callback, rc);
    else
        KWVC_LOG(2, "KWVAPORA_OPT_DEL_CLOUD_DOWN_CB(%p) = %d\n", (void *)(uintptr_t)callback, rc);
    return rc;
}

// Each form reads its fields, then requires the payload to end exactly there. A number option is 8
// bytes of handle, 4 of option and 4 of value.
int set_option_from(rpc_reader &reader, const rpc_call &call, user_context *uc, rpc_handle *entry, uint32_t option)
{
    switch (form_of(option)) {
    case option_form::refused:
        return KWVAPORA_ENOSYS;
    case option_form::number: {
        uint32_t value = reader.u32();
        return reader.complete() ? kwvapora_set_option(uc, option, (int)value) : KWVAPORA_EINVAL;
    }
    case option_form::string: {
        const char *text = reader.option_string();
        return reader.complete() ? kwvapora_set_option(uc, option, text) : KWVAPORA_EINVAL;
    }
    case option_form::three_strings: {
        const char *name = reader.option_string();
        const char *user = reader.option_string();
        const char *password = reader.option_string();
        return reader.complete() ? kwvapora_set_option(uc, option, name, user, password) : KWVAPORA_EINVAL;
    }
    case option_form::add_callback: {
        uint64_t callback = reader.u64(), context = reader.u64();
        return reader.complete() ? add_cloud_forward(call.client, option, callback, context) : KWVAPORA_EINVAL;
    }
    case option_form::del_callback: {
        uint64_t callback = reader.u64();
        return reader.complete() ? del_cloud_forward(option, callback) : KWVAPORA_EINVAL;
    }
    case option_form::release_callback: {
        uint64_t callback = reader.u64(), context = reader.u64();
        // A release callback belongs to a handle, so id 0, which has no entry, is refused.
        if (!reader.complete() || !entry)
            return KWVAPORA_EINVAL;
        pthread_mutex_lock(&server.mutex);
        entry->release_cb = callback;
        entry->release_ctx = context;
        pthread_mutex_unlock(&server.mutex);
        return 0;
    }
    }
    return KWVAPORA_EINVAL;
}

void kwvc_rpc_set_option(const rpc_call &call)
{
    // A payload shorter than the 12 bytes of handle and option gets no reply of its own.
    if (call.size < 28 || call.header.length < 12)
        return; // only acknowledged
    // The declared payload length must match what arrived.
    if (call.size != RPC_HEADER_SIZE + call.header.length) {
        reply_code(call, KWVAPORA_EINVAL, true);
        return;
    }
    rpc_reader reader(call.message, call.size);
    uint64_t id = reader.u64();
    uint32_t option = reader.u32();
    user_context *uc = nullptr;
    rpc_handle *entry = nullptr;
    // Handle 0 passes a null context to the library's option call.
    int rc = resolve_handle(id, call.client, true, &uc, &entry) ? set_option_from(reader, call, uc, entry, option) : KWVAPORA_EINVAL;
    reply_code(call, rc, true);
}

// Only these options can be read remotely; any other gets ENOSYS.
bool gettable(uint32_t option)
{
    switch (option) {
    case 1: case 14: case 16: case 22: case 31: case 36: case 37: case 40: case 41:
        return true;
    default:
        return false;
    }
}

void kwvc_rpc_get_option(const rpc_call &call)
{
    if (call.size < 28 || call.header.length < 12)
        return; // only acknowledged
    if (call.size != RPC_HEADER_SIZE + call.header.length) {
        reply_code(call, KWVAPORA_EINVAL, true);
        return;
    }
    rpc_reader reader(call.message, call.size);
    uint64_t id = reader.u64();
    uint32_t option = reader.u32();
    user_context *uc = nullptr;
    int32_t value = 0;
    // Checks run in order: the handle, then whether the option is gettable, then the library call.
    int rc = !resolve_handle(id, call.client, true, &uc) ? KWVAPORA_EINVAL
             : !gettable(option)                        ? KWVAPORA_ENOSYS
                                                        : kwvapora_get_option(uc, option, &value);
    if (rc) {
        reply_code(call, rc, true);
        return;
    }
    rpc_writer message(call.header.msg_id, call.header.api_id);
    message.u32((uint32_t)value);
    send_message(call.client, message);
}

void kwvc_rpc_dup_option(const rpc_call &call)
{
    // Only the handle and option may be present, with nothing after them.
    if (call.size != 28 || call.header.length != 12) {
        reply_code(call, KWVAPORA_EINVAL, true);
        return;
    }
    rpc_reader reader(call.message, call.size);
    uint64_t id = reader.u64();
    uint32_t option = reader.u32();
    user_context *uc = nullptr;
    if (!resolve_handle(id, call.client, true, &uc)) {
        reply_code(call, KWVAPORA_EINVAL, true);
        return;
    }
    char *value = nullptr;
    int rc = kwvapora_dup_option(uc, option, &value);
    size_t text_length = value ? strlen(value) : 0;
    uint32_t limit = server.transport.max_message_size;
    // The reply is a header, a zero code word, then the text and its NUL. With a limit L, the text
    // may have at most L - RPC_HEADER_SIZE - 5 characters.
    if (rc == 0 && limit && RPC_HEADER_SIZE + 5 + text_length > limit)
        rc = KWVAPORA_E2BIG;
    if (rc == 0) {
        rpc_writer message(call.header.msg_id, call.header.api_id);
        message.u32(0);
        // A null value still sends an empty text with its NUL.
        message.bytes(value ? value : "", text_length + 1);
        send_message(call.client, message);
    } else {
        reply_code(call, rc, true);
    }
    // Freed on every path once the handle resolved, whether the call failed or not.
    kwvapora_free_option(uc, option, value);
}

// ---- asks ---------------------------------------------------------------------------------

struct ask_forward {
    void *client;
    uint32_t msg_id;
    uint32_t api_id;
    uint64_t callback;
    uint64_t user_data;
};

// Layout: rc, part count, each part as length and bytes, then callback and user data. A count of 0
// puts one zero word where the parts would be. A message past the transport's limit is replaced by
// an E2BIG error.
void send_response(const ask_forward &forward, const kwvapora_response_t *response, int rc)
{
    rpc_writer message(forward.msg_id, forward.api_id);
    uint32_t count = response ? response->count : 0;
    // A response's own rc wins; the argument serves only when there is no response.
    message.u32((uint32_t)(response ? response->rc : rc));
    message.u32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = KWVAPORA_RESPONSE_PART_LENGTH(response, i);
        message.u32(length);
        message.bytes(KWVAPORA_RESPONSE_PART(response, i), length);
    }
    if (count == 0)
        message.u32(0);
    message.u64(forward.callback);
    message.u64(forward.user_data);
    uint32_t limit = server.transport.max_message_size;
    if (limit && message.size() > limit) {
        send_error(forward.client, forward.msg_id, forward.api_id, KWVAPORA_E2BIG);
        return;
    }
    send_message(forward.client, message);
}

// Owns the forward and frees it after replying. The response is freed too, once its parts are
// copied into the message. A null response is reported as ENOMEM.
void rpc_ask_reply_cb(kwvapora_response_t *response, void *user_data)
{
    auto *forward = static_cast<ask_forward *>(user_data);
    if (response)
        send_response(*forward, response, 0);
    else
        send_error(forward->client, forward->msg_id, forward->api_id, KWVAPORA_ENOMEM);
    kwvapora_free_response(response);
    delete forward;
}

struct decoded_ask {
    uint64_t handle;
    uint32_t body_flags;
    const char *name;
    uint32_t timeout_ms;
    std::vector<const void *> parts;
    std::vector<uint32_t> lengths;
    uint64_t callback;
    uint64_t user_data;
};

// Payload layout: handle u64, body mode u32, name string, timeout u32, part count, each part as
// length and bytes, callback u64, user data u64. Leftover bytes, a missing name or an unknown mode
// refuse the ask.
bool deserialize_kwvapora_request(const rpc_call &call, decoded_ask &out)
{
    if (call.size <= 56 || call.size != RPC_HEADER_SIZE + call.header.length)
        return false;
    rpc_reader reader(call.message, call.size);
    out.handle = reader.u64();
    out.body_flags = reader.u32();
    out.name = reader.string();
    out.timeout_ms = reader.u32();
    uint32_t count = reader.u32();
    // Each part needs at least its length field: a count beyond that is a lie.
    if (!reader.ok() || count > (call.size - RPC_HEADER_SIZE) / 4)
        return false;
    // Reading stops at the first failure, and complete() then rejects the ask. A 100-byte payload
    // allows at most 25 parts under the cap above.
    for (uint32_t i = 0; i < count && reader.ok(); ++i) {
        uint32_t length = reader.u32();
        const void *part = reader.bytes(length);
        out.parts.push_back(part);
        out.lengths.push_back(length);
    }
    out.callback = reader.u64();
    out.user_data = reader.u64();
    // Clients may ask only for auto, JSON or binary. Internal, sync and callback-thread modes
    // cannot be set remotely.
    bool flags_known = out.body_flags == KWVC_MODE_AUTO || out.body_flags == KWVC_MODE_JSON ||
                       out.body_flags == KWVC_MODE_BINARY;
    return reader.complete() && out.name && flags_known;
}

void kwvc_rpc_ask(const rpc_call &call)
{
    // Asynchronous asks reply on RPC_MSG_ASK_RESPONSE; synchronous ones reply on the ask's own api
    // id.
    bool async = call.header.api_id == RPC_API_ASK_ASYNC;
    uint32_t reply_api = async ? RPC_MSG_ASK_RESPONSE : RPC_API_ASK;
    decoded_ask ask;
    if (!deserialize_kwvapora_request(call, ask)) {
        KWVC_ERR("deserialize_kwvapora_request failed\n");
        reply_code(call, KWVAPORA_EINVAL, true, reply_api);
        return;
    }
    user_context *uc = nullptr;
    if (!resolve_handle(ask.handle, call.client, false, &uc)) {
        reply_code(call, KWVAPORA_EINVAL, true, reply_api);
        return;
    }
    // No part leaves data null and length 0, and one part is passed directly. Several parts pass
    // the pointer and length arrays, which ask's vectors hold for the rest of this handler.
    kwvapora_request_t record{ask.name, ask.timeout_ms, (uint32_t)ask.parts.size(), nullptr, 0};
    if (record.count == 1) {
        record.data = ask.parts[0];
        record.length = ask.lengths[0];
    } else if (record.count > 1) {
        record.data = ask.parts.data();
        record.length = KWVAPORA_LENGTHS(ask.lengths.data());
    }
    // An async ask without a callback expects no answer: success sends nothing, and only an error
    // is replied.
    if (async && !ask.callback) {
        int rc = request_perform(uc, &record, nullptr, nullptr, ask.body_flags);
        if (rc)
            reply_code(call, rc, true, reply_api);
        return;
    }
    auto *forward = new (std::nothrow) ask_forward{call.client, call.header.msg_id, reply_api, ask.callback,
                                                   ask.user_data};
    // On success, the forward belongs to rpc_ask_reply_cb.
    int rc = forward ? request_perform(uc, &record, rpc_ask_reply_cb, forward, ask.body_flags) : KWVAPORA_ENOMEM;
    if (rc == 0)
        return;
    // An async failure answers in the response layout carrying rc; a sync failure answers as an
    // error code.
    if (async && forward)
        send_response(*forward, nullptr, rc);
    else
        reply_code(call, rc, true, reply_api);
    delete forward;
}

// ---- uploads ------------------------------------------------------------------------------

// What an upload's callbacks need to reach the client; shared by the upload
// (until it ends) and, for synchronous forms, the worker thread.
struct upload_forward {
    // One count belongs to kwvc_rpc_upload while it works, one to the upload from prepare_upload,
    // and one to a synchronous worker thread. The last to drop deletes the record.
    std::atomic<int32_t> refs{1};
    void *client = nullptr;
    uint32_t msg_id = 0;
    uint32_t api_id = 0;
    uint64_t callback = 0;
    uint64_t user_data = 0;
    uint64_t read_callback = 0;
    uint32_t timeout_ms = KWVC_DEFAULT_UPLOAD_TIMEOUT_MS;
    // Set by the first reply, so the terminal event, the worker thread and the async path send at
    // most one reply between them.
    std::atomic<bool> replied{false};
    // Once set, later events are no longer forwarded and reads return 0.
    std::atomic<bool> unresponsive{false};
    rpc_handle *entry = nullptr;
    user_context *uc = nullptr;
    std::string service, path, signature, metadata;
    bool has_signature = false, has_metadata = false;
    // Kept here so the client's buffer can be released as soon as the upload is prepared.
    std::vector<char> data; // a memory upload's own copy
    uint64_t size = 0;
    // The client-side id of the memory block, echoed in the release notice.
    uint64_t buffer_id = 0;
};

void forward_unref(void *arg)
{
    auto *forward = static_cast<upload_forward *>(arg);
    if (forward->refs.fetch_sub(1) == 1)
        delete forward;
}

bool is_sync(uint32_t api_id)
{
    return api_id == RPC_API_FILE_UPLOAD || api_id == RPC_API_MEM_UPLOAD || api_id == RPC_API_GEN_UPLOAD;
}

void reply_upload_once(upload_forward *forward, int code)
{
    if (forward->replied.exchange(true))
        return;
    rpc_writer message(forward->msg_id, forward->api_id);
    message.u32((uint32_t)code);
    send_message(forward->client, message);
}

// Forwards each event and blocks for the client's u32 answer, which goes back to the upload.
// Without an answer it returns 1 and stops forwarding. For synchronous forms, a finished phase or
// a nonzero code sends the final reply. A success after the client went silent is reported as
// ECANCELED.
int __rpc_wrap_upload_callback(const kwvapora_upload_event_t *event, void *user_data)
{
    auto *forward = static_cast<upload_forward *>(user_data);
    int answer = 1;
    if (!forward->unresponsive) {
        rpc_writer message(rpc_next_msg_id(), RPC_MSG_UPLOAD_EVENT);
        message.u32(event->phase);
        message.u32((uint32_t)event->code);
        message.u64(event->bytes);
        message.string(event->text);
        message.u64(forward->callback);
        message.u64(forward->user_data);
        std::vector<uint8_t> reply;
        if (forward_and_wait(forward->client, message, forward->timeout_ms, reply) &&
            header_of(reply.data()).length >= 4 && reply.size() >= RPC_HEADER_SIZE + 4) {
            uint32_t value;
            memcpy(&value, reply.data() + RPC_HEADER_SIZE, sizeof value);
            answer = (int)value;
        } else {
            // No answer in time: the client counts as having asked to stop.
            forward->unresponsive = true;
            KWVC_ERR("fail __rpc_wrap_upload_callback\n");
        }
    }
    bool terminal = event->phase == UPLOAD_PHASE_FINISHED || event->code != 0;
    if (terminal && is_sync(forward->api_id))
        reply_upload_once(forward, forward->unresponsive && event->code == 0 ? KWVAPORA_ECANCELED : event->code);
    return answer;
}

uint32_t __rpc_wrap_upload_read_callback(void *buffer, uint64_t offset, uint32_t max, void *user_data)
{
    auto *forward = static_cast<upload_forward *>(user_data);
    // Offsets past 32 bits cannot be encoded in the request, so they read nothing.
    if (forward->unresponsive || offset > UINT32_MAX)
        return 0;
    rpc_writer message(rpc_next_msg_id(), RPC_MSG_UPLOAD_READ);
    message.u64(forward->read_callback);
    message.u64(forward->user_data);
    message.u32((uint32_t)offset);
    message.u32(max);
    std::vector<uint8_t> reply;
    if (!forward_and_wait(forward->client, message, forward->timeout_ms, reply)) {
        forward->unresponsive = true;
        return 0;
    }
    uint32_t length = header_of(reply.data()).length;
    // The buffer holds exactly `max` bytes, and the reply must hold what it claims.
    if (length > max || length != reply.size() - RPC_HEADER_SIZE)
        return 0;
    memcpy(buffer, reply.data() + RPC_HEADER_SIZE, length);
    return length;
}

// Tells the client it may free its memory block, but only when the handle has a release callback;
// the server already holds its own copy. The callback is read under the mutex because set_option
// can change it.
void call_upload_del_cb(upload_forward *forward)
{
    pthread_mutex_lock(&server.mutex);
    uint64_t callback = forward->entry ? forward->entry->release_cb : 0;
    uint64_t context = forward->entry ? forward->entry->release_ctx : 0;
    pthread_mutex_unlock(&server.mutex);
    if (!callback)
        return;
    KWVC_LOG(3, "uc->rpc_del_upload_cb:%p, rpc->rpc_del_upload_ctx:%p\n", (void *)(uintptr_t)callback,
             (void *)(uintptr_t)context);
    rpc_writer message(rpc_next_msg_id(), RPC_MSG_UPLOAD_RELEASE);
    message.u64(callback);
    message.u64(context);
    message.u64(forward->buffer_id);
    send_message(forward->client, message);
}

const char *optional(bool present, const std::string &text) { return present ? text.c_str() : nullptr; }

// Prepares the upload the forwarding record describes; the upload then
// keeps a reference to the record until it ends.
int prepare_upload(upload_forward *forward, bool defer_digest, upload_request **out)
{
    // Absent texts reach the upload as null, not as empty strings.
    const char *signature = optional(forward->has_signature, forward->signature);
    const char *metadata = optional(forward->has_metadata, forward->metadata);
    int rc;
    switch (forward->api_id) {
    case RPC_API_FILE_UPLOAD:
    case RPC_API_FILE_UPLOAD_ASYNC: {
        kwvapora_file_upload_t record{forward->service.c_str(), forward->path.c_str(), signature, metadata};
        rc = upload_request_new_file(forward->uc, &record, __rpc_wrap_upload_callback, forward, out);
        break;
    }
    case RPC_API_MEM_UPLOAD:
    case RPC_API_MEM_UPLOAD_ASYNC: {
        kwvapora_mem_upload_t record{forward->service.c_str(), signature, metadata, forward->data.data(),
                                     forward->data.size()};
        rc = upload_request_new_mem(forward->uc, &record, __rpc_wrap_upload_callback, forward, out);
        if (rc == 0) {
            // The block is the server's copy: it goes with the record, never to the host's release callback.
            (*out)->flags &= ~UPLOAD_F_DELETE;
            (*out)->release_cb = nullptr;
        }
        break;
    }
    default: {
        kwvapora_gen_upload_t record{forward->service.c_str(), signature, metadata, forward->size,
                                     __rpc_wrap_upload_read_callback};
        rc = upload_request_new_gen(forward->uc, &record, __rpc_wrap_upload_callback, forward, defer_digest, out);
        break;
    }
    }
    if (rc == 0) {
        // This is the upload's reference; on_end drops it when the upload ends.
        forward->refs.fetch_add(1);
        (*out)->on_end = forward_unref;
        (*out)->on_end_context = forward;
    }
    return rc;
}

// Runs a synchronous upload to its end. The final reply goes out only if no terminal event already
// sent one. worker_ended comes last, so the handle outlives everything this thread does with it.
void *rpc_sync_upload_th(void *arg)
{
    auto *forward = static_cast<upload_forward *>(arg);
    rpc_handle *entry = forward->entry;
    upload_request *upload = nullptr;
    int rc = prepare_upload(forward, false, &upload);
    if (rc == 0)
        rc = upload_request_run_sync(upload);
    reply_upload_once(forward, rc);
    forward_unref(forward);
    worker_ended(entry);
    return nullptr;
}

// Service is required, and for file uploads path too; signature and metadata may be absent (length
// 0). The texts are copied into the record because an upload can run on after the handler returns.
bool decode_texts(rpc_reader &reader, upload_forward &forward, bool with_path)
{
    const char *service = reader.string();
    const char *path = with_path ? reader.string() : nullptr;
    const char *signature = reader.string();
    const char *metadata = reader.string();
    if (!reader.ok() || !service || (with_path && !path))
        return false;
    forward.service = service;
    if (path)
        forward.path = path;
    forward.has_signature = signature != nullptr;
    forward.has_metadata = metadata != nullptr;
    if (signature)
        forward.signature = signature;
    if (metadata)
        forward.metadata = metadata;
    return true;
}

// After handle and texts, a memory upload has its block id, length and bytes, and a generated one
// its 32-bit size and read callback. All forms end with callback and user data, and nothing may
// follow.
bool deserialize_upload(const rpc_call &call, upload_forward &forward, uint64_t *handle)
{
    uint32_t api = call.header.api_id;
    bool mem = api == RPC_API_MEM_UPLOAD || api == RPC_API_MEM_UPLOAD_ASYNC;
    uint32_t minimum = mem ? 64 : 56;
    if (call.size < minimum || call.size != RPC_HEADER_SIZE + call.header.length)
        return false;
    rpc_reader reader(call.message, call.size);
    *handle = reader.u64();
    bool file = api == RPC_API_FILE_UPLOAD || api == RPC_API_FILE_UPLOAD_ASYNC;
    if (!decode_texts(reader, forward, file))
        return false;
    if (mem) {
        forward.buffer_id = reader.u64();
        uint32_t size = reader.u32();
        const void *data = reader.bytes(size);
        if (!reader.ok())
            return false;
        try {
            forward.data.assign(static_cast<const char *>(data), static_cast<const char *>(data) + size);
        } catch (const std::bad_alloc &) {
            return false;
        }
    } else if (!file) {
        forward.size = reader.u32();
        forward.read_callback = reader.u64();
    }
    forward.callback = reader.u64();
    forward.user_data = reader.u64();
    return reader.complete();
}

const char *decode_failure(uint32_t api)
{
    switch (api) {
    case RPC_API_FILE_UPLOAD:
    case RPC_API_FILE_UPLOAD_ASYNC:
        return "deserialize_kwvapora_upload_file_inline failed";
    case RPC_API_MEM_UPLOAD:
    case RPC_API_MEM_UPLOAD_ASYNC:
        return "deserialize_kwvapora_upload_mem_inline failed";
    default:
        return "deserialize_kwvapora_upload_gen_inline failed";
    }
}

// Errors here answer with a code and no error flag.
void kwvc_rpc_upload(const rpc_call &call)
{
    auto *forward = new (std::nothrow) upload_forward;
    if (!forward) {
        reply_code(call, KWVAPORA_ENOMEM, false);
        return;
    }
    forward->client = call.client;
    forward->msg_id = call.header.msg_id;
    forward->api_id = call.header.api_id;
    uint64_t handle = 0;
    if (!deserialize_upload(call, *forward, &handle)) {
        KWVC_ERR("%s\n", decode_failure(call.header.api_id));
        delete forward;
        reply_code(call, KWVAPORA_EINVAL, false);
        return;
    }
    if (!resolve_handle(handle, call.client, false, &forward->uc, &forward->entry)) {
        delete forward;
        reply_code(call, KWVAPORA_EINVAL, false);
        return;
    }
    forward->timeout_ms = user_context_upload_timeout(forward->uc);
    bool mem = call.header.api_id == RPC_API_MEM_UPLOAD || call.header.api_id == RPC_API_MEM_UPLOAD_ASYNC;
    if (is_sync(call.header.api_id)) {
        // Counted before the thread exists, so uninit or close of the handle waits for it. The
        // extra reference belongs to the thread.
        worker_started(forward->entry);
        forward->refs.fetch_add(1);
        if (!start_detached(rpc_sync_upload_th, forward)) {
            forward->refs.fetch_sub(1);
            worker_ended(forward->entry);
            // Marked replied so no later path answers again.
            forward->replied = true;
            reply_code(call, KWVAPORA_ETHREAD, false);
        } else if (mem) {
            // The memory block is already copied, so the client may release it now.
            call_upload_del_cb(forward);
        }
        // Drops the handler's own reference; the thread and the upload hold theirs.
        forward_unref(forward);
        return;
    }
    upload_request *upload = nullptr;
    bool gen = call.header.api_id == RPC_API_GEN_UPLOAD_ASYNC;
    // Only an async generated upload defers its digest.
    int rc = prepare_upload(forward, gen, &upload);
    if (rc == 0)
        rc = upload_queue_request(upload);
    if (rc == 0 && mem)
        call_upload_del_cb(forward);
    // Async forms answer here with the queueing result; their events never send this reply.
    reply_upload_once(forward, rc);
    forward_unref(forward);
}

// ---- push registration ------------------------------------------------------------------

struct push_forward {
    // Handed to connect_register_ex together with rpc_push_ctx_free, which deletes it.
    void *client;
    uint64_t push_id_callback;
    uint64_t push_callback;
    uint64_t user_data;
};

void __rpc_wrap_push_id_callback(const char *push_id, void *user_data)
{
    auto *forward = static_cast<push_forward *>(user_data);
    rpc_writer message(rpc_next_msg_id(), RPC_MSG_PUSH_ID);
    message.string(push_id);
    message.u64(forward->push_id_callback);
    message.u64(forward->user_data);
    send_message(forward->client, message);
}

void __rpc_wrap_push_callback(const kwvapora_push_message_t *push, void *user_data)
{
    auto *forward = static_cast<push_forward *>(user_data);
    rpc_writer message(rpc_next_msg_id(), RPC_MSG_PUSH);
    message.string(push->push_id);
    message.u32(push->body_length);
    message.bytes(push->body, push->body_length);
    message.u64(forward->push_callback);
    message.u64(forward->user_data);
    send_message(forward->client, message);
}

void rpc_push_ctx_free(void *user_data) { delete static_cast<push_forward *>(user_data); }

void kwvc_rpc_connect_register(const rpc_call &call)
{
    // The size must exceed 75 bytes and match the declared length.
    if (call.size <= 75 || call.size != RPC_HEADER_SIZE + call.header.length) {
        reply_code(call, KWVAPORA_EINVAL, false);
        return;
    }
    rpc_reader reader(call.message, call.size);
    uint64_t handle = reader.u64();
    // Seven strings in a fixed order: three for the source, two for the destination and two passed
    // straight on. Any of them may be absent.
    const char *texts[7];
    for (const char *&text : texts)
        text = reader.string();
    uint64_t push_id_callback = reader.u64(), push_callback = reader.u64(), user_data = reader.u64();
    user_context *uc = nullptr;
    if (!reader.complete() || !resolve_handle(handle, call.client, false, &uc)) {
        reply_code(call, KWVAPORA_EINVAL, false);
        return;
    }
    auto *forward = new (std::nothrow) push_forward{call.client, push_id_callback, push_callback, user_data};
    if (!forward) {
        reply_code(call, KWVAPORA_ENOMEM, false);
        return;
    }
    kwvapora_push_source_t source{texts[0], texts[1], texts[2]};
    kwvapora_push_destination_t destination{texts[3], texts[4]};
    // The push-id forwarder is installed only when the client named a callback for it.
    kwvapora_push_callbacks_t callbacks{push_id_callback ? __rpc_wrap_push_id_callback : nullptr,
                                        __rpc_wrap_push_callback, forward};
    int rc = connect_register_ex(uc, &source, &destination, texts[5], texts[6], &callbacks, rpc_push_ctx_free);
    reply_code(call, rc, false);
}

// ---- the channels -------------------------------------------------------------------------

void dispatch(void *client, const void *message, uint32_t size)
{
    // Requests go to their handlers. Any other api id is taken as an answer to a message the
    // server sent, found by msg_id and client.
    rpc_call call{client, message, size, header_of(message)};
    switch (call.header.api_id) {
    case RPC_API_INIT: kwvc_rpc_init(call); return;
    case RPC_API_UNINIT: kwvc_rpc_uninit(call); return;
    case RPC_API_SET_OPTION: kwvc_rpc_set_option(call); return;
    case RPC_API_GET_OPTION: kwvc_rpc_get_option(call); return;
    case RPC_API_DUP_OPTION: kwvc_rpc_dup_option(call); return;
    case RPC_API_ASK:
    case RPC_API_ASK_ASYNC: kwvc_rpc_ask(call); return;
    case RPC_API_FILE_UPLOAD:
    case RPC_API_FILE_UPLOAD_ASYNC:
    case RPC_API_MEM_UPLOAD:
    case RPC_API_MEM_UPLOAD_ASYNC:
    case RPC_API_GEN_UPLOAD:
    case RPC_API_GEN_UPLOAD_ASYNC: kwvc_rpc_upload(call); return;
    case RPC_API_CONNECT_REGISTER: kwvc_rpc_connect_register(call); return;
    default:
        break;
    }
    // Anything else answers a message the server sent.
    if (rpc_waiter *waiter = rpc_waiter_take(call.header.msg_id, client))
        waiter_complete(waiter, message, size);
    else
        KWVC_ERR("{msg_id:%x, api_id:%d, client_id:%p} NOT found\n", call.header.msg_id, (int)call.header.api_id,
                 client);
}

// Runs the request channel: handlers run on this thread one at a time. So anything that waits for
// a client's answer must run elsewhere, as uninit and synchronous uploads do. The loop ends when
// receive fails.
void *half_duplex_recv_th(void *)
{
    pthread_setname_np(pthread_self(), "kwvc-rpc");
    const rpc_transport &transport = server.transport;
    if (transport.wait_for_client) {
        KWVC_LOG(2, "waiting 4 client to start\n");
        transport.wait_for_client(transport.request_context);
    }
    KWVC_LOG(2, "RPC loop starting %p\n", transport.request_context);
    // Every received message, even one too short to dispatch, is acknowledged with an all-zero
    // header unless the transport sets RPC_F_NO_ACK.
    static const uint8_t acknowledgement[RPC_HEADER_SIZE] = {};
    for (;;) {
        void *client = nullptr, *message = nullptr;
        uint32_t size = 0;
        if (transport.receive(transport.request_context, &client, &message, &size) != 0)
            break;
        if (size < RPC_HEADER_SIZE || !message)
            KWVC_ERR("RPC: invalid message size (%d) received\n", (int)size);
        else
            dispatch(client, message, size);
        if (!(transport.flags & RPC_F_NO_ACK))
            transport.send(transport.request_context, client, acknowledgement, sizeof acknowledgement);
    }
    KWVC_LOG(2, "RPC loop ended\n");
    if (transport.request_loop_ended)
        transport.request_loop_ended(transport.request_context);
    return nullptr;
}

// With RPC_F_NO_ACK the callback channel only reports its start. Otherwise it drains what arrives
// there, dropping each message, until receive fails.
void *half_duplex_recv_cb_th(void *)
{
    pthread_setname_np(pthread_self(), "kwvc-rpc-cb");
    const rpc_transport &transport = server.transport;
    if (transport.callback_channel_started)
        transport.callback_channel_started(transport.callback_context);
    if (transport.flags & RPC_F_NO_ACK)
        return nullptr;
    KWVC_LOG(2, "RPC loop starting %p\n", transport.callback_context);
    for (;;) {
        void *client = nullptr, *message = nullptr;
        uint32_t size = 0;
        if (transport.receive(transport.callback_context, &client, &message, &size) != 0)
            break;
    }
    KWVC_LOG(2, "RPC loop ended\n");
    if (transport.callback_channel_ended)
        transport.callback_channel_ended(transport.callback_context);
    return nullptr;
}

} // namespace

// Bit 31 marks server ids, the pid's low 13 bits go in bits 18 to 30, and a counter fills 1 to
// 0x3FFFF. Pid 5 gives 0x80140001 first, and the counter wraps back to 1.
uint32_t rpc_next_msg_id()
{
    static const uint32_t base = 0x80000000u | (((uint32_t)getpid() << 18) & 0x7FFC0000u);
    static std::atomic<uint32_t> counter{0};
    uint32_t next = counter.fetch_add(1) % RPC_COUNTER_MASK + 1;
    return base | next;
}

int rpc_server_start(const rpc_transport *transport)
{
    // The transport needs receive and send. A second start is refused while one runs or its thread
    // is still unjoined.
    if (!transport || !transport->receive || !transport->send)
        return KWVAPORA_EINVAL;
    pthread_mutex_lock(&server.mutex);
    if (server.running || server.request_thread_started) {
        pthread_mutex_unlock(&server.mutex);
        return KWVAPORA_EINVAL;
    }
    server.transport = *transport;
    // The buckets are set up before any thread can send or receive.
    rpc_waiters_init();
    pthread_rwlock_wrlock(&server.send_lock);
    server.running = true;
    pthread_rwlock_unlock(&server.send_lock);
    int rc = 0;
    server.request_thread_started = pthread_create(&server.request_thread, nullptr, half_duplex_recv_th, nullptr) == 0;
    if (!server.request_thread_started) {
        pthread_rwlock_wrlock(&server.send_lock);
        server.running = false;
        pthread_rwlock_unlock(&server.send_lock);
        rc = KWVAPORA_ETHREAD;
    } else {
        server.callback_thread_started =
            pthread_create(&server.callback_thread, nullptr, half_duplex_recv_cb_th, nullptr) == 0;
        if (!server.callback_thread_started)
            rc = KWVAPORA_ETHREAD; // the request channel runs; stopping joins it
    }
    pthread_mutex_unlock(&server.mutex);
    return rc;
}

// Blocks until receive fails on the request channel. Then waiters are abandoned, workers awaited,
// cloud registrations removed, sending shut off and leftover handles closed, in that order.
int rpc_server_stop()
{
    pthread_mutex_lock(&server.mutex);
    bool started = server.request_thread_started;
    pthread_mutex_unlock(&server.mutex);
    if (!started)
        return KWVAPORA_EINVAL;
    KWVC_LOG(2, "Waiting for RPC thread\n");
    pthread_join(server.request_thread, nullptr);
    if (server.callback_thread_started)
        pthread_join(server.callback_thread, nullptr);
    KWVC_LOG(2, "RPC thread joinded\n");
    // No answer can arrive any more: whoever waits for one stops waiting,
    // and the server's own threads end before the transport is let go.
    rpc_waiters_abandon();
    pthread_mutex_lock(&server.mutex);
    while (server.workers)
        pthread_cond_wait(&server.cond, &server.mutex);
    // Copied so each deletion runs without holding the mutex.
    std::vector<cloud_forward *> forwards = server.cloud_forwards;
    pthread_mutex_unlock(&server.mutex);
    for (cloud_forward *forward : forwards)
        del_cloud_forward(forward->api_id == RPC_MSG_CLOUD_UP ? KWVAPORA_OPT_DEL_CLOUD_UP_CB
                                                               : KWVAPORA_OPT_DEL_CLOUD_DOWN_CB,
                          forward->callback);
    // From here on, every send is dropped.
    pthread_rwlock_wrlock(&server.send_lock);
    server.running = false;
    pthread_rwlock_unlock(&server.send_lock);
    // No client can close its handles any more: they would stay open, with
    // their descriptors and the library's threads, until the process ends.
    close_handles(take_handles(nullptr));
    pthread_mutex_lock(&server.mutex);
    server.request_thread_started = false;
    server.callback_thread_started = false;
    pthread_mutex_unlock(&server.mutex);
    return 0;
}

// Does for one client what stop does for all, while the server keeps running: the client's waits
// end, its cloud registrations go and its handles close.
int rpc_server_client_gone(void *client)
{
    pthread_mutex_lock(&server.mutex);
    bool started = server.request_thread_started;
    std::vector<cloud_forward *> forwards;
    for (cloud_forward *forward : server.cloud_forwards)
        if (forward->client == client)
            forwards.push_back(forward);
    pthread_mutex_unlock(&server.mutex);
    if (!started)
        return KWVAPORA_EINVAL;
    KWVC_LOG(2, "client %p gone\n", client);
    rpc_waiters_abandon(client);
    for (cloud_forward *forward : forwards)
        del_cloud_forward(forward->api_id == RPC_MSG_CLOUD_UP ? KWVAPORA_OPT_DEL_CLOUD_UP_CB
                                                               : KWVAPORA_OPT_DEL_CLOUD_DOWN_CB,
                          forward->callback);
    close_handles(take_handles(client));
    return 0;
}
