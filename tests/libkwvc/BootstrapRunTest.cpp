// Bootstrap runs end to end against the local cloud speaking TLS: a host
// that sets only the bootstrap server and a CA file gets its answers, the
// configuration's candidates and their order, the installation identifier,
// the retry schedule and the callers that wait for the first run.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "bootstrap.h"
#include "global_state.h"
#include "kwvapora.h"
#include "libkwvc/AskOnce.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/TestCertificates.h"
#include "runtime_settings.h"
#include "ssl/ssl_ctx.h"
#include "support/Patience.h"

using kwvctest::CloudServer;
using kwvctest::TestPki;
using namespace std::chrono_literals;

namespace {

// The cloud's genid route returns this identifier, and the tests expect it back in global state,
// in request headers and in the uuid file.
constexpr char UUID[] = "123e4567-e89b-12d3-a456-426614174000";

using kwvctest::Answer;

Answer askService(user_context_t *handle, const char *name = "svc/a")
{
    return kwvctest::askOnce(handle, name);
}

// A JSON reply of the cloud.
std::string json(const std::string &body)
{
    // Only double quotes are escaped before the body goes into the scenario's body string; the
    // result is one reply object that says it carries JSON.
    std::string escaped;
    for (char c : body)
        escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    return R"({"headers":["Content-Type: application/json"],"body":")" + escaped + R"("})";
}

// The global lock is held for the read because bootstrap runs change this state from another
// thread.
bool running()
{
    global_lock();
    bool on = bootstrap_running_nolock();
    global_unlock();
    return on;
}

// Until the run under way (if any) has ended.
bool waitIdle()
{
    // Returns false if the run does not end within pollUntil's patience, which is why callers
    // assert on it.
    return testsupport::pollUntil([] { return !running(); });
}

int benchmarkStatus()
{
    global_lock();
    int status = (int)global_state.benchmark_status;
    global_unlock();
    return status;
}

// The leading CRLF means the request line never matches, and only the first occurrence of the
// header is used.
std::string header(const std::string &request, const std::string &name)
{
    size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    // Skips the name plus four characters: CR, LF, the colon and the space.
    at += name.size() + 4;
    return request.substr(at, request.find("\r\n", at) - at);
}

// One PKI serves the whole suite. Every test sets the CA file process-wide, since the option is
// given a null handle, and shortens the intervals to 60000 ms normal and 300 ms after an error, so
// retries happen within test time.
class BootstrapRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(kwvapora_init(&handle), 0);
        ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SSL_CAFILE, pki->caFile().c_str()), 0);
        bootstrap_set_intervals(60000, 300);
    }
    // Waits for any run to end before the handle and the global strings are freed. It then resets
    // the flags the tests change, drops the TLS state so the next test loads its CA file afresh,
    // and sets the intervals back to 3300000 and 60000 ms.
    void TearDown() override
    {
        waitIdle();
        kwvapora_uninit(handle);
        global_lock();
        for (char **slot : {&global_state.bootstrap_host, &global_state.uuid, &global_state.servers,
                            &global_state.ini_path, &global_state.client_id}) {
            free(*slot);
            *slot = nullptr;
        }
        global_state.ini_loaded = false;
        global_state.auto_config_server = true;
        global_state.benchmark_status = 0;
        global_state.wait_first_bootstrap = true;
        global_unlock();
        ssl_global_uninit();
        bootstrap_set_intervals(3300000, 60000);
    }
    // The server presents a certificate and key from the shared PKI, so the CA file set in SetUp
    // lets clients verify it.
    std::unique_ptr<CloudServer> tlsCloud()
    {
        return std::make_unique<CloudServer>(
            std::vector<std::string>{"--cert", pki->certFile("server"), "--key", pki->keyFile("server")});
    }
    // The cloud answers the configuration with itself as the only server,
    // an identifier to genid and "ok" to every other request.
    std::string selfScenario(const CloudServer &cloud, const std::string &extraConfig = {})
    {
        std::string config = R"({"servers": ["127.0.0.1:)" + std::to_string(cloud.port()) + "\"]" + extraConfig + "}";
        return R"({"routes": {"/kwvc/config": )" + json(config) + R"(, "/services/genid": )" +
               json(std::string(R"({"uuid": ")") + UUID + "\"}") +
               R"(}, "replies": [{"headers": ["Content-Type: text/plain"], "body": "ok"}]})";
    }
    int setServerName(const CloudServer &cloud)
    {
        return kwvapora_set_option(nullptr, KWVAPORA_OPT_SERVER_NAME, cloud.address().c_str());
    }
    // rfind at position 0 is a prefix test; the trailing space stops "/svc/1" from matching longer
    // paths.
    std::vector<std::string> requestsFor(CloudServer &cloud, const std::string &path)
    {
        std::vector<std::string> found;
        for (const std::string &request : cloud.recorded())
            if (request.rfind("GET " + path + " ", 0) == 0)
                found.push_back(request);
        return found;
    }

    user_context_t *handle = nullptr;
    static TestPki *pki;
};

TestPki *BootstrapRun::pki = nullptr;

// With neither a server name nor a settings file, a forced run returns 22 and starts nothing.
TEST_F(BootstrapRun, withNothingConfiguredAForcedRunIsRefused)
{
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORCE_BOOTSTRAP), 22);
    EXPECT_FALSE(running());
}

TEST_F(BootstrapRun, aServerNameAndACaFileAreEnoughToAskOverTls)
{
    auto cloud = tlsCloud();
    cloud->setScenario(selfScenario(*cloud));
    ASSERT_EQ(setServerName(*cloud), 0);
    // This first ask starts no request until the run has a server list, because waiting for the
    // first run is on by default.
    Answer answer = askService(handle);
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.body, "ok");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(benchmarkStatus(), 0);
    ASSERT_EQ(requestsFor(*cloud, "/kwvc/config").size(), 1u);
    // A single candidate is not tested; no identifier was known, so one was fetched.
    EXPECT_TRUE(requestsFor(*cloud, "/_ServerStatus").empty());
    EXPECT_EQ(requestsFor(*cloud, "/services/genid").size(), 1u);
    global_lock();
    std::string uuid = global_state.uuid ? global_state.uuid : "";
    global_unlock();
    EXPECT_EQ(uuid, UUID);
    // Asks after the identifier arrived carry it.
    ASSERT_EQ(askService(handle, "svc/b").code, 0);
    std::vector<std::string> asks = requestsFor(*cloud, "/svc/b");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(header(asks[0], "X-Vapora-UUID"), UUID);
}

// The X-Connection-State header each ask sends shows whether its connection made a full handshake
// or resumed a session.
TEST_F(BootstrapRun, aNewConnectionResumesTheSessionAndSaysSo)
{
    auto cloud = tlsCloud();
    // Every ask's reply closes its connection, so each ask opens a new one.
    std::string scenario = selfScenario(*cloud);
    const std::string before = R"("replies": [{"headers": [)";
    // Inserts right after the opening bracket of the replies' headers, so only plain replies
    // close; the config and genid routes keep their connections.
    scenario.replace(scenario.find(before) + before.size(), 0, R"("Connection: close", )");
    cloud->setScenario(scenario);
    ASSERT_EQ(setServerName(*cloud), 0);
    // The run ends before the asks, so all three go to the configured server.
    ASSERT_TRUE(waitIdle());
    for (const char *name : {"svc/1", "svc/2", "svc/3"})
        ASSERT_EQ(askService(handle, name).code, 0) << name;
    std::vector<std::string> states;
    for (const char *path : {"/svc/1", "/svc/2", "/svc/3"}) {
        std::vector<std::string> found = requestsFor(*cloud, path);
        ASSERT_EQ(found.size(), 1u) << path;
        states.push_back(header(found[0], "X-Connection-State"));
    }
    // The first pooled connection makes a full handshake; the next resume.
    EXPECT_EQ(states, (std::vector<std::string>{"0", "2", "2"}));
}

// With the benchmark off no /_ServerStatus test is sent, and the unreachable second entry (port 1)
// still becomes the fallback.
TEST_F(BootstrapRun, withTheBenchmarkOffTheFirstTwoCandidatesServe)
{
    auto cloud = tlsCloud();
    std::string config = R"({"servers": ["127.0.0.1:)" + std::to_string(cloud->port()) +
                         R"(", "127.0.0.1:1", "127.0.0.1:2"], "benchmark": false, "disableThreshold": 7})";
    cloud->setScenario(R"({"routes": {"/kwvc/config": )" + json(config) + "}}");
    ASSERT_EQ(setServerName(*cloud), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(benchmarkStatus(), 0);
    EXPECT_TRUE(requestsFor(*cloud, "/_ServerStatus").empty());
    global_lock();
    ASSERT_NE(global_state.current, nullptr);
    EXPECT_EQ(global_state.current->primary.port, cloud->port());
    EXPECT_EQ(global_state.current->fallback.port, 1);
    // disableThreshold from the reply is applied, while benchmark_threshold keeps 5, since the
    // reply does not set it.
    EXPECT_EQ(global_state.current->disable_threshold, 7u);
    EXPECT_EQ(global_state.current->benchmark_threshold, 5u);
    global_unlock();
}

// Both reachable clouds get three status tests each; the second cloud's empty scenario still
// answers them.
TEST_F(BootstrapRun, theBenchmarkTestsEachReachableCandidateThreeTimes)
{
    auto first = tlsCloud();
    auto second = tlsCloud();
    std::string config = R"({"servers": ["127.0.0.1:)" + std::to_string(first->port()) + R"(", "127.0.0.1:)" +
                         std::to_string(second->port()) + R"(", "127.0.0.1:1"]})";
    first->setScenario(R"({"routes": {"/kwvc/config": )" + json(config) + "}}");
    second->setScenario("{}");
    ASSERT_EQ(setServerName(*first), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(benchmarkStatus(), 0);
    EXPECT_EQ(requestsFor(*first, "/_ServerStatus").size(), 3u);
    EXPECT_EQ(requestsFor(*second, "/_ServerStatus").size(), 3u);
    global_lock();
    ASSERT_NE(global_state.current, nullptr);
    // The refused candidate has no success and serves as neither.
    EXPECT_NE(global_state.current->primary.port, 1);
    EXPECT_NE(global_state.current->fallback.port, 1);
    EXPECT_NE(global_state.current->fallback.host, nullptr);
    global_unlock();
}

// The settings file names the bootstrap server, and the fetched identifier lands in kwvc.uuid in
// the same folder.
TEST_F(BootstrapRun, theIdentifierIsWrittenBesideTheSettingsFile)
{
    auto cloud = tlsCloud();
    cloud->setScenario(selfScenario(*cloud));
    char pattern[] = "/tmp/kwvc-boot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::ofstream(folder + "/kwvc.ini") << "BootstrapServer = " << cloud->address() << "\n";
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_INI_PATH, (folder + "/kwvc.ini").c_str()), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(kwvctest::readFile(folder + "/kwvc.uuid"), UUID);
    // The temporary folder is removed so repeated runs start without a stored identifier.
    EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
}

// A 500 reply gives 20013, and the first retry waits exactly the 300 ms error interval.
TEST_F(BootstrapRun, aFailedRunIsRetriedAfterTheErrorInterval)
{
    auto cloud = tlsCloud();
    cloud->setScenario(R"({"routes": {"/kwvc/config": {"status_line": "HTTP/1.1 500 Oops"}}})");
    ASSERT_EQ(setServerName(*cloud), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(benchmarkStatus(), 20013);
    // 500 is a reply, not a system error: one attempt per run.
    EXPECT_EQ(requestsFor(*cloud, "/kwvc/config").size(), 1u);
    uint32_t firstDelay = bootstrap_last_delay_ms();
    EXPECT_EQ(firstDelay, 300u);
    // The timer starts the next run on the callback thread; from the second
    // failure on a random extra of up to 65 535 ms is added.
    testsupport::pollUntil([&] { return requestsFor(*cloud, "/kwvc/config").size() >= 2; });
    // Exactly two configuration requests are expected, and the second run's delay is checked
    // against 300 up to 300 + 65535 ms.
    ASSERT_EQ(requestsFor(*cloud, "/kwvc/config").size(), 2u);
    ASSERT_TRUE(waitIdle());
    EXPECT_GE(bootstrap_last_delay_ms(), 300u);
    EXPECT_LE(bootstrap_last_delay_ms(), 300u + 65535u);
}

// A 403 carrying this client-identifier message gives 20036 and schedules the next run from the
// normal interval, not the 300 ms error interval.
TEST_F(BootstrapRun, aRejectedClientIdentifierWaitsTheNormalInterval)
{
    auto cloud = tlsCloud();
    cloud->setScenario(
        R"({"routes": {"/kwvc/config": {"status_line": "HTTP/1.1 403 Forbidden", "body": "Missing X-Vapora-ClientID header value."}}})");
    ASSERT_EQ(setServerName(*cloud), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(benchmarkStatus(), 20036);
    // The benchmark interval (60 s here) with a jitter of at most 2 × 65 535 ms.
    uint32_t delay = bootstrap_last_delay_ms();
    EXPECT_GE(delay + 2u * 65535u, 60000u);
    EXPECT_LE(delay, 60000u + 2u * 65535u);
    EXPECT_NE(delay, 300u);
}

// The offset 17 is the length of the searched text, so delay_ms goes first inside the config
// route's object.
TEST_F(BootstrapRun, anAskWaitsForTheFirstRun)
{
    auto cloud = tlsCloud();
    std::string scenario = selfScenario(*cloud);
    // A slow configuration: the ask is made while the run is under way.
    scenario.replace(scenario.find(R"("/kwvc/config": {)") + 17, 0, R"("delay_ms": 400, )");
    cloud->setScenario(scenario);
    ASSERT_EQ(setServerName(*cloud), 0);
    // The run is still under way here because the configuration reply is held back 400 ms.
    EXPECT_TRUE(running());
    EXPECT_EQ(askService(handle).code, 0);
}

// With waiting turned off, an ask made before the first run finishes fails with KWVAPORA_EINVAL,
// and the same ask succeeds once the run has ended.
TEST_F(BootstrapRun, withoutWaitingAnAskBeforeAnySettingsIsRefused)
{
    auto cloud = tlsCloud();
    std::string scenario = selfScenario(*cloud);
    scenario.replace(scenario.find(R"("/kwvc/config": {)") + 17, 0, R"("delay_ms": 400, )");
    cloud->setScenario(scenario);
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP, 0), 0);
    ASSERT_EQ(setServerName(*cloud), 0);
    EXPECT_EQ(askService(handle).code, KWVAPORA_EINVAL); // no settings exist yet
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(askService(handle).code, 0);
}

} // namespace
