// The RPC client as a process of its own: started by RpcProcessTest with the
// client ends of the two channels, it opens a handle, points it at the local
// cloud, asks once, closes the handle and exits 0 when every step went as
// expected. Frames: [u32 client][u32 size][message], as RpcHarness writes them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "libkwvc/RpcHarness.h"

using kwvctest::RpcBuilder;
using kwvctest::RpcMessage;

namespace {

int requestFd = -1, callbackFd = -1;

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

bool writeFrame(const std::vector<uint8_t> &message)
{
    uint32_t head[2] = {1, (uint32_t)message.size()};
    return write(requestFd, head, sizeof head) == (ssize_t)sizeof head &&
           write(requestFd, message.data(), message.size()) == (ssize_t)message.size();
}

bool readFrame(int fd, RpcMessage &out)
{
    uint32_t head[2];
    if (!readAll(fd, head, sizeof head))
        return false;
    out.client = head[0];
    out.bytes.resize(head[1]);
    return readAll(fd, out.bytes.data(), head[1]);
}

// Sends a request, takes its acknowledgement and returns its reply.
bool call(const std::vector<uint8_t> &message, RpcMessage &reply)
{
    RpcMessage ack;
    if (!writeFrame(message) || !readFrame(requestFd, ack) || ack.bytes != std::vector<uint8_t>(16, 0))
        return false;
    uint32_t id;
    memcpy(&id, message.data(), 4);
    while (readFrame(callbackFd, reply))
        if (reply.msgId() == id)
            return true;
    return false;
}

int fail(const char *step)
{
    fprintf(stderr, "rpc client: %s failed\n", step);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return fail("arguments");
    requestFd = atoi(argv[1]);
    callbackFd = atoi(argv[2]);
    std::string cloud = argv[3];
    RpcMessage reply;
    if (!call(RpcBuilder(1, 2).finish(), reply) || reply.flags() || reply.length() != 8)
        return fail("init");
    uint64_t handle = reply.u64At(16);
    if (!call(RpcBuilder(2, 4).u64(handle).u32(KWVAPORA_OPT_LOCAL_CLOUD).string(cloud).finish(), reply) ||
        reply.flags())
        return fail("local cloud");
    if (!call(RpcBuilder(3, 7).u64(handle).u32(0).string("svc/child").u32(5000).u32(0).u64(9).u64(10).finish(),
              reply) ||
        reply.flags() || reply.u32At(16) != 0)
        return fail("ask");
    if (!call(RpcBuilder(4, 3).u64(handle).finish(), reply) || reply.flags() || reply.length() != 0)
        return fail("uninit");
    return 0;
}
