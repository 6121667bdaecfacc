// The road of an ask through the public interface against the local cloud:
// exactly-once callbacks, cancellation at close, the callback thread and
// the calls a callback may make.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "support/LoadAdjustedStopwatch.h"
#include "support/Patience.h"

using kwvctest::CloudServer;
using namespace std::chrono_literals;

namespace {

// Every Ask test starts with this scenario, one text/plain reply with body "ok". Tests that need
// another reply call setScenario again.
const char *textReply = R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"ok"}]})";

// Collects the rc of each async callback under `mutex`. `changed` lets a test wait until a given
// number has arrived.
struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> codes;

    void add(int code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
        changed.notify_all();
    }
    // Returns false when patience runs out first. The count is checked under the lock, so a
    // callback that ran before the wait began is still seen.
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, testsupport::patience(), [&] { return codes.size() >= count; });
    }
};

// A null response is recorded as -1. Every callback in this file frees the response it is handed.
void countCallback(kwvapora_response_t *response, void *user_data)
{
    static_cast<Counter *>(user_data)->add(response ? response->rc : -1);
    kwvapora_free_response(response);
}

// The record is zeroed first, so count, data and length are empty unless a test sets them. The
// timeout defaults to 5000 ms.
kwvapora_request_t request(const char *name, uint32_t timeout = 5000)
{
    kwvapora_request_t record{};
    record.name = name;
    record.timeout_ms = timeout;
    return record;
}

class Ask : public ::testing::Test {
protected:
    // Each test gets its own handle, pointed at a CloudServer the fixture owns.
    void SetUp() override
    {
        ASSERT_EQ(kwvapora_init(&handle), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
        cloud.setScenario(textReply);
    }
    void TearDown() override
    {
        // Tests that close the handle themselves set it to null, so it is not closed twice.
        if (handle)
            kwvapora_uninit(handle);
    }

    CloudServer cloud;
    user_context_t *handle = nullptr;
};

TEST_F(Ask, refusesMissingArgumentsAndEmptyNames)
{
    kwvapora_request_t record = request("svc/a");
    kwvapora_response_t *response = nullptr;
    EXPECT_EQ(kwvapora_ask(nullptr, &record, &response), 22);
    EXPECT_EQ(kwvapora_ask(handle, nullptr, &response), 22);
    EXPECT_EQ(kwvapora_ask(handle, &record, nullptr), 22);
    EXPECT_EQ(kwvapora_ask_async(nullptr, &record, countCallback, nullptr), 22);
    // The three push calls are checked with the same null handle and null record cases as ask.
    for (auto push : {kwvapora_push_info, kwvapora_push_json, kwvapora_push_bin}) {
        EXPECT_EQ(push(nullptr, &record), 22);
        EXPECT_EQ(push(handle, nullptr), 22);
    }
    // An empty name and a bare "/" are both refused with 22.
    for (const char *name : {"", "/"}) {
        kwvapora_request_t bad = request(name);
        EXPECT_EQ(kwvapora_ask(handle, &bad, &response), 22);
    }
    // The failed asks above leave `response` null.
    EXPECT_EQ(response, nullptr);
    // Freeing a null response and closing a null handle are both accepted.
    kwvapora_free_response(nullptr);
    EXPECT_EQ(kwvapora_uninit(nullptr), 0);
}

TEST_F(Ask, namesThatWouldBreakTheRequestLineAreRefusedBeforeQueuing)
{
    // A line break or space in the path would end the request line there and
    // let the rest of the name travel as headers or as a second request.
    const char *names[] = {"svc/a\r\nGET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n", "svc/a\nX-Injected: 1", "svc/a\r",
                           "svc/a b", "svc/\ta", "svc/\x01", "svc/\x1f", "svc/\x7f", " svc/a"};
    Counter counter;
    for (const char *name : names) {
        kwvapora_request_t record = request(name);
        kwvapora_response_t *response = nullptr;
        // Sync ask, async ask and push all refuse each name with 22.
        EXPECT_EQ(kwvapora_ask(handle, &record, &response), 22) << name;
        EXPECT_EQ(response, nullptr);
        EXPECT_EQ(kwvapora_ask_async(handle, &record, countCallback, &counter), 22) << name;
        EXPECT_EQ(kwvapora_push_info(handle, &record), 22) << name;
    }
    kwvapora_request_t plain = request("svc/after");
    kwvapora_response_t *response = nullptr;
    // The same handle still works after all those refusals.
    ASSERT_EQ(kwvapora_ask(handle, &plain, &response), 0);
    ASSERT_EQ(response->count, 1u);
    EXPECT_EQ(std::string(static_cast<const char *>(response->data), (size_t)response->length), "ok");
    kwvapora_free_response(response);
    std::vector<std::string> sent = cloud.recorded();
    // Only this one request reached the cloud, so no refused name was sent, in full or in part.
    ASSERT_EQ(sent.size(), 1u);
    // rfind with position 0 checks that the recorded request starts with this line.
    EXPECT_EQ(sent[0].rfind("GET /svc/after HTTP/1.1\r\n", 0), 0u);
    std::lock_guard<std::mutex> lock(counter.mutex);
    EXPECT_TRUE(counter.codes.empty());
}

// Takes every free descriptor of the process (under a lowered limit) until
// destroyed, when it gives them back and restores the limit.
class DescriptorsExhausted {
public:
    // Opening /dev/null returns the lowest free descriptor. The soft limit is set 32 above that
    // number, then /dev/null is opened until open fails. For example, if 10 is free, the limit
    // becomes 42 and the loop takes free descriptors up to 41.
    DescriptorsExhausted()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        int highest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(highest);
        rlimit lowered = m_saved;
        lowered.rlim_cur = (rlim_t)highest + 32;
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
    }
    // Returns every taken descriptor first, then restores the saved limit.
    ~DescriptorsExhausted()
    {
        for (int fd : m_taken)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved{};
    std::vector<int> m_taken;
};

TEST_F(Ask, outOfDescriptorsIsReportedAsSuch)
{
    kwvapora_request_t record = request("svc/fd");
    kwvapora_response_t *response = nullptr;
    {
        DescriptorsExhausted exhausted;
        // While no descriptor is free, the ask reports KWVAPORA_EMFILE.
        EXPECT_EQ(kwvapora_ask(handle, &record, &response), KWVAPORA_EMFILE);
    }
    // Once the scope has given the descriptors back, the same handle succeeds, so running out
    // leaves no lasting failure.
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 0);
    kwvapora_free_response(response);
}

TEST_F(Ask, nameOf65535BytesIsRefused)
{
    // A name of 65534 bytes is the longest accepted; 65535 is refused.
    std::string longest(65534, 'n'), tooLong(65535, 'n');
    kwvapora_request_t record = request(tooLong.c_str());
    kwvapora_response_t *response = nullptr;
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 22);
    const char *parts[2] = {"a", "b"};
    uint32_t lengths[2] = {1, 1};
    // Two one-byte parts, "a" and "b", make this a binary request for ask_bin with the name still
    // too long.
    record.count = 2;
    record.data = parts;
    record.length = KWVAPORA_LENGTHS(lengths);
    EXPECT_EQ(kwvapora_ask_bin(handle, &record, &response), 22);
    record.name = longest.c_str();
    Counter counter;
    // With the longest accepted name the async binary ask is queued, and its callback runs. Its rc
    // is not checked.
    ASSERT_EQ(kwvapora_ask_bin_async(handle, &record, countCallback, &counter), 0);
    ASSERT_TRUE(counter.waitFor(1));
}

TEST_F(Ask, asyncCallbackRunsExactlyOncePerQueuedRequest)
{
    Counter counter;
    // Four threads ask 25 times each, 100 async asks in all.
    constexpr int threads = 4, perThread = 25;
    std::vector<std::thread> askers;
    std::atomic<int> refused{0};
    for (int t = 0; t < threads; ++t)
        askers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                kwvapora_request_t record = request("svc/many");
                if (kwvapora_ask_async(handle, &record, countCallback, &counter) != 0)
                    ++refused;
            }
        });
    for (auto &asker : askers)
        asker.join();
    EXPECT_EQ(refused.load(), 0);
    ASSERT_TRUE(counter.waitFor(threads * perThread));
    // A callback that ran twice for one request would raise the count above 100 during this pause.
    std::this_thread::sleep_for(50ms); // a second call would show up here
    std::lock_guard<std::mutex> lock(counter.mutex);
    EXPECT_EQ(counter.codes.size(), (size_t)(threads * perThread));
    for (int rc : counter.codes)
        EXPECT_EQ(rc, 0) << kwvapora_text(rc);
}

// Under ThreadSanitizer (the tsan preset) this shows the pools' flags are
// read under their lock while an option changes them.
TEST_F(Ask, optionsMayChangeWhileAsksRun)
{
    Counter counter;
    constexpr int asks = 300;
    // The toggler keeps flipping USE_SSL between 0 and 1 until all asks are answered. It then
    // leaves it at 0 for the final synchronous ask.
    std::atomic<bool> asking{true};
    std::thread toggler([&] {
        for (int i = 0; asking; ++i)
            kwvapora_set_option(handle, KWVAPORA_OPT_USE_SSL, i % 2);
        kwvapora_set_option(handle, KWVAPORA_OPT_USE_SSL, 0);
    });
    for (int i = 0; i < asks; ++i) {
        kwvapora_request_t record = request("svc/toggle");
        ASSERT_EQ(kwvapora_ask_async(handle, &record, countCallback, &counter), 0);
    }
    // The result is saved and ASSERTed only after the join. Returning early while `toggler` is
    // still joinable would end the process.
    bool answered = counter.waitFor(asks);
    asking = false;
    toggler.join();
    ASSERT_TRUE(answered);
    kwvapora_request_t record = request("svc/plain");
    kwvapora_response_t *response = nullptr;
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 0);
    kwvapora_free_response(response);
}

TEST_F(Ask, closingEndsASynchronousAskInFlightWith125)
{
    // The reply is held 3000 ms while the ask allows 10000, so the ask is still open when uninit
    // runs.
    cloud.setScenario(R"({"replies":[{"delay_ms":3000,"body":"late"}]})");
    std::atomic<int> rc{-1};
    std::thread asker([&] {
        kwvapora_request_t record = request("svc/slow", 10000);
        kwvapora_response_t *response = nullptr;
        rc = kwvapora_ask(handle, &record, &response);
        kwvapora_free_response(response);
    });
    // Waiting for the request makes sure the ask is on the wire before the handle is closed.
    cloud.waitForRequests(1);
    testsupport::LoadAdjustedStopwatch stopwatch;
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    handle = nullptr;
    asker.join();
    // uninit does not wait out the delayed reply, and the blocked ask returns 125.
    EXPECT_LT(stopwatch.elapsed(), 2s);
    EXPECT_EQ(rc.load(), 125);
}

TEST_F(Ask, synchronousAsksOfOneThreadShareAKeptConnectionThatLeavesWithTheThread)
{
    auto askThrice = [&] {
        for (int i = 0; i < 3; ++i) {
            kwvapora_request_t record = request("svc/kept");
            kwvapora_response_t *response = nullptr;
            EXPECT_EQ(kwvapora_ask(handle, &record, &response), 0);
            kwvapora_free_response(response);
        }
    };
    // A thread's three asks use one connection. A second thread opens a new one rather than
    // reusing the first thread's.
    std::thread first(askThrice);
    first.join();
    EXPECT_EQ(cloud.connections(), 1);
    std::thread second(askThrice);
    second.join();
    EXPECT_EQ(cloud.connections(), 2);
    askThrice();
    // Three threads made three asks each, 9 requests in all.
    EXPECT_EQ(cloud.recorded().size(), 9u);
}

TEST_F(Ask, aNewLocalCloudIsAskedAtOnceAndTheOldConnectionLetGo)
{
    kwvapora_request_t record = request("svc/move");
    kwvapora_response_t *response = nullptr;
    ASSERT_EQ(kwvapora_ask(handle, &record, &response), 0);
    kwvapora_free_response(response);
    CloudServer next;
    next.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"next"}]})");
    // Changing the local cloud sends the very next ask to the new server. The old server saw only
    // the first ask.
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, next.address().c_str()), 0);
    ASSERT_EQ(kwvapora_ask(handle, &record, &response), 0);
    EXPECT_EQ(std::string(static_cast<const char *>(response->data), (size_t)response->length), "next");
    kwvapora_free_response(response);
    EXPECT_EQ(cloud.recorded().size(), 1u);
    EXPECT_EQ(next.recorded().size(), 1u);
}

// Five asks are queued against a reply held 3000 ms.
TEST_F(Ask, closingCancelsEverythingPendingWith125)
{
    cloud.setScenario(R"({"replies":[{"delay_ms":3000,"body":"late"}]})");
    Counter counter;
    for (int i = 0; i < 5; ++i) {
        kwvapora_request_t record = request("svc/slow", 10000);
        ASSERT_EQ(kwvapora_ask_async(handle, &record, countCallback, &counter), 0);
    }
    cloud.waitForRequests(1);
    testsupport::LoadAdjustedStopwatch stopwatch;
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    handle = nullptr;
    EXPECT_LT(stopwatch.elapsed(), 2s);
    std::lock_guard<std::mutex> lock(counter.mutex);
    // This is read under the lock without waiting, so all five codes must be there when uninit
    // returns.
    ASSERT_EQ(counter.codes.size(), 5u); // every callback ran before uninit returned
    EXPECT_TRUE(std::all_of(counter.codes.begin(), counter.codes.end(), [](int rc) { return rc == 125; }));
}

// `rc` is written before `done` is stored, so a test that sees `done` true also sees the rc.
struct NestedAsk {
    user_context_t *handle;
    int rc = -1;
    std::atomic<bool> done{false};
};

// Frees the outer response first, then makes a synchronous ask on the same handle from inside the
// callback.
void askFromCallback(kwvapora_response_t *response, void *user_data)
{
    kwvapora_free_response(response);
    auto *nested = static_cast<NestedAsk *>(user_data);
    kwvapora_request_t record = request("svc/nested");
    kwvapora_response_t *inner = nullptr;
    nested->rc = kwvapora_ask(nested->handle, &record, &inner);
    kwvapora_free_response(inner);
    nested->done = true;
}

// Polls until the flag is true. Callers ASSERT on the result so a callback that never runs fails
// the test.
bool waitFlag(const std::atomic<bool> &flag)
{
    return testsupport::pollUntil([&] { return flag.load(); });
}

TEST_F(Ask, synchronousAskInsideACallbackCompletes)
{
    NestedAsk nested{handle};
    kwvapora_request_t record = request("svc/outer");
    ASSERT_EQ(kwvapora_ask_async(handle, &record, askFromCallback, &nested), 0);
    ASSERT_TRUE(waitFlag(nested.done));
    EXPECT_EQ(nested.rc, 0);
}

struct Closer {
    std::atomic<bool> done{false};
    int rc = -1;
    user_context_t *handle;
};

// Closes the very handle whose callback is running.
void closeFromCallback(kwvapora_response_t *response, void *user_data)
{
    kwvapora_free_response(response);
    auto *closer = static_cast<Closer *>(user_data);
    closer->rc = kwvapora_uninit(closer->handle);
    closer->done = true;
}

// A second handle is made so the fixture's handle can show the library still works after the other
// one is closed from its callback.
TEST_F(Ask, uninitFromItsOwnCallbackHandsTheTeardownOff)
{
    user_context_t *second = nullptr;
    ASSERT_EQ(kwvapora_init(&second), 0);
    ASSERT_EQ(kwvapora_set_option(second, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    Closer closer;
    closer.handle = second;
    kwvapora_request_t record = request("svc/close");
    ASSERT_EQ(kwvapora_ask_async(second, &record, closeFromCallback, &closer), 0);
    ASSERT_TRUE(waitFlag(closer.done));
    EXPECT_EQ(closer.rc, 0);
    // The first handle still works afterwards.
    kwvapora_response_t *response = nullptr;
    kwvapora_request_t again = request("svc/after");
    EXPECT_EQ(kwvapora_ask(handle, &again, &response), 0);
    kwvapora_free_response(response);
}

TEST_F(Ask, tooManyRequestsDisablesTheNamedService)
{
    // The 429 reply names svc/limited as disabled and asks for 30 seconds of waiting.
    cloud.setScenario(R"({"replies":[{"status_line":"HTTP/1.1 429 Too Many",
        "headers":["Content-Type: application/json","Retry-After: 30"],
        "body":"{\"disabledServices\":[\"svc/limited\"]}"}]})");
    kwvapora_request_t record = request("svc/limited");
    kwvapora_response_t *response = nullptr;
    // The first ask reaches the server and returns 20032.
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 20032);
    // Later asks for that service return 2, even under a batch/ prefix. The cloud recorded only
    // the first request, so they are never sent.
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 2);
    kwvapora_request_t batch = request("batch/svc/limited");
    EXPECT_EQ(kwvapora_ask(handle, &batch, &response), 2);
    EXPECT_EQ(cloud.recorded().size(), 1u);
}

TEST_F(Ask, useCallbackThreadCannotChangeWhileHandlesExist)
{
    // The option is set with a null handle. While the fixture's handle exists it returns 16, and
    // set through a handle it returns 22.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_USE_CB_THREAD, 0), 16);
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_USE_CB_THREAD, 0), 22);
}

TEST(AskLifecycle, stateIsBuiltAgainAfterTheLastHandleCloses)
{
    CloudServer cloud;
    cloud.setScenario(textReply);
    // Each round closes `a` first to show `b` still works, then closes `b`, so the next round
    // starts with no handle open.
    for (int round = 0; round < 3; ++round) {
        user_context_t *a = nullptr, *b = nullptr;
        ASSERT_EQ(kwvapora_init(&a), 0);
        ASSERT_EQ(kwvapora_init(&b), 0);
        ASSERT_EQ(kwvapora_set_option(b, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
        EXPECT_EQ(kwvapora_uninit(a), 0);
        kwvapora_request_t record = request("svc/round");
        kwvapora_response_t *response = nullptr;
        EXPECT_EQ(kwvapora_ask(b, &record, &response), 0);
        kwvapora_free_response(response);
        EXPECT_EQ(kwvapora_uninit(b), 0);
    }
}

// Counts entries in /proc/self/fd, including "." and ".." and the descriptor opendir holds. Every
// call adds the same extra, so two counts can be compared. Without /proc it returns 0.
int openDescriptors()
{
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

TEST(AskLifecycle, aClosedLibraryLeavesNoDescriptorOpen)
{
    CloudServer cloud;
    cloud.setScenario(textReply);
    // The baseline is taken after the CloudServer starts, so its descriptors are in `before`.
    int before = openDescriptors();
    for (int round = 0; round < 20; ++round) {
        user_context_t *handle = nullptr;
        ASSERT_EQ(kwvapora_init(&handle), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
        kwvapora_request_t record = request("svc/cycle");
        kwvapora_response_t *response = nullptr;
        EXPECT_EQ(kwvapora_ask(handle, &record, &response), 0);
        kwvapora_free_response(response);
        Counter counter;
        ASSERT_EQ(kwvapora_ask_async(handle, &record, countCallback, &counter), 0);
        ASSERT_TRUE(counter.waitFor(1));
        EXPECT_EQ(kwvapora_uninit(handle), 0);
        // Every round, with one sync and one async ask each, must end with the same count it
        // started with.
        EXPECT_EQ(openDescriptors(), before) << "round " << round;
    }
}

// libevent ends the process when a new loop cannot get its descriptors: the
// library sees to them first and fails instead.
TEST(AskLifecycle, startingWithoutDescriptorsFailsInsteadOfEndingTheProcess)
{
    user_context_t *handle = nullptr;
    {
        DescriptorsExhausted exhausted;
        // Start-up fails under exhaustion and leaves the handle pointer null.
        EXPECT_NE(kwvapora_init(&handle), 0);
        EXPECT_EQ(handle, nullptr);
    }
    ASSERT_EQ(kwvapora_init(&handle), 0);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

TEST(AskLifecycle, withoutLocalCloudOrBootstrapNothingIsSent)
{
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    kwvapora_request_t record = request("svc/none");
    kwvapora_response_t *response = nullptr;
    // A handle with no local cloud set returns 107 and sends nothing.
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 107);
    // These options are set with a null handle. With WAIT_FIRST_BOOTSTRAP at 0 the same ask
    // returns 22. The option is set back to 1 before the status read and the close.
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP, 0), 0);
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 22);
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP, 1), 0);
    int status = 0;
    // The cloud status also reads 107.
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_CLOUD_STATUS, &status), 0);
    EXPECT_EQ(status, 107);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

TEST(AskLifecycle, theLastHandleClosedFromItsCallbackTearsDownElsewhere)
{
    CloudServer cloud;
    cloud.setScenario(textReply);
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    Closer closer;
    closer.handle = handle;
    kwvapora_request_t record = request("svc/last");
    // The callback closes the only open handle, so the teardown cannot finish on the thread
    // running that callback.
    ASSERT_EQ(kwvapora_ask_async(handle, &record, closeFromCallback, &closer), 0);
    ASSERT_TRUE(waitFlag(closer.done));
    EXPECT_EQ(closer.rc, 0);
    // A new handle waits for that teardown, then starts afresh and works.
    user_context_t *next = nullptr;
    ASSERT_EQ(kwvapora_init(&next), 0);
    ASSERT_EQ(kwvapora_set_option(next, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    kwvapora_response_t *response = nullptr;
    EXPECT_EQ(kwvapora_ask(next, &record, &response), 0);
    kwvapora_free_response(response);
    EXPECT_EQ(kwvapora_uninit(next), 0);
}

struct NetworkThreadAsk {
    user_context_t *handle;
    std::atomic<bool> done{false};
    int rc = -1;
};

// Same as askFromCallback, but here the callback runs on the network thread because the callback
// thread is turned off.
void askOnNetworkThread(kwvapora_response_t *response, void *user_data)
{
    kwvapora_free_response(response);
    auto *probe = static_cast<NetworkThreadAsk *>(user_data);
    kwvapora_request_t record = request("svc/inner");
    kwvapora_response_t *inner = nullptr;
    probe->rc = kwvapora_ask(probe->handle, &record, &inner);
    kwvapora_free_response(inner);
    probe->done = true;
}

TEST(AskWithoutCallbackThread, callbacksRunAndNothingHangs)
{
    // Setting this with a null handle works here because no handle is open yet. It is set back to
    // 1 at the end.
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_USE_CB_THREAD, 0), 0);
    CloudServer cloud;
    cloud.setScenario(textReply);
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);

    Counter counter;
    for (int i = 0; i < 10; ++i) {
        kwvapora_request_t record = request("svc/nothread");
        ASSERT_EQ(kwvapora_ask_async(handle, &record, countCallback, &counter), 0);
    }
    ASSERT_TRUE(counter.waitFor(10));

    // A synchronous ask from a callback on the network thread would wait for
    // itself: it is refused instead.
    NetworkThreadAsk probe{handle};
    kwvapora_request_t record = request("svc/outer");
    ASSERT_EQ(kwvapora_ask_async(handle, &record, askOnNetworkThread, &probe), 0);
    ASSERT_TRUE(waitFlag(probe.done));
    // The nested synchronous ask is refused with 22 instead of blocking.
    EXPECT_EQ(probe.rc, 22);

    Closer closer;
    closer.handle = handle;
    // The same record, named svc/outer, is asked again, this time to close the handle from its
    // callback.
    ASSERT_EQ(kwvapora_ask_async(handle, &record, closeFromCallback, &closer), 0);
    ASSERT_TRUE(waitFlag(closer.done));
    EXPECT_EQ(closer.rc, 0);
    // The handed-off teardown finishes; a new handle then starts afresh.
    user_context_t *next = nullptr;
    ASSERT_EQ(kwvapora_init(&next), 0);
    EXPECT_EQ(kwvapora_uninit(next), 0);
    // Busy (16) until the handed-off teardown has let the callback thread go.
    int rc = 16;
    // Each 16 means the handed-off teardown still holds the callback thread. Polling stops at the
    // first other answer, which must be 0.
    testsupport::pollUntil([&] { return (rc = kwvapora_set_option(nullptr, KWVAPORA_OPT_USE_CB_THREAD, 1)) != 16; });
    EXPECT_EQ(rc, 0);
}

} // namespace
