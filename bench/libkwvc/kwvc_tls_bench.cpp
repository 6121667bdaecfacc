// TLS asks of libkwvc against in-process libcurl, in one run, on the same
// local TLS server (OpenSSL, a thread per connection, started in a child
// process before any library thread). Every reply closes its connection, so
// each ask opens a new TLS connection that resumes the session of an earlier
// one: the figure is the cost of a resumed handshake plus one exchange.
// Certificates are made for the run (a CA and a server certificate for
// 127.0.0.1). Prints the time of 1,000 asks per round, the resumed share and
// the ratio.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <atomic>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/TestCertificates.h"

using Clock = std::chrono::steady_clock;

namespace {

// kAsks is both the count per timed round and the divisor for the per-ask and resumed figures: a
// median of 800 ms over 1,000 asks prints 800.0 us/ask.
constexpr int kAsks = 1000;
constexpr int kRounds = 5;
constexpr const char *kService = "svc/lookup";
// The body is exactly 30 bytes, matching Content-Length, and "Connection: close" plus the server's
// shutdown after one reply is what makes every ask open a new connection.
constexpr const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                "Content-Length: 30\r\n\r\n{\"verdict\":\"clean\",\"ttl\":3600}";

// ---- the server ------------------------------------------------------------------

// Shared with the server process: connections served and those resumed.
struct ServerCounts {
    // Only connections whose request head arrived whole are counted here and in resumed.
    std::atomic<long> connections;
    std::atomic<long> resumed;
};
// Points into the MAP_SHARED mapping made in main before fork, so increments in the server child
// are seen by the parent.
ServerCounts *counts;

// Runs on its own detached thread per connection. It reads only up to the blank line ending the
// request head, counts the connection, sends the fixed reply, then shuts the TLS session down and
// closes the socket.
void serveOne(SSL_CTX *context, int fd)
{
    SSL *ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string head;
        char buffer[4096];
        // A read of zero or an error ends the loop, and such a connection is neither counted nor
        // answered.
        while (head.find("\r\n\r\n") == std::string::npos) {
            int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0)
                break;
            head.append(buffer, (size_t)got);
        }
        if (head.find("\r\n\r\n") != std::string::npos) {
            counts->connections++;
            // SSL_session_reused is true when the handshake resumed a cached session instead of
            // making a full one; this is the resumed share printed at the end.
            counts->resumed += SSL_session_reused(ssl) ? 1 : 0;
            SSL_write(ssl, kReply, (int)sizeof kReply - 1);
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(fd);
}

// Runs in the forked child and never returns; the parent ends it with SIGKILL.
[[noreturn]] void runServer(int listener, const std::string &cert, const std::string &key)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(context, cert.c_str());
    SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM);
    // One context, and so one server session cache, is shared by every connection thread, which is
    // what lets a later connection resume an earlier one's session.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_SERVER);
    // Ignoring SIGPIPE makes a write to a client that has already gone return an error instead of
    // ending the server process.
    signal(SIGPIPE, SIG_IGN);
    while (true) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::thread(serveOne, context, fd).detach();
    }
}

int listenLocal(int *port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 512) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    *port = ntohs(address.sin_port);
    return fd;
}

// ---- the two clients -------------------------------------------------------------------

struct Round {
    double ms = 0;
    int failures = 0;
};

// One request struct is reused for every ask. Each response is freed inside the timed loop, so
// freeing counts toward the figure.
Round kwvcRound(user_context_t *handle, int count)
{
    Round round;
    kwvapora_request_t request{};
    request.name = kService;
    request.timeout_ms = 5000;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        kwvapora_response_t *response = nullptr;
        if (kwvapora_ask(handle, &request, &response) != 0)
            ++round.failures;
        kwvapora_free_response(response);
    }
    round.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return round;
}

// Returning the full size tells libcurl every byte was taken; returning less would fail the
// transfer.
size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

// The same easy handle serves every transfer, so its TLS session cache carries from one connection
// to the next.
Round curlRound(CURL *easy, int count)
{
    Round round;
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (curl_easy_perform(easy) != CURLE_OK)
            ++round.failures;
    }
    round.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return round;
}

// Takes a copy so sorting leaves the caller's order alone; with five rounds it returns index 2,
// the middle value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    kwvctest::TestPki pki;
    void *shared = mmap(nullptr, sizeof(ServerCounts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return 1;
    counts = new (shared) ServerCounts{};
    int port = 0;
    int listener = listenLocal(&port);
    if (listener < 0) {
        fprintf(stderr, "no listening socket\n");
        return 1;
    }
    // The child inherits the listening socket and becomes the server; the parent closes its copy
    // because it only connects.
    pid_t server = fork();
    if (server == 0)
        runServer(listener, pki.certFile("server"), pki.keyFile("server"));
    close(listener);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::string address = "127.0.0.1:" + std::to_string(port);
    std::string url = "https://" + address + "/" + kService;
    user_context_t *handle = nullptr;
    // The calls are chained with ||, so the first failure skips the rest, and the server is killed
    // before returning.
    if (kwvapora_init(&handle) != 0 || kwvapora_set_option(handle, KWVAPORA_OPT_SSL_CAFILE, pki.caFile().c_str()) != 0 ||
        kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_SSL, 1) != 0 ||
        kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, address.c_str()) != 0) {
        fprintf(stderr, "libkwvc did not start\n");
        kill(server, SIGKILL);
        return 1;
    }
    // libcurl as a host would use it for the same job: one easy handle, its
    // session cache on (the default), a new connection for every transfer.
    CURL *easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_CAINFO, pki.caFile().c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    // FORBID_REUSE closes the connection after each transfer, matching libkwvc's one connection
    // per ask.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);

    // Untimed warm-up of 50 asks each. Their resumed counts are excluded because before is read
    // inside the loop.
    kwvcRound(handle, 50);
    curlRound(easy, 50);
    std::vector<double> kwvcMs, curlMs;
    int kwvcFailures = 0, curlFailures = 0;
    long kwvcResumed = 0, curlResumed = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The counter is read before, between and after the two rounds, which run one after the
        // other, so each difference belongs to one client: 5050, 6049, 7048 gives 999 and 999.
        long before = counts->resumed;
        Round ours = kwvcRound(handle, kAsks);
        long middle = counts->resumed;
        Round theirs = curlRound(easy, kAsks);
        kwvcResumed += middle - before;
        curlResumed += counts->resumed - middle;
        kwvcMs.push_back(ours.ms);
        curlMs.push_back(theirs.ms);
        kwvcFailures += ours.failures;
        curlFailures += theirs.failures;
    }
    curl_easy_cleanup(easy);
    kwvapora_uninit(handle);
    curl_global_cleanup();
    // waitpid reaps the killed child so it does not linger as a zombie.
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);

    printf("TLS asks: %d rounds of %d, a new connection per ask resuming the session, loopback\n", kRounds, kAsks);
    printf("  %-8s %14s %12s %10s %8s\n", "", "median ms", "us/ask", "resumed %", "failed");
    printf("  %-8s %14.1f %12.1f %10.1f %8d\n", "libkwvc", median(kwvcMs), median(kwvcMs) * 1000 / kAsks,
           100.0 * kwvcResumed / (kRounds * kAsks), kwvcFailures);
    printf("  %-8s %14.1f %12.1f %10.1f %8d\n", "libcurl", median(curlMs), median(curlMs) * 1000 / kAsks,
           100.0 * curlResumed / (kRounds * kAsks), curlFailures);
    // The goal is only printed. The exit status below depends only on failed asks.
    printf("ratio TLS asks libkwvc/libcurl: %.2f (goal <= 1.20)\n", median(kwvcMs) / median(curlMs));
    return kwvcFailures || curlFailures ? 1 : 0;
}
