// Push polls and uploads to port 443 speak TLS: the local push service
// listens there with certificates made for the run, inside the private
// network namespace where a test may bind that port.
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/LocalServer.h"
#include "libkwvc/PrivateNetwork.h"
#include "libkwvc/TestCertificates.h"
#include "ssl/ssl_ctx.h"
#include "support/Patience.h"
#include "upload/upload.h"

using kwvctest::LocalServer;
using kwvctest::TestPki;
using namespace std::chrono_literals;

namespace {

// Wraps `body` as the JSON string of a reply spec, escaping only double quotes and backslashes:
// the text {"n":1} becomes "body":"{\"n\":1}", which the server decodes back to {"n":1}.
std::string jsonReply(const std::string &body)
{
    std::string escaped;
    for (char c : body)
        escaped += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return R"({"headers":["Content-Type: application/json"],"body":")" + escaped + R"("})";
}

// Collects what the push callbacks deliver; they may run on another thread, so every access to the
// vectors holds the mutex and each change wakes the waiters.
struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> messages;
    std::vector<std::string> ids;
    static void onPushId(const char *pushId, void *userData)
    {
        auto *self = static_cast<Inbox *>(userData);
        std::lock_guard<std::mutex> lock(self->mutex);
        // A null push id is kept as an empty string, so `ids` still gets one entry per callback.
        self->ids.emplace_back(pushId ? pushId : "");
        self->changed.notify_all();
    }
    static void onMessage(const kwvapora_push_message_t *message, void *userData)
    {
        auto *self = static_cast<Inbox *>(userData);
        std::lock_guard<std::mutex> lock(self->mutex);
        // The body is copied by its length, so it need not end in a NUL byte.
        self->messages.emplace_back(message->body, message->body_length);
        self->changed.notify_all();
    }
    bool waitMessages(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // False when fewer than `count` messages arrived within the test kit's patience.
        return changed.wait_for(lock, testsupport::patience(), [&] { return messages.size() >= count; });
    }
};

class TlsPort : public ::testing::Test {
protected:
    // The private network is entered once for the whole suite; if that fails, the reason is kept,
    // no certificates are made, and SetUp skips every test with that reason.
    static void SetUpTestSuite()
    {
        std::string why;
        if (!kwvctest::enterPrivateNetwork(&why))
            skipReason = why;
        else
            pki = new TestPki;
    }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << "no private network: " << skipReason;
        server = std::make_unique<LocalServer>(
            "kwvc_push.py", std::vector<std::string>{"--cert", pki->certFile("server"), "--key",
                                                     pki->keyFile("server"), "--listen", "127.0.0.1:443"});
        ASSERT_EQ(kwvapora_init(&handle), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_SSL_CAFILE, pki->caFile().c_str()), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_SSL, 1), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, "127.0.0.1:443"), 0);
    }
    void TearDown() override
    {
        if (handle)
            kwvapora_uninit(handle);
        ssl_global_uninit();
    }
    std::vector<std::string> recorded() { return server->records("RECORDED"); }

    static std::string skipReason;
    static TestPki *pki;
    std::unique_ptr<LocalServer> server;
    user_context_t *handle = nullptr;
};

std::string TlsPort::skipReason;
TestPki *TlsPort::pki = nullptr;

TEST_F(TlsPort, aPushPollOn443SpeaksTls)
{
    std::string registered = jsonReply(R"({"result":{"push_id":"P1","address":"127.0.0.1","port":443}})");
    std::string message = jsonReply(R"({"result":{"push_id":"P1","body":"{\"n\":1}"}})");
    std::string keepAlive = R"({"delay_ms":200,"headers":["Content-Type: application/json"],"body":"{\"error\":\"noop\"}"})";
    ASSERT_EQ(server->command(R"(SET {"routes":[{"prefix":"/connect/push","replies":[)" + registered +
                              R"(]},{"prefix":"/poll","replies":[)" + message + "," + keepAlive + "]}]}"),
              "OK");
    Inbox inbox;
    kwvapora_push_source_t source{"token", "app", "device"};
    kwvapora_push_destination_t destination{"app2", "device2"};
    kwvapora_push_callbacks_t callbacks{Inbox::onPushId, Inbox::onMessage, &inbox};
    ASSERT_EQ(connect_register(handle, &source, &destination, "vapora_push", "linux", &callbacks), 0);
    ASSERT_TRUE(inbox.waitMessages(1));
    EXPECT_EQ(inbox.messages[0], "{\"n\":1}");
    bool polled = false;
    // rfind at position 0 tests whether a recorded request starts with the poll line for push id
    // P1.
    for (const std::string &request : recorded())
        polled = polled || request.rfind("GET /poll?push_id=P1 ", 0) == 0;
    EXPECT_TRUE(polled); // the service speaks TLS only: the poll went over TLS
}

TEST_F(TlsPort, anUploadToAnHttpsLocationOn443SpeaksTls)
{
    // The location is an https URL on port 443, so the body goes over TLS. requests[0] is the add
    // request and requests[1] the POST of the 70000-byte block.
    std::string location = jsonReply(R"({"result":{"proxy":"https://127.0.0.1:443/up/1"}})");
    std::string accepted = jsonReply(R"({"status":"ok","file_uid":"F1"})");
    ASSERT_EQ(server->command(R"(SET {"routes":[{"prefix":"/quorvane/manager","replies":[)" + location +
                              R"(]},{"prefix":"/up/","replies":[)" + accepted + "]}]}"),
              "OK");
    std::string block(70000, 'u');
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    // No plain-text permission is needed: the location is TLS.
    EXPECT_EQ(kwvapora_mem_upload(handle, &memory, nullptr, nullptr), 0);
    std::vector<std::string> requests = recorded();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("POST /up/1 HTTP/1.1\r\n", 0), 0u) << requests[1].substr(0, 80);
    // Everything after the blank line that ends the head must be the block, byte for byte.
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), block);
}

} // namespace
