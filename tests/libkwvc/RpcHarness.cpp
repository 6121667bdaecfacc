/*
 * Runs the RPC server over two socket pairs and plays the client at their far ends. The
 * constructor fills an rpc_transport whose receive and send hooks move [client][size][message]
 * frames on the server ends, starts one reader thread per client end, then registers the
 * transport. A test's requests go out through send() on the request channel. The acknowledgement
 * reader counts the all-zero 16-byte frames that come back on that channel. The callback reader
 * records replies and forwarded callbacks in m_messages, answering 1004 and 1008 itself when
 * autoAnswer is set, and waiters sleep on m_changed under m_mutex.
 */
#include "libkwvc/RpcHarness.h"

#include "support/Patience.h"

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace kwvctest {

namespace {

// Returns true only after exactly `length` bytes have arrived; an interrupted read is retried,
// while end of stream or any other error gives false, so a half-read frame counts as a failure.
bool readAll(int fd, void *out, size_t length)
{
    auto *at = static_cast<uint8_t *>(out);
    while (length) {
        ssize_t got = read(fd, at, length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        length -= (size_t)got;
    }
    return true;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would kill
// the test process; short sends resume where they stopped.
bool writeAll(int fd, const void *data, size_t length)
{
    auto *at = static_cast<const uint8_t *>(data);
    while (length) {
        ssize_t sent = send(fd, at, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        length -= (size_t)sent;
    }
    return true;
}

} // namespace

// The transport and both reader threads must exist before RPC_INIT, since the server may receive
// and reply at once; the result is kept rather than asserted so a test can check it through
// startResult().
RpcHarness::RpcHarness(Options options) : m_options(options)
{
    for (Channel *channel : {&m_request, &m_callback}) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        // Index 0 of each pair is handed to the server through the transport, index 1 is used by
        // this harness as the client.
        channel->serverEnd = pair[0];
        channel->clientEnd = pair[1];
    }
    m_transport.flags = options.flags;
    m_transport.max_message_size = options.maxMessage;
    // The hooks get these Channel pointers back as their context, so the harness must outlive the
    // running server; the destructor stops it first for that reason.
    m_transport.request_context = &m_request;
    m_transport.callback_context = &m_callback;
    m_transport.receive = receive;
    m_transport.send = sendFrame;
    m_transport.callback_channel_started = callbackStarted;
    m_ackReader = std::thread([this] { readAcknowledgements(); });
    m_callbackReader = std::thread([this] { readCallbacks(); });
    m_startResult = kwvapora_set_option(nullptr, KWVAPORA_OPT_RPC_INIT, &m_transport);
}

RpcHarness::~RpcHarness()
{
    // Stopping before closing keeps any server thread from using a descriptor that has already
    // been closed.
    stop();
    for (Channel *channel : {&m_request, &m_callback}) {
        close(channel->serverEnd);
        close(channel->clientEnd);
    }
}

int RpcHarness::stop()
{
    // A second call does nothing and returns 22.
    if (m_stopped)
        return 22;
    m_stopped = true;
    // Both receives see the end of their stream; the server's own ends stay
    // open until it has stopped, for the replies still on their way.
    shutdown(m_request.clientEnd, SHUT_WR);
    shutdown(m_callback.clientEnd, SHUT_WR);
    // UNINIT is only sent if INIT succeeded; otherwise the start's own failure code is what stop
    // reports.
    int rc = m_startResult == 0 ? kwvapora_set_option(nullptr, KWVAPORA_OPT_RPC_UNINIT) : m_startResult;
    // Only after the server has stopped are its ends shut, which gives the two reader threads end
    // of stream so that the joins below return.
    shutdown(m_request.serverEnd, SHUT_RDWR);
    shutdown(m_callback.serverEnd, SHUT_RDWR);
    if (m_ackReader.joinable())
        m_ackReader.join();
    if (m_callbackReader.joinable())
        m_callbackReader.join();
    return rc;
}

bool RpcHarness::writeFrame(int fd, std::mutex &mutex, uint32_t client, const void *data, uint32_t size)
{
    // One lock per channel keeps a frame's header and body adjacent when a test thread and the
    // callback reader both write requests.
    std::lock_guard<std::mutex> lock(mutex);
    uint32_t head[2] = {client, size};
    return writeAll(fd, head, sizeof head) && writeAll(fd, data, size);
}

bool RpcHarness::readFrame(int fd, uint32_t *client, std::vector<uint8_t> &out)
{
    uint32_t head[2];
    if (!readAll(fd, head, sizeof head))
        return false;
    *client = head[0];
    // A size of zero resizes to empty and reads nothing, which still counts as success.
    out.resize(head[1]);
    return readAll(fd, out.data(), head[1]);
}

int RpcHarness::receive(void *context, void **client, void **message, uint32_t *size)
{
    auto *channel = static_cast<Channel *>(context);
    uint32_t from = 0;
    if (!readFrame(channel->serverEnd, &from, channel->buffer))
        return -1;
    *client = reinterpret_cast<void *>((uintptr_t)from);
    *message = channel->buffer.data();
    *size = (uint32_t)channel->buffer.size();
    return 0;
}

void RpcHarness::sendFrame(void *context, void *client, const void *message, uint32_t size)
{
    auto *channel = static_cast<Channel *>(context);
    // A failed write is dropped here; the hook gives the server no result.
    writeFrame(channel->serverEnd, channel->writeMutex, (uint32_t)(uintptr_t)client, message, size);
}

void RpcHarness::callbackStarted(void *) {}

uint32_t RpcHarness::send(const std::vector<uint8_t> &message, uint32_t client)
{
    writeFrame(m_request.clientEnd, m_request.writeMutex, client, message.data(), (uint32_t)message.size());
    // The first four bytes are the message id, which callers pass to waitReply; a message shorter
    // than that gives 0.
    uint32_t id = 0;
    if (message.size() >= 4)
        memcpy(&id, message.data(), 4);
    return id;
}

void RpcHarness::readAcknowledgements()
{
    RpcMessage message;
    while (readFrame(m_request.clientEnd, &message.client, message.bytes)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only an all-zero 16-byte frame counts as an acknowledgement, but any frame wakes the
        // waiters.
        if (message.bytes == std::vector<uint8_t>(16, 0))
            ++m_acks;
        m_changed.notify_all();
    }
}

void RpcHarness::readCallbacks()
{
    RpcMessage message;
    while (readFrame(m_callback.clientEnd, &message.client, message.bytes)) {
        // The answer is written before the message is recorded, and outside m_mutex, so
        // onUploadEvent and onRead can call callbackMessages() without deadlocking.
        if (m_options.autoAnswer)
            answer(message);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
        m_changed.notify_all();
    }
}

// The client's side of the forwarded callbacks: its answer goes back on the
// request channel under the message's own id.
void RpcHarness::answer(const RpcMessage &message)
{
    if (message.apiId() == 1004) {
        // An empty optional from onUploadEvent means no answer is sent at all.
        if (const std::optional<uint32_t> answer = onUploadEvent(message)) {
            RpcBuilder reply(message.msgId(), 1004);
            reply.u32(*answer);
            send(reply.finish(), message.client);
        }
    } else if (message.apiId() == 1008) {
        // Offset and maximum are read from 32 and 36; whatever string onRead returns is sent
        // whole, whatever its length.
        std::string data = onRead(message.u32At(32), message.u32At(36));
        RpcBuilder reply(message.msgId(), 1008);
        reply.raw(data.data(), data.size());
        send(reply.finish(), message.client);
    }
}

bool RpcHarness::waitFor(const std::function<bool(const RpcMessage &)> &match, RpcMessage *out)
{
    return waitFor(match, out, testsupport::patience());
}

bool RpcHarness::waitFor(const std::function<bool(const RpcMessage &)> &match, RpcMessage *out,
                         std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = [&] {
        // Every wake-up rescans all recorded messages from the start, so a reply that arrived
        // before the wait is still found; messages are never removed, so the same one can match
        // again.
        for (const RpcMessage &message : m_messages)
            if (match(message)) {
                if (out)
                    *out = message;
                return true;
            }
        return false;
    };
    // The predicate runs before the first sleep; on timeout its last result is returned.
    return m_changed.wait_for(lock, limit, found);
}

bool RpcHarness::waitReply(uint32_t msgId, RpcMessage *out)
{
    return waitFor([msgId](const RpcMessage &m) { return m.msgId() == msgId; }, out);
}

bool RpcHarness::replyWithin(uint32_t msgId, std::chrono::milliseconds window)
{
    return waitFor([msgId](const RpcMessage &m) { return m.msgId() == msgId; }, nullptr, window);
}

std::vector<RpcMessage> RpcHarness::callbackMessages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

size_t RpcHarness::acknowledgements()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_acks;
}

// `count` is an absolute total, so callers add to a value read earlier from acknowledgements().
bool RpcHarness::waitAcknowledgements(size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, testsupport::patience(), [&] { return m_acks >= count; });
}

uint64_t RpcHarness::init(uint32_t client)
{
    uint32_t id = send(RpcBuilder(nextId(), 2).finish(), client);
    RpcMessage reply;
    // A missing reply, an error flag, or a payload other than 8 bytes all give 0; otherwise the
    // handle sits at offset 16.
    if (!waitReply(id, &reply) || reply.flags() || reply.length() != 8)
        return 0;
    return reply.u64At(16);
}

bool RpcHarness::uninit(uint64_t handle, uint32_t client)
{
    uint32_t id = send(RpcBuilder(nextId(), 3).u64(handle).finish(), client);
    RpcMessage reply;
    // Success needs both no flags and an empty payload.
    return waitReply(id, &reply) && reply.flags() == 0 && reply.length() == 0;
}

} // namespace kwvctest
