// Asks over TLS through the public interface: the local cloud speaking TLS
// with certificates made for the run, certificate failures as their codes,
// sessions resumed by a second connection, and the tunnel through a proxy.
#include <gtest/gtest.h>
#include <jansson.h>
#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/AskOnce.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/TlsTestServers.h"
#include "libkwvc/TestCertificates.h"
#include "ssl/ssl_ctx.h"

using kwvctest::CloudServer;
using kwvctest::TestPki;
using kwvctest::TlsServer;

namespace {

const char *okReply = R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"ok"}]})";

using kwvctest::Answer;

Answer askOverTls(user_context_t *handle, const char *name = "svc/tls")
{
    return kwvctest::askOnce(handle, name);
}

// "reused" of the local TLS server's JSON answer.
bool reusedIn(const std::string &body)
{
    json_t *root = json_loads(body.c_str(), 0, nullptr);
    bool reused = root && json_is_true(json_object_get(root, "reused"));
    json_decref(root);
    return reused;
}

class TlsAsk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void TearDown() override
    {
        for (user_context_t *handle : handles)
            kwvapora_uninit(handle);
        // Sessions are kept per host and address, not port: the next test's
        // server on 127.0.0.1 must not be offered this one's sessions.
        ssl_global_uninit();
    }
    // A handle whose local cloud at `address` speaks TLS, trusting the test CA.
    user_context_t *tlsHandle(const std::string &address)
    {
        user_context_t *handle = nullptr;
        EXPECT_EQ(kwvapora_init(&handle), 0);
        handles.push_back(handle);
        EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_SSL_CAFILE, pki->caFile().c_str()), 0);
        EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_SSL, 1), 0);
        EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, address.c_str()), 0);
        return handle;
    }
    static std::vector<std::string> tlsArguments(const std::string &name)
    {
        return {"--cert", pki->certFile(name), "--key", pki->keyFile(name)};
    }

    std::vector<user_context_t *> handles;
    static TestPki *pki;
};

TestPki *TlsAsk::pki = nullptr;

TEST_F(TlsAsk, theLocalCloudAnswersOverTls)
{
    CloudServer cloud(tlsArguments("server"));
    cloud.setScenario(okReply);
    user_context_t *handle = tlsHandle(cloud.address());
    Answer first = askOverTls(handle);
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.body, "ok");
    // The second ask goes out on the kept connection.
    EXPECT_EQ(askOverTls(handle).code, 0);
    EXPECT_EQ(cloud.recorded().size(), 2u);
    EXPECT_EQ(cloud.connections(), 1);
}

TEST_F(TlsAsk, certificateFailuresEndTheAskWithTheirCodes)
{
    const struct {
        const char *certificate;
        int code;
    } cases[] = {
        {"expired", 30010},    // certificate has expired
        {"selfsigned", 30018}, // self signed certificate
        {"stranger", 30020},   // unable to get local issuer certificate
        {"wrongname", 30050},  // the host-name check refuses it
    };
    for (const auto &c : cases) {
        CloudServer cloud(tlsArguments(c.certificate));
        cloud.setScenario(okReply);
        EXPECT_EQ(askOverTls(tlsHandle(cloud.address())).code, c.code) << c.certificate;
        EXPECT_TRUE(cloud.recorded().empty()) << c.certificate;
    }
}

// A port of 127.0.0.1 that refuses connections (bound, never listening),
// or one whose server hangs up on every connection at once.
class DeadPort {
public:
    explicit DeadPort(bool hangsUp)
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (!hangsUp)
            return;
        listen(m_socket, 16);
        m_acceptor = std::thread([this] {
            while (!m_stop) {
                int client = accept(m_socket, nullptr, nullptr);
                if (client >= 0)
                    close(client);
            }
        });
    }
    ~DeadPort()
    {
        m_stop = true;
        shutdown(m_socket, SHUT_RDWR); // ends the accept
        if (m_acceptor.joinable())
            m_acceptor.join();
        close(m_socket);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
};

// Before the connection is up (for TLS: its handshake done), plain or TLS, a
// refusal or a hang-up is a refused connection.
TEST_F(TlsAsk, aConnectionThatNeverCameUpIsRefused)
{
    const struct {
        bool tls;
        bool hangsUp;
        int code;
    } cases[] = {
        {false, false, KWVAPORA_ECONNREFUSED},
        {true, false, KWVAPORA_ECONNREFUSED},
        {true, true, KWVAPORA_ECONNREFUSED}, // in the middle of the handshake
    };
    for (const auto &c : cases) {
        DeadPort port(c.hangsUp);
        user_context_t *handle = nullptr;
        if (c.tls) {
            handle = tlsHandle(port.address());
        } else {
            ASSERT_EQ(kwvapora_init(&handle), 0);
            handles.push_back(handle);
            ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, port.address().c_str()), 0);
        }
        EXPECT_EQ(askOverTls(handle).code, c.code) << "tls " << c.tls << ", hangs up " << c.hangsUp;
    }
}

TEST_F(TlsAsk, aSecondConnectionResumesTheSession)
{
    // TLS 1.2 sessions may be offered many times; the server tells whether
    // the connection it answers on was resumed.
    TlsServer server(pki->certFile("server"), pki->keyFile("server"), {"--max-version", "1.2"});
    std::string address = "127.0.0.1:" + std::to_string(server.port());
    Answer first = askOverTls(tlsHandle(address));
    ASSERT_EQ(first.code, 0);
    EXPECT_FALSE(reusedIn(first.body));
    // Another handle has pools of its own: a new connection to the same
    // server and address, which resumes the session of the first.
    Answer second = askOverTls(tlsHandle(address));
    ASSERT_EQ(second.code, 0);
    EXPECT_TRUE(reusedIn(second.body)) << second.body;
    EXPECT_GE(ssl_cache_session_count(("127.0.0.1:" + std::string("100007f")).c_str()), 1u);
}

TEST_F(TlsAsk, aTls13TicketIsOfferedOnce)
{
    TlsServer server(pki->certFile("server"), pki->keyFile("server"), {"--tickets", "1"});
    std::string address = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(askOverTls(tlsHandle(address)).code, 0);
    Answer second = askOverTls(tlsHandle(address));
    ASSERT_EQ(second.code, 0);
    EXPECT_TRUE(reusedIn(second.body)) << second.body;
}

TEST_F(TlsAsk, throughAProxyTheRequestTravelsInATunnel)
{
    CloudServer cloud(tlsArguments("server"));
    cloud.setScenario(okReply);
    kwvctest::ConnectProxy proxy;
    user_context_t *handle = tlsHandle(cloud.address());
    std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_PROXY, proxyAddress.c_str(), "", ""), 0);
    Answer answer = askOverTls(handle);
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.body, "ok");
    std::vector<std::string> heads = proxy.heads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("CONNECT 127.0.0.1:" + std::to_string(cloud.port()) + " HTTP/1.1\r\n", 0), 0u)
        << heads[0];
    // Inside the tunnel the head is in origin form, without proxy headers.
    std::vector<std::string> requests = cloud.recorded();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /svc/tls HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[0].find("Proxy-"), std::string::npos) << requests[0];
}

TEST_F(TlsAsk, aTunnelThroughAnAuthenticatingProxyAnswersItsChallenge)
{
    CloudServer cloud(tlsArguments("server"));
    cloud.setScenario(okReply);
    kwvctest::ConnectProxy proxy({"--basic", "alice:s3cret"});
    user_context_t *handle = tlsHandle(cloud.address());
    std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_PROXY, proxyAddress.c_str(), "alice", "s3cret"), 0);
    EXPECT_EQ(askOverTls(handle).code, 0);
    std::vector<std::string> heads = proxy.heads();
    ASSERT_EQ(heads.size(), 2u); // refused without credentials, then tunnelled
    EXPECT_EQ(heads[0].find("Proxy-Authorization"), std::string::npos);
    EXPECT_NE(heads[1].find("Proxy-Authorization: Basic "), std::string::npos);
    // The credentials stay with the proxy: the server never sees them.
    std::vector<std::string> requests = cloud.recorded();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos);
}

TEST_F(TlsAsk, theServerBehindTheTunnelIsVerified)
{
    CloudServer cloud(tlsArguments("wrongname"));
    cloud.setScenario(okReply);
    kwvctest::ConnectProxy proxy;
    user_context_t *handle = tlsHandle(cloud.address());
    std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_PROXY, proxyAddress.c_str(), "", ""), 0);
    EXPECT_EQ(askOverTls(handle).code, 30050);
}

} // namespace
