// Fork support with the upload thread and a request in flight: parent and
// child both upload afterwards, and the child never runs a callback of what
// the parent had in flight.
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
#include "libkwvc/LocalServer.h"
#include "support/Patience.h"
#include "upload/upload.h"

using kwvctest::CloudServer;
using kwvctest::LocalServer;

namespace {

std::atomic<int> askCallbacks{0};
std::atomic<int> uploadsFinished{0};
std::atomic<int> lastUploadCode{-1};

void onAsk(kwvapora_response_t *response, void *)
{
    ++askCallbacks;
    kwvapora_free_response(response);
}

int onUploadEvent(const kwvapora_upload_event_t *event, void *)
{
    if (event->phase == 3 || event->code != 0) {
        lastUploadCode = event->code;
        ++uploadsFinished;
    }
    return 0;
}

bool waitFor(const std::atomic<int> &counter, int value)
{
    return testsupport::pollUntil([&] { return counter.load() >= value; });
}

// Waits until the server has received a request for `path`.
bool waitForRequestTo(LocalServer &server, const std::string &path)
{
    return testsupport::pollUntil([&] {
        for (const std::string &request : server.records("RECORDED"))
            if (request.find(path) != std::string::npos)
                return true;
        return false;
    });
}

// Queues one memory upload and waits for its end; true when it succeeded.
bool uploadOnce(user_context_t *handle)
{
    static const char block[] = "fork test block";
    int before = uploadsFinished.load();
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block, sizeof block - 1};
    if (upload_mem_queue(handle, &memory, onUploadEvent, nullptr) != 0)
        return false;
    return waitFor(uploadsFinished, before + 1) && lastUploadCode.load() == 0;
}

// In a child: the library ends, or the watchdog ends the child (a signal
// its parent sees) instead of leaving the test hanging. The watchdog is the
// test kit's patience: a sanitizer build on a loaded machine once took more
// than a fixed half minute to end the library in a child, which is slow, not
// hung.
const unsigned CHILD_WATCHDOG_SECONDS =
    unsigned(std::chrono::duration_cast<std::chrono::seconds>(testsupport::patience()).count());

bool endsInTime(user_context_t *handle)
{
    alarm(CHILD_WATCHDOG_SECONDS);
    bool ended = kwvapora_uninit(handle) == 0;
    alarm(0);
    return ended;
}

// The child's exit status: 0 only when it ended normally with 0.
int exitOf(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool pointAt(user_context_t *handle, const std::string &address)
{
    return kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, address.c_str()) == 0 &&
           kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 1) == 0;
}

TEST(ForkSupport, parentAndChildUploadAndTheChildRunsNoInheritedCallback)
{
    LocalServer server("kwvc_push.py", {});
    std::string location = R"({"headers":["Content-Type: application/json"],"body":"{\"result\":{\"proxy\":\"http://)" +
                           server.address() + R"(/up/1\"}}"})";
    ASSERT_EQ(server.command(R"(SET {"routes":[{"prefix":"/quorvane/manager","replies":[)" + location +
                             R"(]},{"prefix":"/up/","replies":[{"body":"{}"}]},)"
                             R"({"prefix":"/svc/slow","replies":[{"delay_ms":700,"body":"late"}]}]})"),
              "OK");
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 1), 0);
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_TRUE(pointAt(handle, server.address()));
    ASSERT_TRUE(uploadOnce(handle)); // the upload thread runs
    EXPECT_TRUE(global_state_awareness_running());
    kwvapora_request_t slow{"svc/slow", 5000, 0, nullptr, 0};
    ASSERT_EQ(kwvapora_ask_async(handle, &slow, onAsk, nullptr), 0);
    ASSERT_TRUE(waitForRequestTo(server, "/svc/slow")); // the ask is on the wire

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The handle starts over with its defaults; the parent's ask is not ours.
        bool ok = pointAt(handle, server.address()) && uploadOnce(handle);
        // Network changes are watched in the child too, by a thread of its own.
        ok = ok && global_state_awareness_running();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ok = ok && askCallbacks.load() == 0;
        _exit(ok && endsInTime(handle) ? 0 : 1);
    }
    EXPECT_TRUE(waitFor(askCallbacks, 1));
    EXPECT_TRUE(uploadOnce(handle));
    EXPECT_EQ(exitOf(child), 0);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 0);
}

// After the parent has asked, a child ends the library, whether it asked
// itself and whether an ask was in flight at the fork; with fork support its
// asks are answered.
TEST(ForkSupport, aChildEndsTheLibraryAfterTheParentAsked)
{
    CloudServer cloud;
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"hi"}],)"
                      R"("routes":{"/svc/slow":{"delay_ms":700,"headers":["Content-Type: text/plain"],"body":"late"}}})");
    struct Case {
        const char *what;
        bool inFlight;
        bool childAsks;
    } cases[] = {
        {"nothing in flight, the child does not ask", false, false},
        {"nothing in flight, the child asks", false, true},
        {"an ask in flight, the child does not ask", true, false},
        {"an ask in flight, the child asks", true, true},
    };
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 1), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        user_context_t *handle = nullptr;
        ASSERT_EQ(kwvapora_init(&handle), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
        kwvapora_request_t quick{"svc/quick", 5000, 0, nullptr, 0};
        kwvapora_response_t *response = nullptr;
        ASSERT_EQ(kwvapora_ask(handle, &quick, &response), 0);
        kwvapora_free_response(response);
        int callbacksBefore = askCallbacks.load();
        kwvapora_request_t slow{"svc/slow", 5000, 0, nullptr, 0};
        if (c.inFlight)
            ASSERT_EQ(kwvapora_ask_async(handle, &slow, onAsk, nullptr), 0);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            if (c.childAsks) {
                kwvapora_response_t *answer = nullptr;
                ok = kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()) == 0 &&
                     kwvapora_ask(handle, &quick, &answer) == 0;
                kwvapora_free_response(answer);
            }
            _exit(ok && endsInTime(handle) ? 0 : 1);
        }
        EXPECT_EQ(exitOf(child), 0);
        if (c.inFlight)
            EXPECT_TRUE(waitFor(askCallbacks, callbacksBefore + 1));
        EXPECT_EQ(kwvapora_uninit(handle), 0);
    }
    kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 0);
}

// Without fork support the child cannot use the parent's library, but
// ending it must not hang the child.
TEST(ForkWithoutSupport, theChildsUninitReturns)
{
    CloudServer cloud;
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"hi"}]})");
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 0), 0);
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    kwvapora_request_t quick{"svc/quick", 5000, 0, nullptr, 0};
    kwvapora_response_t *response = nullptr;
    ASSERT_EQ(kwvapora_ask(handle, &quick, &response), 0);
    kwvapora_free_response(response);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(endsInTime(handle) ? 0 : 1);
    EXPECT_EQ(exitOf(child), 0);
    // The parent's library is untouched by the child.
    ASSERT_EQ(kwvapora_ask(handle, &quick, &response), 0);
    kwvapora_free_response(response);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

// Without fork support nothing in the child would carry out what it asks:
// every export that queues work refuses it, so no callback is ever owed.
TEST(ForkWithoutSupport, theChildsAsksPushesAndUploadsAreRefused)
{
    CloudServer cloud;
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"hi"}]})");
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 0), 0);
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 1), 0);
    kwvapora_request_t quick{"svc/quick", 5000, 0, nullptr, 0};
    kwvapora_response_t *response = nullptr;
    ASSERT_EQ(kwvapora_ask(handle, &quick, &response), 0);
    kwvapora_free_response(response);
    int callbacksBefore = askCallbacks.load();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(CHILD_WATCHDOG_SECONDS); // an export that waits for the parent's threads
        static const char block[] = "0123456789";
        kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block, sizeof block - 1};
        int failures = 0;
        failures += kwvapora_ask_async(handle, &quick, onAsk, nullptr) == 0;
        failures += kwvapora_push_info(handle, &quick) == 0;
        kwvapora_response_t *answer = nullptr;
        failures += kwvapora_ask(handle, &quick, &answer) == 0;
        failures += kwvapora_mem_upload_async(handle, &memory, onUploadEvent, nullptr) == 0;
        failures += kwvapora_mem_upload(handle, &memory, onUploadEvent, nullptr) == 0;
        // A callback owed by an accepted ask would never come: none may be owed.
        failures += askCallbacks.load() != callbacksBefore;
        _exit(failures == 0 && endsInTime(handle) ? 0 : 1);
    }
    EXPECT_EQ(exitOf(child), 0);
    ASSERT_EQ(kwvapora_ask(handle, &quick, &response), 0);
    kwvapora_free_response(response);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

} // namespace
