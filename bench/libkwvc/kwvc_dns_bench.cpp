// Name resolution: 1,000 names resolved by the library's DNS client and by
// c-ares, one after the other, against the same local DNS responder on
// 127.0.0.1:53 inside a private network namespace. The responder runs in
// this process and answers every A query at once, so the figures measure
// the two clients. Goal: the library takes at most 1.2 times as long.
#include <algorithm>
#include <ares.h>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <event2/event.h>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "dns_client.h"
#include "libkwvc/PrivateNetwork.h"
#include "unix/resolv_conf.h"

using Clock = std::chrono::steady_clock;

namespace {

// kRounds timed rounds per client, of kNames names each; main compares the ratio of the medians
// with kGoal.
constexpr int kNames = 1000;
constexpr int kRounds = 7;
constexpr double kGoal = 1.0;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The round number keeps each round's names distinct, e.g. nameOf(2, 5) is "host-5.r2.bench.test",
// and the warm-up's round -1 gives ".r-1.".
std::string nameOf(int round, int i) { return "host-" + std::to_string(i) + ".r" + std::to_string(round) + ".bench.test"; }

// Answers every query with one A record (TTL 60) and the question as asked.
class Responder {
public:
    // Binding port 53 needs the private namespace main enters first; a failed bind ends the
    // process.
    Responder()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A 4 MiB receive buffer is requested, so a burst of queries can queue while the thread
        // replies.
        int size = 4 << 20;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        if (bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            perror("bind 127.0.0.1:53");
            exit(1);
        }
        // Started only after a successful bind, so serve always has a bound socket.
        m_thread = std::thread([this] { serve(); });
    }
    ~Responder()
    {
        // m_stop is set before shutdown, so the loop exits once recvfrom returns.
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }

private:
    void serve()
    {
        uint8_t buffer[512];
        while (!m_stop) {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            ssize_t got = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&peer), &length);
            // The 12-byte DNS header plus the shortest question (a root name byte and 4 bytes of
            // type and class) is the minimum; shorter reads and errors are ignored.
            if (got < 12 + 5)
                continue;
            size_t at = 12;
            // Walks the name's labels: each length byte is followed by that many bytes, up to a
            // zero byte.
            while (at < (size_t)got && buffer[at])
                at += buffer[at] + 1;
            // One byte for the terminating zero, four for type and class.
            size_t questionEnd = at + 5;
            if (questionEnd > (size_t)got)
                continue;
            uint8_t reply[512];
            // Copying the header and the question keeps the query ID and echoes the question.
            memcpy(reply, buffer, questionEnd);
            reply[2] = 0x81; // QR, RD
            reply[3] = 0x80; // RA, NOERROR
            reply[6] = 0;
            reply[7] = 1; // one answer
            // Zeroes the authority and additional counts; the question count stays as the query
            // had it.
            memset(reply + 8, 0, 4);
            const uint8_t answer[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 10, 0, 0, 1};
            memcpy(reply + questionEnd, answer, sizeof answer);
            // The reply goes back to the address the query came from.
            sendto(m_fd, reply, questionEnd + sizeof answer, 0, reinterpret_cast<sockaddr *>(&peer), length);
        }
    }
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Both clients keep at most this many queries in flight: the library's
// resolver does so itself (like evdns); c-ares is fed through the same window.
constexpr int kWindow = 64;

// Shared by both clients' callbacks and reset at the start of each run; it only ever changes on
// the main thread.
int resolved = 0;

void kwvcDone(const dns_answer *answer, void *)
{
    // Counts an answer only when it succeeded and carries at least one record.
    resolved += answer->result == 0 && answer->count > 0;
}

double runLibrary(int round)
{
    // Each round builds a fresh event base and client, so no state carries over between rounds.
    event_base *base = event_base_new();
    dns_client *client = dns_client_init(base);
    if (!client) {
        fprintf(stderr, "dns_client_init failed\n");
        exit(1);
    }
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back(nameOf(round, i));
    resolved = 0;
    auto start = Clock::now();
    // All names are queued before dns_client_wait, and the time is read after it returns.
    for (const std::string &name : names)
        dns_client_query_name(client, name.c_str(), kwvcDone, &resolved);
    dns_client_wait(client);
    double elapsed = millis(Clock::now() - start);
    dns_client_free(client);
    event_base_free(base);
    if (resolved != kNames)
        fprintf(stderr, "library: %d of %d resolved\n", resolved, kNames);
    return elapsed;
}

// next is the index of the next name to start; only aresStartNext advances it.
struct AresFeed {
    ares_channel channel;
    const std::vector<std::string> *names;
    size_t next = 0;
};

// Declared ahead because aresStartNext and aresDone call each other.
void aresDone(void *arg, int status, int, hostent *host);

void aresStartNext(AresFeed *feed)
{
    // Past the last name nothing starts, so the window drains as the final queries finish.
    if (feed->next < feed->names->size())
        ares_gethostbyname(feed->channel, (*feed->names)[feed->next++].c_str(), AF_INET, aresDone, feed);
}

void aresDone(void *arg, int status, int, hostent *host)
{
    resolved += status == ARES_SUCCESS && host && host->h_addr_list[0];
    // Each completion starts one more query, keeping kWindow in flight; ARES_EDESTRUCTION means
    // the channel is being torn down, so nothing starts then.
    if (status != ARES_EDESTRUCTION)
        aresStartNext(static_cast<AresFeed *>(arg));
}

double runAres(int round)
{
    ares_options options{};
    // NOSEARCH makes c-ares try each name as given, without search domains.
    options.flags = ARES_FLAG_NOSEARCH;
    options.lookups = const_cast<char *>("b"); // DNS only, like the library: no hosts file
    ares_channel channel;
    if (ares_init_options(&channel, &options, ARES_OPT_FLAGS | ARES_OPT_LOOKUPS) != ARES_SUCCESS ||
        ares_set_servers_csv(channel, "127.0.0.1") != ARES_SUCCESS) {
        fprintf(stderr, "c-ares setup failed\n");
        exit(1);
    }
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back(nameOf(round, i) + "-c");
    resolved = 0;
    AresFeed feed{channel, &names};
    auto start = Clock::now();
    for (int i = 0; i < kWindow; ++i)
        aresStartNext(&feed);
    while (true) {
        ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
        // The mask says which of the returned sockets c-ares wants read or written.
        int mask = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
        std::vector<pollfd> fds;
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
            short events = (ARES_GETSOCK_READABLE(mask, i) ? POLLIN : 0) | (ARES_GETSOCK_WRITABLE(mask, i) ? POLLOUT : 0);
            if (events)
                fds.push_back({sockets[i], events, 0});
        }
        // When c-ares wants no socket, no query is outstanding and the round is over.
        if (fds.empty())
            break;
        timeval wait{}, *limit = ares_timeout(channel, nullptr, &wait);
        // With no pending timeout, poll waits with no limit (-1).
        int timeout = limit ? (int)(limit->tv_sec * 1000 + limit->tv_usec / 1000) : -1;
        poll(fds.data(), fds.size(), timeout);
        // POLLERR counts as readable, so c-ares reads the socket and sees the error itself.
        for (const pollfd &fd : fds)
            ares_process_fd(channel, fd.revents & (POLLIN | POLLERR) ? fd.fd : ARES_SOCKET_BAD,
                            fd.revents & POLLOUT ? fd.fd : ARES_SOCKET_BAD);
        // If poll returned with nothing ready, the wait ran out and c-ares handles its time-outs.
        if (fds.size() && !std::any_of(fds.begin(), fds.end(), [](const pollfd &f) { return f.revents; }))
            ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD); // time-outs
    }
    double elapsed = millis(Clock::now() - start);
    ares_destroy(channel);
    if (resolved != kNames)
        fprintf(stderr, "c-ares: %d of %d resolved\n", resolved, kNames);
    return elapsed;
}

// Takes a copy, so the caller's order is kept; with 7 rounds, index 3 is the middle value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    std::string why;
    if (!kwvctest::enterPrivateNetwork(&why)) {
        fprintf(stderr, "needs a private network namespace for port 53: %s\n", why.c_str());
        return 2;
    }
    // A temporary resolv.conf that sends the library to the local responder; 21 is the length of
    // the written line.
    char conf[] = "/tmp/kwvc-dns-bench-XXXXXX";
    int fd = mkstemp(conf);
    if (fd < 0 || write(fd, "nameserver 127.0.0.1\n", 21) != 21)
        return 1;
    close(fd);
    // Set before the first runLibrary, so every library client reads this file.
    resolv_conf_set_path(conf);
    ares_library_init(ARES_LIB_INIT_ALL);
    Responder responder;

    // Warm-up times are discarded.
    runLibrary(-1); // warm up both
    runAres(-1);
    std::vector<double> library, ares;
    // The two clients alternate within each round, so both see the same moments of the machine.
    for (int round = 0; round < kRounds; ++round) {
        library.push_back(runLibrary(round));
        ares.push_back(runAres(round));
    }
    double ours = median(library), theirs = median(ares);
    double ratio = ours / theirs;
    printf("DNS: %d names, median of %d rounds: libkwvc %.1f ms, c-ares %s %.1f ms, ratio %.2f (goal <= %.1f) %s\n",
           kNames, kRounds, ours, ares_version(nullptr), theirs, ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    ares_library_cleanup();
    unlink(conf);
    return 0;
}
