// libkwvc against in-process libcurl, in one run, on a small fast local C
// server (bench_server.c, forked before any thread starts):
//   synchronous asks: kwvapora_ask against one easy handle with keep-alive;
//   asynchronous asks: kwvapora_ask_async with a window of 1, 8 and 64 asks in
//   flight against one multi handle with the same number of transfers in
//   flight;
//   name resolution against c-ares: kwvc_dns_bench, built beside this
//   program, run last (it enters a network namespace of its own).
// Prints latencies, throughput, context switches per ask, the connections
// each side opened, the ratios and whether each goal was met.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_server.h"
#include "kwvapora.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSyncAsks = 5000;
constexpr int kRounds = 3;
constexpr int kAsyncRounds = 5;
// Asks in flight, and asks per round at that window (one in flight is slow).
constexpr struct {
    int window;
    int asks;
} kWindows[] = {{1, 4000}, {8, 20000}, {64, 20000}};
constexpr const char *kService = "svc/lookup";
constexpr const char *kReplyBody = "{\"verdict\":\"clean\",\"ttl\":3600}";

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

long contextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Processor time of every thread of the process, user and system.
double cpuMicros()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

struct SyncFigures {
    std::vector<double> latencies; // microseconds, every round pooled
    long switches = 0;
    int failures = 0;

    double percentile(double p)
    {
        std::sort(latencies.begin(), latencies.end());
        return latencies[(size_t)(p * (double)(latencies.size() - 1))];
    }
    double switchesPerAsk() const { return (double)switches / (double)latencies.size(); }
};

struct AsyncFigures {
    double seconds = 0;
    int asks = 0;
    long switches = 0;
    double cpu = 0;
    int failures = 0;
    unsigned long connections = 0; // accepted by the server during the rounds
    std::vector<double> roundRates;

    double rate() const { return asks / seconds; }
    double switchesPerAsk() const { return (double)switches / asks; }
    double cpuPerAsk() const { return cpu / asks; }
    // The median of the rounds' rates: one round that met a busy moment of
    // the machine does not decide.
    double medianRate()
    {
        std::sort(roundRates.begin(), roundRates.end());
        return roundRates[roundRates.size() / 2];
    }
};

// ---- libkwvc ---------------------------------------------------------------

void kwvcSync(user_context_t *handle, int count, SyncFigures &figures)
{
    kwvapora_request_t request{kService, 5000, 0, nullptr, 0};
    long before = contextSwitches();
    for (int i = 0; i < count; ++i) {
        kwvapora_response_t *response = nullptr;
        auto start = Clock::now();
        int rc = kwvapora_ask(handle, &request, &response);
        figures.latencies.push_back(micros(Clock::now() - start));
        kwvapora_free_response(response);
        figures.failures += rc != 0;
    }
    figures.switches += contextSwitches() - before;
}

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

const char *verdict(bool met) { return met ? "met" : "missed"; }

void kwvcAsync(user_context_t *handle, int window_size, int count, AsyncFigures &figures)
{
    kwvapora_request_t request{kService, 5000, 0, nullptr, 0};
    Window window;
    long before = contextSwitches();
    double cpuBefore = cpuMicros();
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> lock(window.mutex);
        window.freed.wait(lock, [&] { return window.inFlight < window_size; });
        window.inFlight++;
        lock.unlock();
        if (kwvapora_ask_async(handle, &request, asyncDone, &window) != 0) {
            std::lock_guard<std::mutex> relock(window.mutex);
            window.inFlight--;
            window.failures++;
        }
    }
    std::unique_lock<std::mutex> lock(window.mutex);
    window.freed.wait(lock, [&] { return window.inFlight == 0; });
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.seconds += seconds;
    figures.roundRates.push_back(count / seconds);
    figures.cpu += cpuMicros() - cpuBefore;
    figures.switches += contextSwitches() - before;
    figures.asks += count;
    figures.failures += window.failures;
}

// ---- libcurl -----------------------------------------------------------------

size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

CURL *newEasy(const std::string &url)
{
    CURL *easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    return easy;
}

void curlSync(CURL *easy, int count, SyncFigures &figures)
{
    long before = contextSwitches();
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        CURLcode rc = curl_easy_perform(easy);
        figures.latencies.push_back(micros(Clock::now() - start));
        figures.failures += rc != CURLE_OK;
    }
    figures.switches += contextSwitches() - before;
}

void curlAsync(const std::string &url, int window, int count, AsyncFigures &figures)
{
    CURLM *multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, (long)window);
    std::vector<CURL *> easies;
    for (int i = 0; i < window; ++i)
        easies.push_back(newEasy(url));
    long before = contextSwitches();
    double cpuBefore = cpuMicros();
    auto start = Clock::now();
    int started = 0, finished = 0;
    for (CURL *easy : easies) {
        curl_multi_add_handle(multi, easy);
        ++started;
    }
    while (finished < count) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL *easy = message->easy_handle;
            figures.failures += message->data.result != CURLE_OK;
            ++finished;
            curl_multi_remove_handle(multi, easy);
            if (started < count) {
                curl_multi_add_handle(multi, easy);
                ++started;
            }
        }
        if (finished < count)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.seconds += seconds;
    figures.roundRates.push_back(count / seconds);
    figures.cpu += cpuMicros() - cpuBefore;
    figures.switches += contextSwitches() - before;
    figures.asks += count;
    for (CURL *easy : easies)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
}

// Connections the server accepted, counted in memory it shares with us.
volatile unsigned long *acceptedConnections;

unsigned long accepted() { return __atomic_load_n(acceptedConnections, __ATOMIC_RELAXED); }

// Runs the DNS benchmark beside this program, its output after ours.
void runDnsBench()
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    std::string path(self);
    path = path.substr(0, path.rfind('/') + 1) + "kwvc_dns_bench";
    if (access(path.c_str(), X_OK) != 0) {
        printf("DNS: %s not built (tools/setup.sh installs libc-ares-dev)\n", path.c_str());
        return;
    }
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        execl(path.c_str(), path.c_str(), (char *)nullptr);
        _exit(127);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

} // namespace

int main()
{
    int port = 0;
    int listener = bench_server_listen(&port);
    if (listener < 0) {
        perror("listen");
        return 1;
    }
    void *shared = mmap(nullptr, sizeof(unsigned long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        perror("mmap");
        return 1;
    }
    acceptedConnections = static_cast<volatile unsigned long *>(shared);
    pid_t server = fork();
    if (server == 0) {
        bench_server_run(listener, "application/json", kReplyBody, acceptedConnections);
        _exit(0);
    }
    close(listener);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::string address = "127.0.0.1:" + std::to_string(port);
    std::string url = "http://" + address + "/" + kService;
    user_context_t *handle = nullptr;
    if (kwvapora_init(&handle) != 0 || kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, address.c_str()) != 0) {
        fprintf(stderr, "libkwvc did not start\n");
        kill(server, SIGKILL);
        return 1;
    }
    CURL *easy = newEasy(url);

    // Warm both up (connections open, caches filled), then alternate rounds so
    // that neither gets the quieter moments of the machine.
    SyncFigures warm;
    kwvcSync(handle, 200, warm);
    curlSync(easy, 200, warm);
    SyncFigures kwvcSyncFigures, curlSyncFigures;
    constexpr size_t kWindowCount = std::size(kWindows);
    AsyncFigures kwvcAsyncFigures[kWindowCount], curlAsyncFigures[kWindowCount];
    for (int round = 0; round < kRounds; ++round) {
        kwvcSync(handle, kSyncAsks, kwvcSyncFigures);
        curlSync(easy, kSyncAsks, curlSyncFigures);
    }
    for (int round = 0; round < kAsyncRounds; ++round)
        for (size_t w = 0; w < kWindowCount; ++w) {
            unsigned long before = accepted();
            kwvcAsync(handle, kWindows[w].window, kWindows[w].asks, kwvcAsyncFigures[w]);
            unsigned long between = accepted();
            kwvcAsyncFigures[w].connections += between - before;
            curlAsync(url, kWindows[w].window, kWindows[w].asks, curlAsyncFigures[w]);
            curlAsyncFigures[w].connections += accepted() - between;
        }
    curl_easy_cleanup(easy);
    kwvapora_uninit(handle);
    curl_global_cleanup();
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);

    printf("synchronous asks: %d x %d, one kept connection, loopback, C server\n", kRounds, kSyncAsks);
    printf("  %-8s %8s %8s %8s %12s %8s\n", "", "p50 us", "p90 us", "p99 us", "switches/ask", "failed");
    for (auto [name, figures] : {std::pair{"libkwvc", &kwvcSyncFigures}, std::pair{"libcurl", &curlSyncFigures}})
        printf("  %-8s %8.1f %8.1f %8.1f %12.2f %8d\n", name, figures->percentile(0.5), figures->percentile(0.9),
               figures->percentile(0.99), figures->switchesPerAsk(), figures->failures);
    double syncRatio = kwvcSyncFigures.percentile(0.5) / curlSyncFigures.percentile(0.5);
    printf("ratio synchronous p50 libkwvc/libcurl: %.2f (goal <= 1.20) %s\n", syncRatio, verdict(syncRatio <= 1.20));
    for (size_t w = 0; w < kWindowCount; ++w) {
        AsyncFigures &kwvc = kwvcAsyncFigures[w], &curl = curlAsyncFigures[w];
        printf("asynchronous asks: %d x %d, %d in flight\n", kAsyncRounds, kWindows[w].asks, kWindows[w].window);
        printf("  %-8s %10s %12s %12s %12s %8s %12s\n", "", "asks/s", "median round", "cpu us/ask", "switches/ask",
               "failed", "connections");
        for (auto [name, figures] : {std::pair{"libkwvc", &kwvc}, std::pair{"libcurl", &curl}})
            printf("  %-8s %10.0f %12.0f %12.1f %12.2f %8d %12lu\n", name, figures->rate(), figures->medianRate(),
                   figures->cpuPerAsk(), figures->switchesPerAsk(), figures->failures, figures->connections);
        // Connections kept between rounds are not counted again: a window
        // needs at most its own size of them over all rounds.
        unsigned long needed = (unsigned long)kWindows[w].window;
        printf("  connections opened by libkwvc at %d in flight: %lu (goal <= %lu, the window) %s\n",
               kWindows[w].window, kwvc.connections, needed, verdict(kwvc.connections <= needed));
        // The median rounds decide: a round that met a busy moment of the machine does not.
        double median = kwvc.medianRate() / curl.medianRate();
        // One ask at a time measures latency more than throughput: its figure has no goal.
        if (kWindows[w].window == 1)
            printf("  ratio throughput libkwvc/libcurl at %d in flight: %.2f, median rounds %.2f (no goal)\n",
                   kWindows[w].window, kwvc.rate() / curl.rate(), median);
        else
            printf("  ratio throughput libkwvc/libcurl at %d in flight: %.2f, median rounds %.2f (goal >= 1.00) %s\n",
                   kWindows[w].window, kwvc.rate() / curl.rate(), median, verdict(median >= 1.00));
    }
    runDnsBench();
    return 0;
}
