// The process-wide servers: fallback attempts, failure thresholds and the
// cloud-down callbacks, with runtime settings installed as the bootstrap
// would install them.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "global_state.h"
#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "runtime_settings.h"
#include "support/LoadAdjustedStopwatch.h"
#include "support/Patience.h"

using kwvctest::CloudServer;

namespace {

server_info loopback(int port, uint32_t average_ms)
{
    server_info server{};
    server.host = const_cast<char *>("127.0.0.1");
    server.host_length = 9;
    server.address.sin_family = AF_INET;
    server.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.address.sin_port = htons((uint16_t)port);
    server.port = (uint16_t)port;
    server.avg_time_ms = average_ms;
    return server;
}

// Creates runtime settings from the globals, sets the primary (average 100 ms) and, when given,
// the fallback (average 50 ms), turns SSL off and installs the result.
void install(CloudServer &primary, CloudServer *fallback)
{
    runtime_settings *settings = runtime_settings_create_from_globals();
    server_info first = loopback(primary.port(), 100);
    runtime_settings_set_primary(settings, &first);
    if (fallback) {
        server_info second = loopback(fallback->port(), 50);
        runtime_settings_set_fallback(settings, &second);
    }
    runtime_settings_nossl(settings, 1);
    set_runtime_configuration(settings);
}

struct Answer {
    int rc;
    std::string body;
};

// Makes one synchronous kwvapora_ask for svc/fb with the given timeout. The body is kept only when
// the response holds exactly one item, and kwvapora_free_response is called whether or not a
// response came back.
Answer ask(user_context_t *handle, uint32_t timeout)
{
    kwvapora_request_t record{"svc/fb", timeout, 0, nullptr, 0};
    kwvapora_response_t *response = nullptr;
    Answer answer{kwvapora_ask(handle, &record, &response), ""};
    if (response && response->count == 1)
        answer.body.assign(static_cast<const char *>(response->data), (size_t)response->length);
    kwvapora_free_response(response);
    return answer;
}

// Each test gets a fresh handle from kwvapora_init and ends it in TearDown.
class ProcessServers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(kwvapora_init(&handle), 0); }
    void TearDown() override { kwvapora_uninit(handle); }
    user_context_t *handle = nullptr;
};

const char *fromFallback = R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"fallback"}]})";

TEST_F(ProcessServers, aServerErrorStartsTheFallbackAtOnce)
{
    CloudServer primary, fallback;
    primary.setScenario(R"({"replies":[{"status_line":"HTTP/1.1 503 Busy","delay_ms":100}]})");
    fallback.setScenario(fromFallback);
    install(primary, &fallback);
    testsupport::LoadAdjustedStopwatch stopwatch;
    Answer answer = ask(handle, 4000); // the timer alone would wait 2025 ms
    EXPECT_EQ(answer.rc, 0);
    EXPECT_EQ(answer.body, "fallback");
    // The primary's 503 arrives after 100 ms, and the fallback must answer well before the timer
    // would fire, hence the 1500 ms bound.
    EXPECT_LT(stopwatch.elapsed(), std::chrono::milliseconds(1500));
    auto requests = fallback.recorded();
    ASSERT_EQ(requests.size(), 1u);
    // The fallback request carries X-Vapora-Fallback: 1 immediately followed by
    // X-Connection-State: 0; the primary's first request has no fallback header.
    EXPECT_NE(requests[0].find("X-Vapora-Fallback: 1\r\nX-Connection-State: 0\r\n"), std::string::npos);
    EXPECT_EQ(primary.recorded()[0].find("X-Vapora-Fallback"), std::string::npos);
}

TEST_F(ProcessServers, aSlowPrimaryLosesToTheFallbackTimer)
{
    CloudServer primary, fallback;
    primary.setScenario(R"({"replies":[{"delay_ms":1500,"headers":["Content-Type: text/plain"],"body":"late"}]})");
    fallback.setScenario(fromFallback);
    install(primary, &fallback);
    Answer answer = ask(handle, 1000); // fallback after 525 ms
    EXPECT_EQ(answer.rc, 0);
    EXPECT_EQ(answer.body, "fallback");
}

TEST_F(ProcessServers, aTimeOutIsDeliveredAtOnce)
{
    CloudServer primary, fallback;
    const char *slow = R"({"replies":[{"delay_ms":2000,"body":"late"}]})";
    primary.setScenario(slow);
    fallback.setScenario(slow);
    install(primary, &fallback);
    // Both servers take 2000 ms, beyond the 700 ms timeout, so the ask ends with 110, ETIMEDOUT on
    // Linux.
    EXPECT_EQ(ask(handle, 700).rc, 110);
}

// Atomic because the callback may run on a library thread while the test thread reads it.
std::atomic<int> cloudDownCalls{0};
void onCloudDown(void *) { ++cloudDownCalls; }

TEST_F(ProcessServers, failureRunsTestTheServerAndThenDropIt)
{
    CloudServer primary;
    primary.setScenario(R"({"replies":[{"status_line":"HTTP/1.1 500 Oops"}]})");
    install(primary, nullptr);
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_ADD_CLOUD_DOWN_CB, onCloudDown, nullptr), 0);
    int status = -1;
    // Five 500 replies each fail with 20013. The sixth request is then a GET /_ServerStatus probe,
    // and the status still reads 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ask(handle, 2000).rc, 20013);
    auto requests = primary.waitForRequests(6);
    ASSERT_GE(requests.size(), 6u);
    EXPECT_EQ(requests[5].substr(0, 30), "GET /_ServerStatus HTTP/1.1\r\nH");
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_CLOUD_STATUS, &status), 0);
    EXPECT_EQ(status, 0);
    // A second run of five failures triggers exactly one cloud-down callback and status 107.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ask(handle, 2000).rc, 20013);
    EXPECT_TRUE(testsupport::pollUntil([&] { return cloudDownCalls > 0; }));
    EXPECT_EQ(cloudDownCalls.load(), 1);
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_CLOUD_STATUS, &status), 0);
    EXPECT_EQ(status, 107);
    // Removes the callback so later tests in this process do not call it.
    kwvapora_set_option(nullptr, KWVAPORA_OPT_DEL_CLOUD_DOWN_CB, onCloudDown);
}

TEST(Fork, parentAndChildBothAsk)
{
    // Fork support is a process-wide option, so it is switched off again at the end of the test.
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 1), 0);
    CloudServer cloud;
    cloud.setScenario(fromFallback);
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    ASSERT_EQ(ask(handle, 3000).rc, 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's handle starts over with its defaults.
        int rc = kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str());
        if (rc == 0)
            rc = ask(handle, 3000).rc;
        // _exit leaves the child without running the test framework's exit handlers. Status 0
        // tells the parent that both the option and the ask succeeded.
        _exit(rc == 0 ? 0 : 1);
    }
    // The parent asks while the child runs, then collects the child's exit status with waitpid.
    EXPECT_EQ(ask(handle, 3000).rc, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 0);
}

} // namespace
