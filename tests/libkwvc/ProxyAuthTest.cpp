// Proxy authentication: the state machine over hand-made challenges, and the
// whole exchange through the local Basic proxy to the local cloud.
#include <arpa/inet.h>
#include <cstdlib>
#include <event2/event.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_utils.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/LocalServer.h"
#include "parser_context.h"
#include "proxy_auth.h"
#include "runtime_settings.h"
#include "unix/kwvc_log.h"
#include "upload/upload.h"

using kwvctest::CloudServer;
using kwvctest::ProxyOptions;
using kwvctest::ProxyServer;

namespace {

std::string text(const kwvc_buf *buf) { return buf ? std::string(buf->data, buf->length) : std::string("<none>"); }

// The first call, with a null output, returns the encoded length. The second writes the base64
// text into the string sized from it.
std::string basicHeader(const std::string &credentials)
{
    std::string encoded(kwvc_base64_encode(nullptr, credentials.data(), credentials.size()), '\0');
    kwvc_base64_encode(encoded.data(), credentials.data(), credentials.size());
    return "Proxy-Authorization: Basic " + encoded + "\r\n";
}

// The "Proxy-Authenticate" values of one 407, kept newest first as the
// parser keeps them.
class Challenges {
public:
    // Each value is pushed onto the head, so the last one listed comes first, as in the parser's
    // order.
    Challenges(std::initializer_list<const char *> values)
    {
        kwvc_list_init(&list);
        for (const char *value : values) {
            auto *node = new proxy_auth_value{};
            node->value = strdup(value);
            node->length = (uint32_t)strlen(value);
            kwvc_list_add_head(&list, &node->link);
        }
    }
    // Pops and frees every node, including nodes a test added to `list` directly.
    ~Challenges()
    {
        while (kwvc_list *node = kwvc_list_pop_head(&list)) {
            auto *value = KWVC_CONTAINER_OF(node, proxy_auth_value, link);
            free(value->value);
            delete value;
        }
    }
    kwvc_list list;
};

// The proxy fields of one runtime settings object and the connections' view of them.
class ProxyAuthMachine : public ::testing::Test {
protected:
    // Frees each proxy_auth made by connection(), then the credentials and cached header held in
    // the shared settings.
    void TearDown() override
    {
        for (proxy_auth *auth : objects)
            proxy_auth_free(auth);
        free(proxy.user);
        free(proxy.password);
        kwvc_buf_release(proxy.cached_header);
    }
    // A null argument stays null, which lets a test leave out the user or the password.
    void credentials(const char *user, const char *password)
    {
        proxy.user = user ? strdup(user) : nullptr;
        proxy.password = password ? strdup(password) : nullptr;
    }
    // Each call stands for a new connection over the same settings, so the cached header and the
    // remembered mechanism are shared between them.
    proxy_auth *connection()
    {
        objects.push_back(proxy_auth_new(&proxy));
        return objects.back();
    }
    // One 407 answered; returns the result and keeps the header it produced.
    int on407(proxy_auth *auth, Challenges &challenges, std::string *header = nullptr)
    {
        kwvc_buf *out = nullptr;
        // The produced buffer is copied into `header` and released at once.
        int rc = proxy_auth_step_407(auth, &challenges.list, &out);
        if (header)
            *header = text(out);
        kwvc_buf_release(out);
        return rc;
    }
    int beforeRequest(proxy_auth *auth, std::string *header)
    {
        kwvc_buf *out = nullptr;
        // The step taken before a request head goes out; `out` receives any header to send with
        // it.
        int rc = proxy_auth_step_200(auth, &out);
        *header = text(out);
        kwvc_buf_release(out);
        return rc;
    }
    kwvc_proxy proxy{};
    std::vector<proxy_auth *> objects;
};

TEST_F(ProxyAuthMachine, basicAnswersTheFirst407WithOneHeaderLineAndCachesIt)
{
    credentials("alice", "s3cret");
    proxy_auth *auth = connection();
    std::string header;
    EXPECT_EQ(beforeRequest(auth, &header), 0);
    EXPECT_EQ(header, "<none>"); // the first head goes without credentials
    Challenges offered{"Basic realm=\"kwvc\""};
    // The first 407 offering Basic is answered at once. The state becomes authenticated, and the
    // same header text is cached in the settings with Basic remembered as the mechanism.
    ASSERT_EQ(on407(auth, offered, &header), 0);
    EXPECT_EQ(header, basicHeader("alice:s3cret"));
    EXPECT_EQ(proxy_auth_state(auth), PROXY_AUTH_AUTHENTICATED);
    EXPECT_EQ(text(proxy.cached_header), header);
    EXPECT_EQ(proxy.auth_mechanism, PROXY_AUTH_BASIC);
}

TEST_F(ProxyAuthMachine, aUserWithoutPasswordIsEncodedWithTheColon)
{
    credentials("alice", nullptr);
    Challenges offered{"Basic"};
    std::string header;
    ASSERT_EQ(on407(connection(), offered, &header), 0);
    // A missing password still produces the user followed by a colon.
    EXPECT_EQ(header, basicHeader("alice:"));
}

TEST_F(ProxyAuthMachine, theOfferedMechanismsDecide)
{
    struct Case {
        std::vector<const char *> offered;
        int rc;
        uint32_t mech;
    } cases[] = {
        {{"Negotiate abc", "Basic realm=x"}, 0, PROXY_AUTH_BASIC}, // Negotiate is not usable here
        {{"basic realm=x"}, 0, PROXY_AUTH_BASIC},                  // the word is matched ignoring case
        {{"NTLM"}, 20031, 0},
        {{"Negotiate"}, 20031, 0},
        {{"Digest realm=x"}, 20031, 0},
        {{}, 20031, 0},
    };
    credentials("alice", "pw");
    // Each case uses a fresh connection. When no offered mechanism is usable the result is 20031,
    // the mechanism id stays 0, and the object reports failure.
    for (const Case &c : cases) {
        // Nodes are added here because the values differ per case; the Challenges destructor still
        // frees them.
        Challenges offered{};
        for (const char *value : c.offered) {
            auto *node = new proxy_auth_value{};
            node->value = strdup(value);
            node->length = (uint32_t)strlen(value);
            kwvc_list_add_head(&offered.list, &node->link);
        }
        proxy_auth *auth = connection();
        EXPECT_EQ(on407(auth, offered), c.rc) << c.offered.size();
        EXPECT_EQ(proxy_auth_mech_id(auth), c.mech);
        EXPECT_EQ(proxy_auth_failed(auth), c.rc != 0);
    }
}

TEST_F(ProxyAuthMachine, aPasswordWithoutUserFails)
{
    credentials(nullptr, "pw");
    Challenges offered{"Basic"};
    proxy_auth *auth = connection();
    // A password with no user fails: the state is FAILED and nothing is cached.
    EXPECT_EQ(on407(auth, offered), 20031);
    EXPECT_EQ(proxy_auth_state(auth), PROXY_AUTH_FAILED);
    EXPECT_EQ(proxy.cached_header, nullptr);
}

TEST_F(ProxyAuthMachine, aSecond407AfterBasicEndsTheExchange)
{
    credentials("alice", "wrong");
    Challenges offered{"Basic"};
    proxy_auth *auth = connection();
    ASSERT_EQ(on407(auth, offered), 0);
    // A second 407 after Basic credentials were sent ends the exchange, leaving the object failed.
    EXPECT_EQ(on407(auth, offered), 20031);
    EXPECT_TRUE(proxy_auth_failed(auth));
    std::string header;
    EXPECT_EQ(beforeRequest(auth, &header), 20031); // failed for good
}

TEST_F(ProxyAuthMachine, aNewConnectionSendsTheCachedHeaderAndStartsOverOnA407)
{
    credentials("alice", "s3cret");
    Challenges offered{"Basic"};
    ASSERT_EQ(on407(connection(), offered), 0);
    std::string cached = text(proxy.cached_header);

    // The next connection sends the cached header before any 407.
    proxy_auth *next = connection();
    std::string header;
    EXPECT_EQ(beforeRequest(next, &header), 0);
    EXPECT_EQ(header, cached);
    // The proxy refuses it anyway (new credentials on its side): the
    // exchange starts over from what it offers.
    EXPECT_EQ(on407(next, offered, &header), 0);
    // That 407 is answered with the same Basic header again, and the state returns to
    // authenticated.
    EXPECT_EQ(header, cached);
    EXPECT_EQ(proxy_auth_state(next), PROXY_AUTH_AUTHENTICATED);
}

TEST_F(ProxyAuthMachine, aReconnectOffersTheCachedHeaderFirst)
{
    credentials("alice", "s3cret");
    Challenges offered{"Basic"};
    proxy_auth *auth = connection();
    ASSERT_EQ(on407(auth, offered), 0);
    // Reset stands for a reconnect on the same object. The first 407 after it is answered with the
    // cached header.
    proxy_auth_reset(auth);
    std::string header;
    EXPECT_EQ(on407(auth, offered, &header), 0);
    EXPECT_EQ(header, text(proxy.cached_header));
    EXPECT_EQ(on407(auth, offered), 20031); // only once
}

TEST_F(ProxyAuthMachine, aRememberedMechanismAnswersBeforeTheProxyAsks)
{
    credentials("alice", "s3cret");
    proxy.auth_mechanism = PROXY_AUTH_BASIC; // an earlier exchange succeeded, no header kept
    proxy_auth *auth = connection();
    std::string header;
    // With the mechanism remembered, the header is built from the credentials and goes out before
    // any 407.
    EXPECT_EQ(beforeRequest(auth, &header), 0);
    EXPECT_EQ(header, basicHeader("alice:s3cret"));
}

// A mechanism that always needs another round trip.
int endlessStep(proxy_auth *, kwvc_list *, kwvc_buf **out)
{
    *out = kwvc_buf_new("Proxy-Authorization: Negotiate more\r\n", 37);
    return PROXY_AUTH_CONTINUE;
}

TEST_F(ProxyAuthMachine, theSeventh407WithoutARequestInBetweenFails)
{
    // Puts endlessStep in place of the Negotiate mechanism for this test, and removes it again at
    // the end.
    proxy_auth_mech endless{PROXY_AUTH_NEGOTIATE, nullptr, nullptr, endlessStep, nullptr, nullptr, nullptr};
    proxy_auth_install_mech(PROXY_AUTH_NEGOTIATE, &endless);
    credentials("alice", "pw");
    Challenges offered{"Negotiate"};
    proxy_auth *auth = connection();
    // Six 407s in a row are answered; the seventh, with no request in between, gives 20031.
    for (int step = 1; step <= 6; ++step)
        EXPECT_EQ(on407(auth, offered), 0) << step;
    EXPECT_EQ(on407(auth, offered), 20031);

    // A request through the proxy in between starts the count again: the
    // next 407 moves on to Basic instead of failing.
    Challenges both{"Negotiate", "Basic"};
    proxy_auth *other = connection();
    std::string header;
    for (int step = 1; step <= 6; ++step)
        EXPECT_EQ(on407(other, both), 0) << step;
    // This beforeRequest is the request in between. The next 407 then gets a Basic header built
    // from the credentials.
    EXPECT_EQ(beforeRequest(other, &header), 0);
    EXPECT_EQ(on407(other, both, &header), 0);
    EXPECT_EQ(header, basicHeader("alice:pw"));
    proxy_auth_install_mech(PROXY_AUTH_NEGOTIATE, nullptr);
}

TEST(ProxyAuthLog, aHeaderIsDescribedByItsMechanismAndLength)
{
    char out[64];
    kwvc_buf *basic = kwvc_buf_new("Proxy-Authorization: Basic YWxpY2U6cHc=\r\n", 41);
    // The description gives the scheme that follows the header name and the whole length. Here
    // that is 41 bytes, counting the line end. Text without that header name gives "?" as the
    // scheme.
    proxy_auth_describe_header(basic, out, sizeof out);
    EXPECT_STREQ(out, "Basic, 41 bytes");
    kwvc_buf *bare = kwvc_buf_new("YWxpY2U6cHc=", 12);
    proxy_auth_describe_header(bare, out, sizeof out);
    EXPECT_STREQ(out, "?, 12 bytes");
    kwvc_buf_release(basic);
    kwvc_buf_release(bare);
}

// ---- through the local proxy -------------------------------------------------

class BasicProxy : public ::testing::Test {
protected:
    // Logs at level 7 to a fresh temporary file so the tests can search it. TearDown puts the
    // level back to 3 and removes the file.
    void SetUp() override
    {
        char pattern[] = "/tmp/kwvc-proxy-log-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        logPath = pattern;
        ASSERT_NE(log_init_file(logPath.c_str()), nullptr);
        kwvc_log_set_level(7);
        ASSERT_EQ(kwvapora_init(&handle), 0);
    }
    void TearDown() override
    {
        kwvapora_uninit(handle);
        log_uninit(g_kwvc_log);
        kwvc_log_set_level(3);
        unlink(logPath.c_str());
    }
    // Points the handle at the local cloud and sends it through the given proxy with the given
    // credentials.
    void useProxy(ProxyServer &proxy, const char *user, const char *password)
    {
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_PROXY, proxy.address().c_str(), user, password),
                  0);
    }
    int ask()
    {
        // Sends one request, frees the reply and returns only the result code.
        kwvapora_request_t record{"svc/through", 5000, 1, "{\"q\":1}", 7};
        kwvapora_response_t *response = nullptr;
        int rc = kwvapora_ask(handle, &record, &response);
        kwvapora_free_response(response);
        return rc;
    }
    std::string log() { return kwvctest::readFile(logPath); }
    CloudServer cloud;
    user_context_t *handle = nullptr;
    std::string logPath;
};

bool hasHeader(const std::string &head, const std::string &line) { return head.find(line) != std::string::npos; }

TEST_F(BasicProxy, theCloudIsAskedThroughTheProxyWithTheCachedHeader)
{
    // The first reply closes its connection, so the second ask must open a new one.
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: application/json","Connection: close"],
                          "body":"{\"ok\":1}","close":true},
                         {"headers":["Content-Type: application/json"],"body":"{\"ok\":2}"}]})");
    ProxyServer proxy({"alice", "s3cret-pass"});
    useProxy(proxy, "alice", "s3cret-pass");
    ASSERT_EQ(ask(), 0);
    ASSERT_EQ(ask(), 0); // the cloud closed the first connection: a new one
    auto heads = proxy.heads();
    // Three heads reach the proxy. The first has no credentials and gets a 407. Its retry carries
    // the header. The second ask, on a new connection, carries the cached header from the start.
    ASSERT_EQ(heads.size(), 3u);
    std::string expected = basicHeader("alice:s3cret-pass");
    std::string target = "POST http://" + cloud.address() + "/svc/through HTTP/1.1\r\n";
    EXPECT_EQ(heads[0].substr(0, target.size()), target); // the absolute form
    EXPECT_FALSE(hasHeader(heads[0], "Proxy-Authorization"));
    EXPECT_TRUE(hasHeader(heads[1], expected));
    EXPECT_TRUE(hasHeader(heads[2], expected));
    EXPECT_EQ(proxy.connections(), 2);
    EXPECT_EQ(cloud.recorded().size(), 2u);

    std::string written = log();
    EXPECT_EQ(written.find("s3cret-pass"), std::string::npos);
    // substr(27, size - 29) removes the 27-character "Proxy-Authorization: Basic " prefix and the
    // trailing CRLF. Neither that encoded text nor the password may appear in the log.
    EXPECT_EQ(written.find(expected.substr(27, expected.size() - 29)), std::string::npos);
    // The log describes the cached header by its mechanism and length instead.
    EXPECT_NE(written.find("save auth cache header Basic, "), std::string::npos);
}

TEST_F(BasicProxy, anUploadBodyGoesThroughTheProxyWithTheCachedHeader)
{
    // The first reply gives /up/1 on the same cloud as the body's target; the second reply answers
    // the body.
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: application/json"],
                          "body":"{\"result\":{\"proxy\":\"http://)" + cloud.address() + R"(/up/1\"}}"},
                         {"headers":["Content-Type: application/json"],"body":"{\"status\":\"ok\"}"}]})");
    ProxyServer proxy({"alice", "s3cret-pass"});
    useProxy(proxy, "alice", "s3cret-pass");
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 1), 0);
    std::string block(40000, 'b');
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    ASSERT_EQ(upload_mem_run(handle, &memory, nullptr, nullptr), 0);
    auto heads = proxy.heads();
    ASSERT_EQ(heads.size(), 3u); // add refused, add with credentials, body
    std::string target = "POST http://" + cloud.address() + "/up/1 HTTP/1.1\r\n";
    EXPECT_EQ(heads[2].substr(0, target.size()), target);
    EXPECT_TRUE(hasHeader(heads[2], basicHeader("alice:s3cret-pass")));
    auto requests = cloud.recorded();
    ASSERT_EQ(requests.size(), 2u);
    // The cloud's second request carries the block unchanged after its blank line.
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), block);
}

TEST_F(BasicProxy, aBodyAnswered407StartsOverOnTheSameConnection)
{
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: application/json"],
                          "body":"{\"result\":{\"proxy\":\"http://)" + cloud.address() + R"(/up/1\"}}"},
                         {"headers":["Content-Type: application/json"],"body":"{\"status\":\"ok\"}"}]})");
    ProxyOptions options{"alice", "pw"};
    // refuseOnce names the body's target prefix. The four heads expected below show the body's
    // head answered with a 407 once.
    options.refuseOnce = "http://" + cloud.address() + "/up/";
    ProxyServer proxy(options);
    useProxy(proxy, "alice", "pw");
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 1), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, 3), 0);
    std::string block(50000, 'r');
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    EXPECT_EQ(upload_mem_run(handle, &memory, nullptr, nullptr), 0);
    EXPECT_EQ(proxy.heads().size(), 4u); // add refused, add, body refused, body again
    EXPECT_EQ(proxy.connections(), 2);   // the body's second try went on its first connection
    auto requests = cloud.recorded();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), block);
}

TEST_F(BasicProxy, refusedCredentialsEndWith20031)
{
    cloud.setScenario(R"({"replies":[{"body":"never"}]})");
    ProxyServer proxy({"alice", "right"});
    useProxy(proxy, "alice", "wrong");
    // With wrong credentials, both the head without them and the one with them are refused. That
    // leaves two heads, and nothing reaches the cloud.
    EXPECT_EQ(ask(), 20031);
    EXPECT_EQ(proxy.heads().size(), 2u);
    EXPECT_EQ(cloud.recorded().size(), 0u);
}

TEST_F(BasicProxy, aNegotiateOnlyProxyEndsWith20031)
{
    cloud.setScenario(R"({"replies":[{"body":"never"}]})");
    ProxyOptions options{"alice", "pw"};
    options.schemes = "Negotiate";
    ProxyServer proxy(options);
    useProxy(proxy, "alice", "pw");
    // Only Negotiate is offered, so the first 407 ends the exchange after one head.
    EXPECT_EQ(ask(), 20031);
    EXPECT_EQ(proxy.heads().size(), 1u);
}

// A connection whose proxy authentication has failed sends nothing more to
// the proxy: its normal step refuses the head.
struct ProxiedEnv : kwvc_conn_env {
    // Environment for a bare connection. The address comes straight from the server record,
    // resolving never starts, and retain and release do nothing.
    int address_of(server_info *server, sockaddr_in *out) override
    {
        *out = server->address;
        return 0;
    }
    void *resolve(server_info *, event_base *, kwvc_address_cb, void *) override { return nullptr; }
    void resolve_cancel(server_info *, void *) override {}
    void client_id_rejected(uint32_t) override {}
    bool sends_connection_state() override { return false; }
    void retain() override {}
    void release() override {}
};

// Filled in by keepOutcome when the connection finishes; rc stays -1 until then.
struct Outcome {
    int rc = -1;
    bool done = false;
};

// The connection's owner field carries the Outcome. The response is freed here because only the
// code is wanted.
void keepOutcome(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    auto *outcome = static_cast<Outcome *>(conn->owner);
    outcome->rc = rc;
    outcome->done = true;
    kwvapora_free_response(response);
}

// One request on the connection, driven on `base` until it ends.
int exchange(kwvc_conn *conn, event_base *base, Outcome &outcome)
{
    // Clears any earlier result so that `done` reflects this exchange only.
    outcome = Outcome{};
    int rc = kwvc_conn_connect(conn);
    if (rc)
        return rc;
    // Runs at most 500 single passes of the event loop; -1 means the exchange never finished.
    for (int i = 0; i < 500 && !outcome.done; ++i)
        event_base_loop(base, EVLOOP_ONCE);
    return outcome.done ? outcome.rc : -1;
}

TEST(ProxiedConnection, afterAFailedAuthenticationNoHeadReachesTheProxy)
{
    CloudServer cloud;
    ProxyServer proxy({"alice", "right"});
    ProxiedEnv env;
    env.proxy.address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &env.proxy.address.sin_addr);
    env.proxy.address.sin_port = htons((uint16_t)proxy.port());
    env.proxy.host = const_cast<char *>("127.0.0.1");
    env.proxy.user = const_cast<char *>("alice");
    env.proxy.password = const_cast<char *>("wrong");
    std::string host = "127.0.0.1";
    server_info server{};
    server.host = host.data();
    server.host_length = (uint32_t)host.size();
    server.port = (uint16_t)cloud.port();
    inet_pton(AF_INET, host.c_str(), &server.address.sin_addr);
    event_base *base = event_base_new();
    kwvc_conn *conn = nullptr;
    ASSERT_EQ(kwvc_conn_new(&conn), 0);
    kwvc_conn_init(conn, &server, &env, 0);
    kwvc_conn_set_base(conn, base);
    kwvc_request_desc request{const_cast<char *>("svc/through"), nullptr, 0, 5000, 0};
    Outcome outcome;
    conn->request = &request;
    conn->done = keepOutcome;
    conn->owner = &outcome;
    // The connection's authentication has already failed (a proxy that
    // offered nothing usable): the next head is not even sent.
    conn->auth = proxy_auth_new(&env.proxy);
    Challenges unusable{"Negotiate"};
    kwvc_buf *header = nullptr;
    // Negotiate alone is not usable, so the step fails with 20031 before the connection starts.
    ASSERT_EQ(proxy_auth_step_407(conn->auth, &unusable.list, &header), 20031);
    kwvc_buf_release(header);
    // The connection ends with the same 20031, and neither the proxy nor the cloud records
    // anything.
    EXPECT_EQ(exchange(conn, base, outcome), 20031);
    EXPECT_TRUE(proxy.heads().empty());
    EXPECT_TRUE(cloud.recorded().empty());
    kwvc_conn_free(conn);
    event_base_free(base);
}

} // namespace
