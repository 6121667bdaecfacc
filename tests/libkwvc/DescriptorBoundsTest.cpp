// Descriptors the library holds are bounded: idle pooled connections are
// capped and closed after their keep-alive time, every thread's lane goes
// when the library ends, and libevent's own messages never reach the host's
// standard error.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <event2/event.h>
#include <event2/event_struct.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "conn_pool.h"
#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/LogCapture.h"
#include "support/Patience.h"

using kwvctest::CloudServer;

namespace {

int openDescriptors()
{
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
        --count; // the directory's own descriptor
    }
    return count;
}

// Polls until at most `limit` descriptors are open (or the test kit's
// patience ran out).
bool descriptorsFallTo(int limit)
{
    return testsupport::pollUntil([&] { return openDescriptors() <= limit; });
}

struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    int answered = 0;
};

void countAnswer(kwvapora_response_t *response, void *user_data)
{
    auto *waiter = static_cast<Waiter *>(user_data);
    kwvapora_free_response(response);
    std::lock_guard<std::mutex> lock(waiter->mutex);
    ++waiter->answered;
    waiter->done.notify_all();
}

class DescriptorBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        cloud.setScenario(R"({"replies":[{"delay_ms":300,"headers":["Content-Type: text/plain"],"body":"ok"}]})");
    }
    CloudServer cloud;
};

TEST_F(DescriptorBounds, idleConnectionsAreBoundedByTheRecentLoadAndClosedAfterTheKeepAliveTime)
{
    constexpr int concurrent = 40;
    // The first bootstrap runs meanwhile (its lookup of the real cloud may
    // hold a socket): a little room that no pool-sized fault would fit in.
    constexpr int background = 2;
    uint32_t savedKeepAlive = conn_pool_set_keep_alive_ms(60000);
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    Waiter waiter;
    kwvapora_request_t record{"svc/burst", 10000, 0, nullptr, 0};
    ASSERT_EQ(kwvapora_ask_async(handle, &record, countAnswer, &waiter), 0);
    {
        std::unique_lock<std::mutex> lock(waiter.mutex);
        ASSERT_TRUE(waiter.done.wait_for(lock, testsupport::patience(), [&] { return waiter.answered == 1; }));
    }
    int settled = openDescriptors(); // one kept connection among them

    for (int i = 0; i < concurrent; ++i)
        ASSERT_EQ(kwvapora_ask_async(handle, &record, countAnswer, &waiter), 0);
    {
        std::unique_lock<std::mutex> lock(waiter.mutex);
        ASSERT_TRUE(waiter.done.wait_for(lock, testsupport::patience(),
                                         [&] { return waiter.answered == concurrent + 1; }));
    }
    // What was in use recently stays (the next burst needs it), no more.
    EXPECT_TRUE(descriptorsFallTo(settled - 1 + concurrent + background)) << openDescriptors() << " open";

    // A second burst takes every kept connection again; given back with a
    // short keep-alive time, they all go once the server stays silent.
    conn_pool_set_keep_alive_ms(100);
    for (int i = 0; i < concurrent; ++i)
        ASSERT_EQ(kwvapora_ask_async(handle, &record, countAnswer, &waiter), 0);
    {
        std::unique_lock<std::mutex> lock(waiter.mutex);
        ASSERT_TRUE(waiter.done.wait_for(lock, testsupport::patience(),
                                         [&] { return waiter.answered == 2 * concurrent + 1; }));
    }
    conn_pool_set_keep_alive_ms(savedKeepAlive);
    EXPECT_TRUE(descriptorsFallTo(settled - 1 + background)) << openDescriptors() << " open";
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

TEST_F(DescriptorBounds, aThreadsLaneGoesWithTheLibraryWhileTheThreadLives)
{
    int before = openDescriptors();
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0, failed = 0;
    bool mayEnd = false;
    auto asker = [&] {
        kwvapora_request_t record{"svc/lane", 10000, 0, nullptr, 0};
        kwvapora_response_t *response = nullptr;
        int rc = kwvapora_ask(handle, &record, &response);
        kwvapora_free_response(response);
        std::unique_lock<std::mutex> lock(mutex);
        ++answered;
        failed += rc != 0;
        changed.notify_all();
        changed.wait(lock, [&] { return mayEnd; });
    };
    constexpr int threads = 3;
    std::vector<std::thread> askers;
    for (int i = 0; i < threads; ++i)
        askers.emplace_back(asker);
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return answered == threads; });
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    EXPECT_LE(openDescriptors(), before); // the askers still live
    {
        std::lock_guard<std::mutex> lock(mutex);
        mayEnd = true;
        changed.notify_all();
    }
    for (std::thread &thread : askers)
        thread.join();
}

// Keeps `window` asks in flight until `total` were asked: each answer asks again.
struct Window {
    user_context_t *handle;
    int window;
    int total;
    std::mutex mutex;
    std::condition_variable done;
    int asked = 0;
    int answered = 0;
    int failed = 0;

    static void answer(kwvapora_response_t *response, void *user_data)
    {
        auto *self = static_cast<Window *>(user_data);
        bool ok = response && response->rc == 0;
        kwvapora_free_response(response);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->answered;
        self->failed += !ok;
        self->askNextLocked();
        self->done.notify_all();
    }
    void askNextLocked()
    {
        if (asked == total)
            return;
        ++asked;
        kwvapora_request_t record{"svc/window", 30000, 0, nullptr, 0};
        if (kwvapora_ask_async(handle, &record, answer, this) != 0) {
            ++answered;
            ++failed;
        }
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (int i = 0; i < window; ++i)
            askNextLocked();
        done.wait(lock, [&] { return answered == total; });
    }
};

// Under a steady load every connection comes back to be used again: none is
// closed for being one too many and opened again for the next ask.
TEST_F(DescriptorBounds, aSteadyLoadKeepsItsConnections)
{
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"ok"}]})");
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    Window load{handle, 64, 2000};
    load.run();
    EXPECT_EQ(load.failed, 0);
    // Each of the 64 asks in flight at a time needs one connection.
    EXPECT_LE(cloud.connections(), 64);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

// libevent complains in its own words (here about a signal event that would
// also read, as it does about a loop it cannot make when descriptors run
// out): into our log, with the library running.
TEST_F(DescriptorBounds, libeventsMessagesGoToTheLogNeverToStandardError)
{
    event_set_log_callback(nullptr); // libevent's default (standard error), whatever ran before
    kwvctest::LogCapture log;        // swapped in while no library thread reads it
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    char path[] = "/tmp/kwvc-stderr-XXXXXX";
    int captured = mkstemp(path);
    ASSERT_GE(captured, 0);
    fflush(stderr);
    int savedStderr = dup(2);
    ASSERT_GE(savedStderr, 0);
    dup2(captured, 2);
    event_base *base = event_base_new();
    event ev{};
    EXPECT_NE(event_assign(&ev, base, -1, EV_SIGNAL | EV_READ, [](evutil_socket_t, short, void *) {}, nullptr), 0);
    event_base_free(base);
    fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    std::string text;
    char buffer[4096];
    lseek(captured, 0, SEEK_SET);
    for (ssize_t got; (got = read(captured, buffer, sizeof buffer)) > 0;)
        text.append(buffer, (size_t)got);
    close(captured);
    unlink(path);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(log.contains("EV_SIGNAL is not compatible"));
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

} // namespace
