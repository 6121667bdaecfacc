// Upload throughput: one 1 GiB file sent by the library and by libcurl to the
// same in-process sink on 127.0.0.1, in one run. Prints both body transfer
// rates and the ratio library / curl (goal: at least 0.9).
//   build/<dir>/bench/libkwvc/kwvc_upload_bench [size in MiB]
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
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
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~Sink()
    {
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            std::thread([this, fd] { serve(fd); }).detach();
        }
    }
    void serve(int fd)
    {
        std::vector<char> buffer(1 << 20);
        std::string pending;
        for (;;) {
            size_t end;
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
            const char *at = strcasestr(head.c_str(), "\r\nContent-Length:");
            if (at)
                length = strtoull(at + 17, nullptr, 10);
            unsigned long long left = length - std::min<unsigned long long>(length, pending.size());
            pending.erase(0, std::min<unsigned long long>(length, pending.size()));
            while (left) {
                ssize_t got = read(fd, buffer.data(), std::min<unsigned long long>(buffer.size(), left));
                if (got <= 0) {
                    close(fd);
                    return;
                }
                left -= (unsigned long long)got;
            }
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

Clock::time_point bodyStart, bodyEnd;

int onEvent(const kwvapora_upload_event_t *event, void *)
{
    if (event->phase == 1)
        bodyStart = Clock::now();
    if (event->phase == 3)
        bodyEnd = Clock::now();
    return 0;
}

double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

size_t readFile(char *buffer, size_t size, size_t count, void *file)
{
    return fread(buffer, size, count, static_cast<FILE *>(file));
}

size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

} // namespace

int main(int argc, char **argv)
{
    uint64_t mebibytes = argc > 1 ? strtoull(argv[1], nullptr, 10) : 1024;
    uint64_t size = mebibytes << 20;
    char path[] = "/tmp/kwvc-upload-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0) {
        perror("bench file");
        return 1;
    }
    close(fd);
    Sink sink;
    std::string address = "127.0.0.1:" + std::to_string(sink.port());

    user_context_t *handle = nullptr;
    kwvapora_init(&handle);
    kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, address.c_str());
    kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 1);
    kwvapora_set_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, 120);
    kwvapora_file_upload_t record{"bench", path, nullptr, nullptr};
    auto started = Clock::now();
    int rc = upload_file_run(handle, &record, onEvent, nullptr);
    double libraryTotal = seconds(Clock::now() - started);
    double libraryBody = seconds(bodyEnd - bodyStart);
    kwvapora_uninit(handle);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL *curl = curl_easy_init();
    FILE *file = fopen(path, "rb");
    std::string url = "http://" + address + "/up";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)size);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    struct curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    started = Clock::now();
    CURLcode curlResult = curl_easy_perform(curl);
    double curlBody = seconds(Clock::now() - started);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    fclose(file);
    unlink(path);

    double mib = (double)mebibytes;
    printf("upload of %llu MiB to 127.0.0.1\n", (unsigned long long)mebibytes);
    printf("  libkwvc: result %d, body %.3f s (%.0f MiB/s), whole upload with digest %.3f s\n", rc, libraryBody,
           mib / libraryBody, libraryTotal);
    printf("  libcurl: result %d, body %.3f s (%.0f MiB/s)\n", (int)curlResult, curlBody, mib / curlBody);
    printf("  throughput ratio libkwvc / libcurl: %.2f (goal >= 0.90)\n", curlBody / libraryBody);
    return rc == 0 && curlResult == CURLE_OK ? 0 : 1;
}
