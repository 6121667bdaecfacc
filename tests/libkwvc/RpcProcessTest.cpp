// The RPC client in a process of its own (fork and exec of kwvc_rpc_client):
// the transport's channels are socket pairs whose client ends the child inherits.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/CloudServer.h"

using kwvctest::CloudServer;

namespace {

// Holds the server's end of one pair and the buffer that receive fills; the message pointer handed
// out stays valid only until the next receive.
struct Channel {
    int serverEnd;
    std::vector<uint8_t> buffer;
};

bool readAll(int fd, void *out, size_t length)
{
    auto *at = static_cast<uint8_t *>(out);
    while (length) {
        ssize_t got = read(fd, at, length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        length -= (size_t)got;
    }
    return true;
}

// Returns -1 at end of stream, which ends the server's receive loops once the child has exited and
// its ends are closed.
int receive(void *context, void **client, void **message, uint32_t *size)
{
    auto *channel = static_cast<Channel *>(context);
    uint32_t head[2];
    if (!readAll(channel->serverEnd, head, sizeof head))
        return -1;
    channel->buffer.resize(head[1]);
    if (!readAll(channel->serverEnd, channel->buffer.data(), head[1]))
        return -1;
    *client = reinterpret_cast<void *>((uintptr_t)head[0]);
    *message = channel->buffer.data();
    *size = head[1];
    return 0;
}

// A single lock for both channels keeps each frame's header and body together; if the header goes
// out short, the body is not sent.
pthread_mutex_t sendMutex = PTHREAD_MUTEX_INITIALIZER;

void sendFrame(void *context, void *client, const void *message, uint32_t size)
{
    auto *channel = static_cast<Channel *>(context);
    uint32_t head[2] = {(uint32_t)(uintptr_t)client, size};
    pthread_mutex_lock(&sendMutex);
    if (send(channel->serverEnd, head, sizeof head, MSG_NOSIGNAL) == (ssize_t)sizeof head)
        send(channel->serverEnd, message, size, MSG_NOSIGNAL);
    pthread_mutex_unlock(&sendMutex);
}

TEST(RpcProcess, aClientInAnotherProcessAsksThroughTheServer)
{
    CloudServer cloud;
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"from the child"}]})");
    int request[2], callback[2];
    // SOCK_CLOEXEC makes every end vanish at exec unless it is explicitly cleared in the child.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, request), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, callback), 0);
    Channel requestChannel{request[0], {}}, callbackChannel{callback[0], {}};
    rpc_transport transport{};
    transport.request_context = &requestChannel;
    transport.callback_context = &callbackChannel;
    transport.receive = receive;
    transport.send = sendFrame;
    // The server is running before the fork, so the child's first request is read at once.
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_RPC_INIT, &transport), 0);

    std::string client = std::string(getenv("TEST_BINARY_DIR") ? getenv("TEST_BINARY_DIR") : ".") +
                         "/tests/libkwvc/kwvc_rpc_client";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only the client ends cross the exec.
        fcntl(request[1], F_SETFD, 0);
        fcntl(callback[1], F_SETFD, 0);
        std::string requestFd = std::to_string(request[1]), callbackFd = std::to_string(callback[1]);
        execl(client.c_str(), client.c_str(), requestFd.c_str(), callbackFd.c_str(), cloud.address().c_str(),
              (char *)nullptr);
        // Reached only if exec fails; _exit skips the parent's atexit handlers, and the nonzero
        // status fails the check below.
        _exit(127);
    }
    // The parent's copies of the client ends must close, or the server's receives would never see
    // end of stream after the child exits.
    close(request[1]);
    close(callback[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child's single ask is the only request the cloud should have seen.
    EXPECT_EQ(cloud.recorded().size(), 1u);
    // The child has gone: both receives see the end of their streams.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_RPC_UNINIT), 0);
    close(request[0]);
    close(callback[0]);
}

} // namespace
