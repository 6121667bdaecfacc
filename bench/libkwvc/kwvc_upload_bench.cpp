// Upload end to end: one 1 GiB file uploaded by the library (digest, the
// "add" call, the body, the reply) and, in the same run, POSTed by libcurl
// plus one MD5 pass over it (the least the protocol's digest needs), to the
// same in-process sink on 127.0.0.1. The file is written with data (not a
// hole) and read once before any round, so that no contender pays for
// filling the page cache. Rounds alternate; the medians decide.
// Goal: the library's whole upload takes at most 1.1 x libcurl's POST + MD5.
//   build/<dir>/bench/libkwvc/kwvc_upload_bench [size in MiB] [rounds]
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <algorithm>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kwvapora.h"
#include "upload/upload.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers the "add" call with a location on itself and swallows bodies.
class Sink {
public:
    // Binds a free loopback port, records it and starts the accept thread. Construction is the
    // only setup the sink needs.
    Sink()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        listen(m_listener, 16);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread starts after m_port is set because serve builds its replies from it.
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~Sink()
    {
        // shutdown on the listener makes the blocked accept4 return an error, so acceptLoop
        // returns and join can finish.
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    // Each accepted connection gets its own detached thread; the loop ends at the first accept
    // failure.
    void acceptLoop()
    {
        while (!m_stop) {
            int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            std::thread([this, fd] { serve(fd); }).detach();
        }
    }
    // Serves any number of requests on one connection. For each one it splits off the head, skips
    // Content-Length bytes of body without keeping them, and writes a reply.
    void serve(int fd)
    {
        std::vector<char> buffer(1 << 20);
        std::string pending;
        for (;;) {
            size_t end;
            // pending may already hold the next head from an earlier read, so it is searched
            // before any new read.
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                ssize_t got = read(fd, buffer.data(), buffer.size());
                if (got <= 0) {
                    close(fd);
                    return;
                }
                pending.append(buffer.data(), (size_t)got);
            }
            std::string head = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            unsigned long long length = 0;
            // 17 is the length of "\r\nContent-Length:" and strtoull skips the spaces after it. A
            // head without the header gives length 0, meaning no body.
            const char *at = strcasestr(head.c_str(), "\r\nContent-Length:");
            if (at)
                length = strtoull(at + 17, nullptr, 10);
            // Body bytes already buffered are taken first: length 1,000,000 with 300,000 in
            // pending leaves 700,000 to read. Bytes beyond the body stay in pending as the start
            // of the next request.
            unsigned long long left = length - std::min<unsigned long long>(length, pending.size());
            pending.erase(0, std::min<unsigned long long>(length, pending.size()));
            while (left) {
                // Each read is capped at the remaining body size so that no bytes of a following
                // request are read and dropped.
                ssize_t got = read(fd, buffer.data(), std::min<unsigned long long>(buffer.size(), left));
                if (got <= 0) {
                    close(fd);
                    return;
                }
                left -= (unsigned long long)got;
            }
            // rfind at position 0 is a prefix test. A POST to the manager path is answered with a
            // proxy URL on this sink's /up, and every other request gets a plain status.
            std::string body = head.rfind("POST /quorvane/manager", 0) == 0
                                   ? "{\"result\":{\"proxy\":\"http://127.0.0.1:" + std::to_string(m_port) + "/up\"}}"
                                   : "{\"status\":\"ok\"}";
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
            if (write(fd, reply.data(), reply.size()) != (ssize_t)reply.size()) {
                close(fd);
                return;
            }
        }
    }
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Written by onEvent during upload_file_run and read in main after it returns.
Clock::time_point bodyStart, bodyEnd;

// Records the clock at phase 1 as the body's start and at phase 3 as its end; other phases are
// ignored.
int onEvent(const kwvapora_upload_event_t *event, void *)
{
    if (event->phase == 1)
        bodyStart = Clock::now();
    if (event->phase == 3)
        bodyEnd = Clock::now();
    return 0;
}

double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// libcurl's read callback. fread returns 0 at end of file, which ends the POST body.
size_t readFile(char *buffer, size_t size, size_t count, void *file)
{
    return fread(buffer, size, count, static_cast<FILE *>(file));
}

size_t discard(char *, size_t size, size_t count, void *) { return size * count; }


// The data of the file: not zeros, which a sparse file would give for free.
bool writeFile(int fd, uint64_t size)
{
    std::vector<char> block(1 << 20);
    // Each byte comes from its index, so the block is not zeros and the file cannot be left
    // sparse.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (char)(i * 2654435761u >> 13);
    for (uint64_t done = 0; done < size;) {
        size_t want = (size_t)std::min<uint64_t>(block.size(), size - done);
        // The shift by 20 turns bytes done into a MiB index: the block written at 3 MiB starts
        // with byte 3.
        block[0] = (char)(done >> 20); // every MiB differs
        ssize_t wrote = write(fd, block.data(), want);
        if (wrote <= 0)
            return false;
        done += (uint64_t)wrote;
    }
    return true;
}

// One MD5 pass over the file with 1 MiB reads; seconds, or a negative on error.
double md5Pass(const char *path)
{
    auto started = Clock::now();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::vector<char> buffer(1 << 20);
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0)
        EVP_DigestUpdate(ctx, buffer.data(), (size_t)got);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    close(fd);
    // got holds the last read's result: 0 at end of file, negative if a read failed part way.
    return got < 0 ? -1 : seconds(Clock::now() - started);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // With no arguments the run uses 1024 MiB and 3 rounds; 1024 << 20 is 1,073,741,824 bytes.
    uint64_t mebibytes = argc > 1 ? strtoull(argv[1], nullptr, 10) : 1024;
    int rounds = argc > 2 ? atoi(argv[2]) : 3;
    uint64_t size = mebibytes << 20;
    // mkstemp rewrites the XXXXXX in place, so the template must be a writable array.
    char path[] = "/tmp/kwvc-upload-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || !writeFile(fd, size)) {
        perror("bench file");
        unlink(path);
        return 1;
    }
    close(fd);
    md5Pass(path); // into the page cache before any round
    Sink sink;
    std::string address = "127.0.0.1:" + std::to_string(sink.port());
    std::string url = "http://" + address + "/up";
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::vector<double> libraryTotals, libraryBodies, curlPosts, md5Passes;
    int rc = 0;
    CURLcode curlResult = CURLE_OK;
    // The loop stops after the first failure of either contender. Medians then cover only the
    // rounds run, and the printed round count comes from libraryTotals.size().
    for (int round = 0; round < rounds && rc == 0 && curlResult == CURLE_OK; ++round) {
        // A fresh library handle per round, so nothing from one upload carries into the next.
        user_context_t *handle = nullptr;
        kwvapora_init(&handle);
        kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, address.c_str());
        // The sink speaks plain HTTP, so plain-text upload has to be allowed.
        kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 1);
        kwvapora_set_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, 120);
        kwvapora_file_upload_t record{"bench", path, nullptr, nullptr};
        auto started = Clock::now();
        rc = upload_file_run(handle, &record, onEvent, nullptr);
        libraryTotals.push_back(seconds(Clock::now() - started));
        libraryBodies.push_back(seconds(bodyEnd - bodyStart));
        kwvapora_uninit(handle);

        CURL *curl = curl_easy_init();
        FILE *file = fopen(path, "rb");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
        // Giving the size up front makes libcurl send a Content-Length header instead of chunked
        // encoding, which the sink could not parse.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)size);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        struct curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
        // An empty "Expect:" removes the Expect: 100-continue header that libcurl adds for large
        // POST bodies. The sink never answers 100 Continue, so libcurl would otherwise pause
        // before sending the body.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        started = Clock::now();
        curlResult = curl_easy_perform(curl);
        curlPosts.push_back(seconds(Clock::now() - started));
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        fclose(file);
        // The MD5 pass is timed on its own each round and added to the POST's median at the end.
        md5Passes.push_back(md5Pass(path));
    }
    curl_global_cleanup();
    unlink(path);

    double mib = (double)mebibytes;
    double library = median(libraryTotals), body = median(libraryBodies);
    double post = median(curlPosts), md5 = median(md5Passes);
    printf("upload of %llu MiB to 127.0.0.1, %zu rounds, medians\n", (unsigned long long)mebibytes,
           libraryTotals.size());
    printf("  libkwvc: result %d, end to end %.3f s (%.0f MiB/s); body alone %.3f s (%.0f MiB/s)\n", rc, library,
           mib / library, body, mib / body);
    printf("  libcurl: result %d, POST %.3f s (%.0f MiB/s); one MD5 pass %.3f s; together %.3f s\n",
           (int)curlResult, post, mib / post, md5, post + md5);
    // For example, 2.2 s against 1.5 s POST plus 0.5 s MD5 gives 1.10, which is met.
    double ratio = library / (post + md5);
    printf("  ratio end to end libkwvc / (libcurl POST + MD5): %.2f (goal <= 1.10) %s\n", ratio,
           ratio <= 1.10 ? "met" : "missed");
    // The exit status reflects only whether both uploads succeeded, not the goal.
    return rc == 0 && curlResult == CURLE_OK ? 0 : 1;
}
