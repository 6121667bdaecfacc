// Synchronous ask latency and asynchronous asks per second of libkwvc,
// side by side with curl (keep-alive) against the same local test cloud.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/CloudServer.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSyncAsks = 2000;
constexpr int kAsyncAsks = 5000;
constexpr int kWindow = 32;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Window {
    std::mutex mutex;
    std::condition_variable freed;
    int inFlight = 0;
    int failures = 0;
};

void asyncDone(kwvapora_response_t *response, void *user_data)
{
    auto *window = static_cast<Window *>(user_data);
    bool failed = !response || response->rc != 0;
    kwvapora_free_response(response);
    std::lock_guard<std::mutex> lock(window->mutex);
    window->inFlight--;
    window->failures += failed;
    window->freed.notify_one();
}

double runCurl(const std::string &url, int count, int parallel)
{
    std::string config = "/tmp/kwvc-bench-curl-" + std::to_string(getpid());
    {
        std::ofstream out(config);
        for (int i = 0; i < count; ++i)
            out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    std::string command = "curl -s --no-progress-meter --keepalive-time 60 -K " + config;
    if (parallel > 1)
        command += " --parallel --parallel-immediate --parallel-max " + std::to_string(parallel);
    command += " 2>/dev/null";
    auto start = Clock::now();
    int rc = system(command.c_str());
    double elapsed = seconds(Clock::now() - start);
    unlink(config.c_str());
    if (rc != 0)
        fprintf(stderr, "curl exited with %d\n", rc);
    return elapsed;
}

} // namespace

int main()
{
    setenv("TEST_SOURCE_DIR", KWVC_SOURCE_DIR, 0);
    kwvctest::CloudServer cloud;
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: application/json"],"body":"{\"verdict\":\"clean\"}"}]})");
    user_context_t *handle = nullptr;
    if (kwvapora_init(&handle) != 0 ||
        kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()) != 0)
        return 1;
    kwvapora_request_t request{"svc/lookup", 5000, 0, nullptr, 0};

    std::vector<double> latencies;
    latencies.reserve(kSyncAsks);
    auto syncStart = Clock::now();
    for (int i = 0; i < kSyncAsks; ++i) {
        kwvapora_response_t *response = nullptr;
        auto start = Clock::now();
        int rc = kwvapora_ask(handle, &request, &response);
        latencies.push_back(seconds(Clock::now() - start) * 1e6);
        kwvapora_free_response(response);
        if (rc)
            fprintf(stderr, "ask failed: %s\n", kwvapora_text(rc));
    }
    double syncTotal = seconds(Clock::now() - syncStart);
    std::sort(latencies.begin(), latencies.end());

    Window window;
    auto asyncStart = Clock::now();
    for (int i = 0; i < kAsyncAsks; ++i) {
        std::unique_lock<std::mutex> lock(window.mutex);
        window.freed.wait(lock, [&] { return window.inFlight < kWindow; });
        window.inFlight++;
        lock.unlock();
        if (kwvapora_ask_async(handle, &request, asyncDone, &window) != 0) {
            std::lock_guard<std::mutex> relock(window.mutex);
            window.inFlight--;
            window.failures++;
        }
    }
    {
        std::unique_lock<std::mutex> lock(window.mutex);
        window.freed.wait(lock, [&] { return window.inFlight == 0; });
    }
    double asyncTotal = seconds(Clock::now() - asyncStart);
    kwvapora_uninit(handle);

    std::string url = "http://" + cloud.address() + "/svc/lookup";
    double curlSync = runCurl(url, kSyncAsks, 1);
    double curlAsync = runCurl(url, kAsyncAsks, kWindow);

    double kwvcMean = syncTotal / kSyncAsks * 1e6, curlMean = curlSync / kSyncAsks * 1e6;
    double kwvcRate = kAsyncAsks / asyncTotal, curlRate = kAsyncAsks / curlAsync;
    printf("synchronous ask latency over %d asks (keep-alive, loopback, Python test cloud)\n", kSyncAsks);
    printf("  libkwvc: mean %.0f us, p50 %.0f us, p99 %.0f us\n", kwvcMean, latencies[kSyncAsks / 2],
           latencies[kSyncAsks * 99 / 100]);
    printf("  curl:    mean %.0f us (one curl process, %d URLs, one kept connection)\n", curlMean, kSyncAsks);
    printf("  ratio libkwvc/curl mean latency: %.2f\n", kwvcMean / curlMean);
    printf("asynchronous asks, %d with %d in flight\n", kAsyncAsks, kWindow);
    printf("  libkwvc: %.0f asks/s (%d failed)\n", kwvcRate, window.failures);
    printf("  curl --parallel --parallel-max %d: %.0f requests/s\n", kWindow, curlRate);
    printf("  ratio libkwvc/curl throughput: %.2f\n", kwvcRate / curlRate);
    return 0;
}
