// A host's transport for the RPC server over two socket pairs, and the
// client at their other ends. Frames on the sockets are the transport's own
// business: [u32 client][u32 size][message], so a test can hand the server
// messages of any size, whatever their headers claim.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kwvapora.h"

namespace kwvctest {

// A message as the client writes or reads it.
struct RpcMessage {
    uint32_t client = 1;
    std::vector<uint8_t> bytes;

    uint32_t u32At(size_t offset) const
    {
        uint32_t value = 0;
        if (offset + 4 <= bytes.size())
            memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    uint64_t u64At(size_t offset) const
    {
        uint64_t value = 0;
        if (offset + 8 <= bytes.size())
            memcpy(&value, bytes.data() + offset, 8);
        return value;
    }
    uint32_t msgId() const { return u32At(0); }
    uint32_t apiId() const { return u32At(4); }
    uint32_t flags() const { return u32At(8); }
    uint32_t length() const { return u32At(12); }
};

// Builds a request: the header is filled in by finish() with the true length
// unless a test asks for another.
class RpcBuilder {
public:
    RpcBuilder(uint32_t msgId, uint32_t apiId) : m_bytes(16)
    {
        memcpy(m_bytes.data(), &msgId, 4);
        memcpy(m_bytes.data() + 4, &apiId, 4);
    }
    RpcBuilder &u32(uint32_t value) { return raw(&value, 4); }
    RpcBuilder &u64(uint64_t value) { return raw(&value, 8); }
    RpcBuilder &raw(const void *data, size_t length)
    {
        m_bytes.insert(m_bytes.end(), (const uint8_t *)data, (const uint8_t *)data + length);
        return *this;
    }
    // Length counting the NUL, then the text and its NUL.
    RpcBuilder &string(const std::string &text)
    {
        u32((uint32_t)text.size() + 1);
        return raw(text.c_str(), text.size() + 1);
    }
    RpcBuilder &bytes(const std::string &data)
    {
        u32((uint32_t)data.size());
        return raw(data.data(), data.size());
    }
    std::vector<uint8_t> finish(int64_t claimedLength = -1) const
    {
        std::vector<uint8_t> out = m_bytes;
        uint32_t length = claimedLength >= 0 ? (uint32_t)claimedLength : (uint32_t)(out.size() - 16);
        memcpy(out.data() + 12, &length, 4);
        return out;
    }

private:
    std::vector<uint8_t> m_bytes;
};

class RpcHarness {
public:
    struct Options {
        uint8_t flags = 0;
        uint32_t maxMessage = 0;
        bool autoAnswer = true;
    };
    explicit RpcHarness(Options options);
    RpcHarness() : RpcHarness(Options{}) {}
    ~RpcHarness();

    int startResult() const { return m_startResult; }
    // Closes the client's ends and stops the server; its result.
    int stop();

    uint32_t send(const std::vector<uint8_t> &message, uint32_t client = 1);
    // The next message id a test may use.
    uint32_t nextId() { return ++m_lastId; }

    // The first message on the callback channel matching, waited for; false
    // only after the test kit's patience (a hang).
    bool waitFor(const std::function<bool(const RpcMessage &)> &match, RpcMessage *out);
    bool waitReply(uint32_t msgId, RpcMessage *out);
    // Whether a reply to `msgId` comes within `window`, for a test that
    // expects none: a short look, never a wait for one that must come.
    bool replyWithin(uint32_t msgId, std::chrono::milliseconds window);
    std::vector<RpcMessage> callbackMessages();
    size_t acknowledgements();
    bool waitAcknowledgements(size_t count);
    int callbackStartedCalls() const { return m_callbackStarted; }

    // How the client answers an upload event (1004), or nothing for no answer,
    // and a read (1008).
    std::function<std::optional<uint32_t>(const RpcMessage &)> onUploadEvent = [](const RpcMessage &) {
        return std::optional<uint32_t>(0u);
    };
    std::function<std::string(uint32_t offset, uint32_t max)> onRead = [](uint32_t, uint32_t) { return std::string(); };

    // Opens a handle for `client`.
    uint64_t init(uint32_t client = 1);
    // Closes one; the reply's flags and code.
    bool uninit(uint64_t handle, uint32_t client = 1);

private:
    struct Channel {
        int serverEnd = -1;
        int clientEnd = -1;
        std::vector<uint8_t> buffer;
        std::mutex writeMutex;
    };
    static int receive(void *context, void **client, void **message, uint32_t *size);
    static void sendFrame(void *context, void *client, const void *message, uint32_t size);
    static void callbackStarted(void *context);
    static bool writeFrame(int fd, std::mutex &mutex, uint32_t client, const void *data, uint32_t size);
    static bool readFrame(int fd, uint32_t *client, std::vector<uint8_t> &out);
    void readAcknowledgements();
    void readCallbacks();
    void answer(const RpcMessage &message);
    bool waitFor(const std::function<bool(const RpcMessage &)> &match, RpcMessage *out,
                 std::chrono::milliseconds limit);

    Options m_options;
    Channel m_request, m_callback;
    rpc_transport m_transport{};
    int m_startResult = -1;
    bool m_stopped = false;
    std::thread m_ackReader, m_callbackReader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RpcMessage> m_messages;
    size_t m_acks = 0;
    uint32_t m_lastId = 0;
    int m_callbackStarted = 0;
};

} // namespace kwvctest
