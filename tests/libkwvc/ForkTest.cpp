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
#include "libkwvc/LocalServer.h"
#include "upload/upload.h"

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

bool waitFor(const std::atomic<int> &counter, int value, int milliseconds = 5000)
{
    for (int i = 0; i < milliseconds / 10 && counter.load() < value; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return counter.load() >= value;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the ask is on the wire

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The handle starts over with its defaults; the parent's ask is not ours.
        bool ok = pointAt(handle, server.address()) && uploadOnce(handle);
        // Network changes are watched in the child too, by a thread of its own.
        ok = ok && global_state_awareness_running();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ok = ok && askCallbacks.load() == 0;
        _exit(ok ? 0 : 1);
    }
    EXPECT_TRUE(waitFor(askCallbacks, 1));
    EXPECT_TRUE(uploadOnce(handle));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    kwvapora_set_option(nullptr, KWVAPORA_OPT_FORK_SUPPORT, 0);
}

} // namespace
