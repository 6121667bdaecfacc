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

TEST_F(DescriptorBounds, idleConnectionsAreCappedAndClosedAfterTheKeepAliveTime)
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
    EXPECT_TRUE(descriptorsFallTo(settled - 1 + (int)KWVC_POOL_MAX_IDLE + background)) << openDescriptors() << " open";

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
