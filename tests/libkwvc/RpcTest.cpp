// The RPC server over socket pairs, with the client in a thread of this
// process: every api id, malformed messages, forged handles, the forwarded
// callbacks and their answers, stop and join.
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/LocalServer.h"
#include "libkwvc/RpcHarness.h"
#include "rpc/rpc_server.h"
#include "support/LoadAdjustedStopwatch.h"
#include "support/Patience.h"

using kwvctest::CloudServer;
using kwvctest::RpcBuilder;
using kwvctest::RpcHarness;
using kwvctest::RpcMessage;

namespace {

// An error reply has the error flag set, exactly 4 payload bytes, and the code at offset 16.
bool isError(const RpcMessage &reply, uint32_t code)
{
    return (reply.flags() & RPC_F_ERROR) && reply.length() == 4 && reply.u32At(16) == code;
}

// Nothing with this id shows up on the callback channel for a while.
bool noReply(RpcHarness &rpc, uint32_t id) { return !rpc.replyWithin(id, std::chrono::milliseconds(300)); }

// Each test gets a fresh server; SetUp fails the test if it did not start, and TearDown expects
// stop to return 0.
class Rpc : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rpc.startResult(), 0); }
    void TearDown() override { EXPECT_EQ(rpc.stop(), 0); }
    RpcMessage request(const RpcBuilder &builder, uint32_t client = 1)
    {
        uint32_t id = rpc.send(builder.finish(), client);
        RpcMessage reply;
        // On a timeout the failure is recorded and an empty message is returned, whose accessors
        // all read 0.
        EXPECT_TRUE(rpc.waitReply(id, &reply)) << "no reply to " << id;
        return reply;
    }
    RpcHarness rpc;
};

TEST_F(Rpc, aHandleIsOpenedAndClosed)
{
    uint64_t handle = rpc.init();
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(rpc.uninit(handle));
    // Closed: the number means nothing any more.
    RpcMessage reply = request(RpcBuilder(rpc.nextId(), 3).u64(handle));
    // The same number is refused once it has been closed.
    EXPECT_TRUE(isError(reply, 22));
}

TEST_F(Rpc, malformedSizesAreOnlyAcknowledgedOrRefusedWith22)
{
    // Acknowledgements are counted from the current total, since earlier traffic may already have
    // added some.
    size_t acks = rpc.acknowledgements();
    // Shorter than a header: logged and acknowledged.
    rpc.send(std::vector<uint8_t>(12, 0));
    // Init must be exactly 16 bytes: no reply at all.
    uint32_t longInit = rpc.send(RpcBuilder(rpc.nextId(), 2).u32(0).finish());
    // Set and get option below 28 bytes: acknowledgement only.
    uint32_t shortSet = rpc.send(RpcBuilder(rpc.nextId(), 4).u64(0).finish());
    // All three acknowledgements arrive before the 300 ms looks, so those looks begin only after
    // the server has taken every malformed message.
    EXPECT_TRUE(rpc.waitAcknowledgements(acks + 3));
    EXPECT_TRUE(noReply(rpc, longInit));
    EXPECT_TRUE(noReply(rpc, shortSet));

    struct Case {
        const char *what;
        std::vector<uint8_t> message;
        bool flagged;
    } cases[] = {
        {"uninit of 20 bytes", RpcBuilder(rpc.nextId(), 3).u32(1).finish(), true},
        {"a length that lies", RpcBuilder(rpc.nextId(), 4).u64(0).u32(16).u32(1).finish(100), true},
        {"dup option of 32 bytes", RpcBuilder(rpc.nextId(), 6).u64(0).u32(2).u32(0).finish(), true},
        {"ask whose name has no NUL",
         RpcBuilder(rpc.nextId(), 7).u64(0).u32(0).u32(4).raw("abcd", 4).u32(100).u32(0).u64(0).u64(0).finish(), true},
        {"ask with more parts than bytes",
         RpcBuilder(rpc.nextId(), 7).u64(0).u32(0).string("svc/a").u32(100).u32(0x40000000).u64(0).u64(0).finish(),
         true},
        {"ask with a part longer than the message",
         RpcBuilder(rpc.nextId(), 7).u64(0).u32(0).string("svc/a").u32(100).u32(1).u32(5000).u64(0).u64(0).finish(),
         true},
        {"file upload whose service string overruns",
         RpcBuilder(rpc.nextId(), 9).u64(0).u32(400).raw("svc", 4).string("/p").string("").string("").u64(0).u64(0).finish(),
         false},
        {"mem upload whose data size overruns",
         RpcBuilder(rpc.nextId(), 12).u64(0).string("svc").string("").string("").u64(7).u32(1000).raw("ab", 2).u64(0).u64(0).finish(),
         false},
        {"register with six strings",
         RpcBuilder(rpc.nextId(), 15).u64(0).string("t").string("a").string("d").string("a").string("d").string("topic").u64(0).u64(0).u64(0).finish(),
         false},
    };
    // Every case gets a reply whose code at offset 16 is 22; only the flag differs.
    for (const Case &c : cases) {
        uint32_t id = rpc.send(c.message);
        RpcMessage reply;
        ASSERT_TRUE(rpc.waitReply(id, &reply)) << c.what;
        EXPECT_EQ(reply.u32At(16), 22u) << c.what;
        EXPECT_EQ((reply.flags() & RPC_F_ERROR) != 0, c.flagged) << c.what;
    }
}

TEST_F(Rpc, handlesTheServerDidNotGiveThisClientAreRefused)
{
    uint64_t mine = rpc.init(1);
    uint64_t theirs = rpc.init(2);
    ASSERT_NE(mine, 0u);
    ASSERT_NE(theirs, 0u);
    // Forged means another client's handle, an arbitrary number, a number near one of mine, and an
    // address inside this process; every api refuses each with 22.
    for (uint64_t forged : {theirs, (uint64_t)0xDEADBEEFull, mine + 1000, (uint64_t)(uintptr_t)&mine}) {
        EXPECT_TRUE(isError(request(RpcBuilder(rpc.nextId(), 4).u64(forged).u32(16).u32(5)), 22));
        EXPECT_TRUE(isError(request(RpcBuilder(rpc.nextId(), 5).u64(forged).u32(16)), 22));
        EXPECT_TRUE(isError(request(RpcBuilder(rpc.nextId(), 6).u64(forged).u32(28)), 22));
        EXPECT_TRUE(isError(
            request(RpcBuilder(rpc.nextId(), 7).u64(forged).u32(0).string("svc/a").u32(100).u32(0).u64(0).u64(0)), 22));
        RpcMessage upload = request(RpcBuilder(rpc.nextId(), 12)
                                        .u64(forged).string("svc").string("").string("").u64(1).bytes("data").u64(0).u64(0));
        EXPECT_EQ(upload.u32At(16), 22u);
        // Uploads report 22 in the payload and leave the flags clear.
        EXPECT_EQ(upload.flags(), 0u);
        RpcMessage push = request(RpcBuilder(rpc.nextId(), 15)
                                      .u64(forged).string("t").string("a").string("d").string("a").string("d")
                                      .string("topic").string("linux").u64(0).u64(1).u64(2));
        EXPECT_EQ(push.u32At(16), 22u);
        EXPECT_TRUE(isError(request(RpcBuilder(rpc.nextId(), 3).u64(forged)), 22));
    }
    // Each handle is closed by the client that opened it.
    EXPECT_TRUE(rpc.uninit(theirs, 2));
    EXPECT_TRUE(rpc.uninit(mine, 1));
}

// Handles are bounded per client and in all: an init past either bound is
// refused with EHANDLES (no handle made), and a closed handle makes room.
TEST_F(Rpc, handlesAreBoundedPerClientAndInAll)
{
    std::vector<std::pair<uint64_t, uint32_t>> opened;
    auto initFails = [&](uint32_t client) {
        RpcMessage reply = request(RpcBuilder(rpc.nextId(), RPC_API_INIT), client);
        return isError(reply, KWVAPORA_EHANDLES);
    };
    // Client 1 takes its full per-client quota first, so its next init must fail.
    for (size_t i = 0; i < RPC_MAX_HANDLES_PER_CLIENT; ++i) {
        uint64_t handle = rpc.init(1);
        ASSERT_NE(handle, 0u) << i;
        opened.emplace_back(handle, 1);
    }
    EXPECT_TRUE(initFails(1));
    uint32_t client = 2;
    // Later clients fill the rest; the owner changes each time the count reaches a multiple of the
    // per-client bound. If the bounds were 4 and 10, clients 2 and 3 would take 4 and 2, leaving
    // client 3 as `client`.
    while (opened.size() < RPC_MAX_HANDLES) {
        uint64_t handle = rpc.init(client);
        ASSERT_NE(handle, 0u) << opened.size();
        opened.emplace_back(handle, client);
        if (opened.size() % RPC_MAX_HANDLES_PER_CLIENT == 0)
            ++client;
    }
    // Even after a whole-quota client, client+1 has opened nothing, so this init hits the total
    // bound.
    EXPECT_TRUE(initFails(client + 1)); // a newcomer finds no room either
    // Closing one handle frees one slot in the total, which lets the next init succeed for a new
    // client.
    ASSERT_TRUE(rpc.uninit(opened.back().first, opened.back().second));
    opened.pop_back();
    uint64_t again = rpc.init(client + 1);
    EXPECT_NE(again, 0u);
    if (again)
        opened.emplace_back(again, client + 1);
    for (const auto &[handle, owner] : opened)
        EXPECT_TRUE(rpc.uninit(handle, owner));
}

// A client whose connection ended gives its handles back: the room they
// took goes to newcomers, and their numbers mean nothing any more.
TEST_F(Rpc, aGoneClientsHandlesAreClosedAndItsRoomGivenToOthers)
{
    std::vector<std::pair<uint64_t, uint32_t>> opened;
    // Each client fills its whole quota before the next starts, until the total is reached.
    for (uint32_t client = 1; opened.size() < RPC_MAX_HANDLES; ++client)
        for (size_t i = 0; i < RPC_MAX_HANDLES_PER_CLIENT; ++i) {
            uint64_t handle = rpc.init(client);
            ASSERT_NE(handle, 0u) << client << " " << i;
            opened.emplace_back(handle, client);
        }
    uint32_t newcomer = opened.back().second + 1;
    EXPECT_TRUE(isError(request(RpcBuilder(rpc.nextId(), RPC_API_INIT), newcomer), KWVAPORA_EHANDLES));

    // Client 1's number travels as a pointer-sized integer; the server drops that client's
    // handles, which makes room for the newcomer and leaves client 1's numbers refused with 22.
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_RPC_CLIENT_GONE, (void *)(uintptr_t)1), 0);
    uint64_t again = rpc.init(newcomer);
    EXPECT_NE(again, 0u);
    EXPECT_TRUE(isError(request(RpcBuilder(rpc.nextId(), 3).u64(opened.front().first), 1), 22));
    // Client 1's handles are skipped because the server has already closed them.
    for (const auto &[handle, owner] : opened)
        if (owner != 1)
            EXPECT_TRUE(rpc.uninit(handle, owner));
    if (again)
        EXPECT_TRUE(rpc.uninit(again, newcomer));
}

TEST_F(Rpc, optionsAreSetReadAndCopied)
{
    uint64_t handle = rpc.init();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(request(RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_UPLOAD_RW_TIMEOUT).u32(7)).flags(), 0u);
    RpcMessage value = request(RpcBuilder(rpc.nextId(), 5).u64(handle).u32(KWVAPORA_OPT_UPLOAD_RW_TIMEOUT));
    EXPECT_EQ(value.flags(), 0u);
    // The number set is read back at offset 16.
    EXPECT_EQ(value.u32At(16), 7u);
    EXPECT_EQ(request(RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_LOCAL_CLOUD).string("127.0.0.1:9")).flags(),
              0u);
    RpcMessage copied = request(RpcBuilder(rpc.nextId(), 6).u64(handle).u32(KWVAPORA_OPT_LOCAL_CLOUD));
    EXPECT_EQ(copied.flags(), 0u);
    EXPECT_EQ(copied.length(), 5u + 9u);
    EXPECT_EQ(std::string((const char *)copied.bytes.data() + 20), "127.0.0.1");

    struct Case {
        const char *what;
        RpcBuilder message;
        uint32_t code;
    } refused[] = {
        {"force bootstrap is not offered", RpcBuilder(rpc.nextId(), 4).u64(handle).u32(26), 38},
        {"an option beyond the table", RpcBuilder(rpc.nextId(), 4).u64(handle).u32(99).u32(1), 38},
        {"rpc init from the client", RpcBuilder(rpc.nextId(), 4).u64(0).u32(42).u64(1), 38},
        {"a string without its NUL", RpcBuilder(rpc.nextId(), 4).u64(handle).u32(28).u32(3).raw("abc", 3), 22},
        {"three strings that do not fill the message",
         RpcBuilder(rpc.nextId(), 4).u64(handle).u32(39).string("127.0.0.1:3128").string("u").string("p").u32(0), 22},
        {"a number with bytes after it", RpcBuilder(rpc.nextId(), 4).u64(handle).u32(16).u32(1).u32(1), 22},
        {"a release callback without a handle", RpcBuilder(rpc.nextId(), 4).u64(0).u32(30).u64(1).u64(2), 22},
        {"reading an option not offered", RpcBuilder(rpc.nextId(), 5).u64(handle).u32(2), 38},
    };
    // The codes are either 38, for an option not offered or refused over RPC, or 22, for a value
    // whose bytes do not fit the option's form.
    for (Case &c : refused)
        EXPECT_TRUE(isError(request(c.message), c.code)) << c.what;
    EXPECT_TRUE(rpc.uninit(handle));
}

TEST(RpcLimits, aCopiedOptionLongerThanTheMessageLimitGives7)
{
    // The limit is 100 bytes. The set request below is larger than that and is still accepted;
    // only the copy, whose reply would carry the 103-character value, is refused with 7.
    RpcHarness rpc({0, 100, true});
    ASSERT_EQ(rpc.startResult(), 0);
    uint64_t handle = rpc.init();
    std::string host(100, 'h');
    uint32_t id = rpc.send(RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_LOCAL_CLOUD).string(host + ":80").finish());
    RpcMessage reply;
    ASSERT_TRUE(rpc.waitReply(id, &reply));
    ASSERT_EQ(reply.flags(), 0u);
    id = rpc.send(RpcBuilder(rpc.nextId(), 6).u64(handle).u32(KWVAPORA_OPT_LOCAL_CLOUD).finish());
    ASSERT_TRUE(rpc.waitReply(id, &reply));
    EXPECT_TRUE(isError(reply, 7));
    EXPECT_TRUE(rpc.uninit(handle));
    EXPECT_EQ(rpc.stop(), 0);
}

TEST(RpcLimits, anAskAnswerLargerThanTheLimitIsReplacedBy7)
{
    CloudServer cloud;
    // The 200-byte body cannot fit into a reply of 100 bytes, so the whole answer is replaced by
    // error 7.
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":")" + std::string(200, 'x') +
                      R"("}]})");
    RpcHarness rpc({0, 100, true});
    ASSERT_EQ(rpc.startResult(), 0);
    uint64_t handle = rpc.init();
    uint32_t id = rpc.send(
        RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_LOCAL_CLOUD).string(cloud.address()).finish());
    RpcMessage reply;
    ASSERT_TRUE(rpc.waitReply(id, &reply));
    id = rpc.send(RpcBuilder(rpc.nextId(), 7).u64(handle).u32(0).string("svc/big").u32(5000).u32(0).u64(1).u64(2).finish());
    ASSERT_TRUE(rpc.waitReply(id, &reply));
    EXPECT_TRUE(isError(reply, 7));
    EXPECT_TRUE(rpc.uninit(handle));
    EXPECT_EQ(rpc.stop(), 0);
}

class RpcCloud : public Rpc {
protected:
    // Each test gets one handle pointing at its own cloud with plain-text uploads allowed.
    // TearDown closes the handle before the base stops the server, and the cloud member outlives
    // that stop.
    void SetUp() override
    {
        Rpc::SetUp();
        handle = rpc.init();
        ASSERT_NE(handle, 0u);
        setString(KWVAPORA_OPT_LOCAL_CLOUD, cloud.address());
        ASSERT_EQ(request(RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD).u32(1)).flags(),
                  0u);
    }
    void TearDown() override
    {
        EXPECT_TRUE(rpc.uninit(handle));
        Rpc::TearDown();
    }
    void setString(uint32_t option, const std::string &value)
    {
        ASSERT_EQ(request(RpcBuilder(rpc.nextId(), 4).u64(handle).u32(option).string(value)).flags(), 0u);
    }
    RpcBuilder ask(uint32_t api, uint64_t callback)
    {
        // The layout is handle, a u32, service, timeout, one part, the part's data, the callback,
        // and a context value that must come back unchanged.
        return std::move(RpcBuilder(rpc.nextId(), api).u64(handle).u32(16).string("svc/ask").u32(5000).u32(1)
                             .bytes("{\"q\":1}").u64(callback).u64(0xC0FFEE));
    }
    std::string location(int n) const
    {
        // This reply gives a proxy address on the same cloud server. An upload first fetches it,
        // then sends its data there, which is why these scenarios answer twice.
        return R"({"headers":["Content-Type: application/json"],"body":"{\"result\":{\"proxy\":\"http://)" +
               cloud.address() + "/up/" + std::to_string(n) + R"(\"}}"})";
    }
    std::vector<RpcMessage> events()
    {
        // The 1004 messages are the upload events forwarded to the client.
        std::vector<RpcMessage> out;
        for (const RpcMessage &message : rpc.callbackMessages())
            if (message.apiId() == 1004)
                out.push_back(message);
        return out;
    }
    CloudServer cloud;
    uint64_t handle = 0;
};

// A response holds a code at 16, a part count at 20, and from 24 each part as a u32 length and its
// bytes. For index 1 with an 8-byte first part, the start is 24+4+8=36.
std::string partOf(const RpcMessage &response, uint32_t index)
{
    size_t at = 24;
    for (uint32_t i = 0; i < index; ++i)
        at += 4 + response.u32At(at);
    return std::string((const char *)response.bytes.data() + at + 4, response.u32At(at));
}

TEST_F(RpcCloud, asksAreAnsweredWithTheResponseAndTheEchoedCallback)
{
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: application/json"],"body":"{\"ok\":1}"}]})");
    RpcMessage sync = request(ask(7, 0xAB));
    EXPECT_EQ(sync.apiId(), 7u);
    EXPECT_EQ(sync.u32At(16), 0u);
    EXPECT_EQ(sync.u32At(20), 1u);
    EXPECT_EQ(partOf(sync, 0), "{\"ok\":1}");
    // The callback and context are the last 16 bytes of the reply.
    EXPECT_EQ(sync.u64At(sync.bytes.size() - 16), 0xABu);
    EXPECT_EQ(sync.u64At(sync.bytes.size() - 8), 0xC0FFEEu);

    RpcMessage async = request(ask(8, 0xCD));
    // An asynchronous ask is answered on the callback channel as api 1001, under the request's own
    // id.
    EXPECT_EQ(async.apiId(), 1001u);
    EXPECT_EQ(partOf(async, 0), "{\"ok\":1}");

    // Without a callback nothing comes back, and the cloud hears it as a report.
    uint32_t silent = rpc.send(ask(8, 0).finish());
    auto requests = cloud.waitForRequests(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[2].find("X-Vapora-Report: 1\r\n"), std::string::npos);
    // A zero callback means no message is ever sent back, which is why the report header is
    // checked first.
    EXPECT_TRUE(noReply(rpc, silent));
}

TEST_F(RpcCloud, aFileUploadForwardsEveryEventAndRepliesWithTheResult)
{
    cloud.setScenario("{\"replies\":[" + location(1) +
                      R"(,{"headers":["Content-Type: application/json"],"body":"{\"status\":\"done\",\"file_uid\":\"U1\"}"}]})");
    char name[] = "/tmp/kwvc-rpc-upload-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    std::string bytes(20000, 'z');
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    RpcMessage reply = request(RpcBuilder(rpc.nextId(), 9)
                                   .u64(handle).string("samples").string(name).string("").string("")
                                   .u64(0x1111).u64(0x2222));
    // Removing the file once the reply has come is fine, because the reply comes only after the
    // upload has finished.
    unlink(name);
    EXPECT_EQ(reply.apiId(), 9u);
    EXPECT_EQ(reply.flags(), 0u);
    EXPECT_EQ(reply.u32At(16), 0u);
    auto forwarded = events();
    std::vector<uint32_t> phases;
    for (const RpcMessage &event : forwarded) {
        phases.push_back(event.u32At(16));
        EXPECT_EQ(event.u64At(event.bytes.size() - 16), 0x1111u);
        EXPECT_EQ(event.u64At(event.bytes.size() - 8), 0x2222u);
        // Forwarded events carry ids the server makes itself, with the top bit set, unlike the
        // client's ids.
        EXPECT_EQ(event.msgId() & 0x80000000u, 0x80000000u);
    }
    // Every phase the upload went through is forwarded, in this order.
    EXPECT_EQ(phases, (std::vector<uint32_t>{0, 1, 2, 4, 3}));
    auto requests = cloud.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), bytes);
}

TEST_F(RpcCloud, aGeneratorUploadReadsItsDataFromTheClient)
{
    cloud.setScenario("{\"replies\":[" + location(1) + R"(,{"body":"{}"}]})");
    std::string stream(40000, '\0');
    // The byte pattern repeats every 251 bytes, so a slice served at the wrong offset would change
    // the recorded body.
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] = (char)(i % 251);
    rpc.onRead = [&](uint32_t offset, uint32_t max) { return stream.substr(offset, max); };
    RpcMessage reply = request(RpcBuilder(rpc.nextId(), 13)
                                   .u64(handle).string("samples").string("").string("").u32((uint32_t)stream.size())
                                   .u64(0x3333).u64(0x1111).u64(0x2222));
    EXPECT_EQ(reply.u32At(16), 0u);
    auto requests = cloud.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), stream);
    bool askedWithItsCallback = false;
    // Only the last 1008 message decides: it must carry the 0x3333 value at 16 and ask for at most
    // 16384 bytes.
    for (const RpcMessage &message : rpc.callbackMessages())
        if (message.apiId() == 1008)
            askedWithItsCallback = message.u64At(16) == 0x3333u && message.u32At(36) <= 16384;
    EXPECT_TRUE(askedWithItsCallback);
}

TEST_F(RpcCloud, aReadAnswerLongerThanAskedIsNeverCopied)
{
    cloud.setScenario("{\"replies\":[" + location(1) + R"(,{"body":"{}"}]})");
    // Every answer exceeds the maximum asked for by 100 bytes, and the upload ends with 10011.
    rpc.onRead = [](uint32_t, uint32_t max) { return std::string(max + 100, 'o'); };
    RpcMessage reply = request(RpcBuilder(rpc.nextId(), 13)
                                   .u64(handle).string("samples").string("").string("").u32(16384)
                                   .u64(0x3333).u64(0x1111).u64(0x2222));
    EXPECT_EQ(reply.u32At(16), 10011u);
    EXPECT_EQ(cloud.recorded().size(), 0u); // refused while the digest was read
}

TEST_F(RpcCloud, aMemoryUploadIsQueuedAndTheClientMayReleaseItsBufferAtOnce)
{
    cloud.setScenario("{\"replies\":[" + location(1) + R"(,{"body":"{}"}]})");
    // The two values set here come back in the release message along with the upload's own buffer
    // value.
    ASSERT_EQ(request(RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_DELETE_UPLOAD_CB).u64(0x5555).u64(0x6666))
                  .flags(),
              0u);
    RpcMessage reply = request(RpcBuilder(rpc.nextId(), 12)
                                   .u64(handle).string("samples").string("").string("").u64(0x7777)
                                   .bytes("memory block").u64(0x1111).u64(0x2222));
    EXPECT_EQ(reply.u32At(16), 0u);
    RpcMessage release;
    ASSERT_TRUE(rpc.waitFor([](const RpcMessage &m) { return m.apiId() == 1009; }, &release));
    // 24 bytes are the three u64 values at 16, 24 and 32.
    EXPECT_EQ(release.length(), 24u);
    EXPECT_EQ(release.u64At(16), 0x5555u);
    EXPECT_EQ(release.u64At(24), 0x6666u);
    EXPECT_EQ(release.u64At(32), 0x7777u);
    // Phase 3 still arrives after the release, so the release does not wait for the upload to
    // finish.
    ASSERT_TRUE(rpc.waitFor([](const RpcMessage &m) { return m.apiId() == 1004 && m.u32At(16) == 3; }, nullptr));
    auto requests = cloud.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), "memory block");
}

TEST_F(RpcCloud, aClientThatNeverAnswersCountsAsAStopAfterTheUploadTimeOut)
{
    cloud.setScenario("{\"replies\":[" + location(1) + R"(,{"body":"{}"}]})");
    // With a timeout of 1, an unanswered event should give up well inside the 5-second check
    // below.
    ASSERT_EQ(request(RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_UPLOAD_RW_TIMEOUT).u32(1)).flags(), 0u);
    std::atomic<int> asked{0};
    RpcMessage unanswered;
    rpc.onUploadEvent = [&](const RpcMessage &event) -> std::optional<uint32_t> {
        ++asked;
        unanswered = event;
        // Returning nothing makes the harness send no answer, so the server waits until its
        // timeout.
        return std::nullopt;
    };
    testsupport::LoadAdjustedStopwatch stopwatch;
    uint32_t id = rpc.send(RpcBuilder(rpc.nextId(), 11)
                               .u64(handle).string("samples").string("").string("").u64(1)
                               .bytes("block").u64(0x1111).u64(0x2222).finish());
    RpcMessage reply;
    ASSERT_TRUE(rpc.waitReply(id, &reply));
    // 125 is the code an upload ends with when the client never answered.
    EXPECT_EQ(reply.u32At(16), 125u);
    EXPECT_LT(stopwatch.elapsed(), std::chrono::milliseconds(5000));
    // An answer after the upload gave up changes nothing, and nothing more is asked.
    rpc.send(RpcBuilder(unanswered.msgId(), 1004).u32(0).finish(), unanswered.client);
    EXPECT_EQ(asked.load(), 1);
}

TEST_F(RpcCloud, pushRegistrationAnswersWithItsResult)
{
    RpcMessage reply = request(RpcBuilder(rpc.nextId(), 15)
                                   .u64(handle).string("token").string("app").string("device").string("app2")
                                   .string("device2").string("topic").string("linux").u64(0).u64(1).u64(2));
    EXPECT_EQ(reply.flags(), 0u);
    EXPECT_EQ(reply.apiId(), 15u);
}

TEST(RpcPush, theIdentifierAndEveryMessageReachTheClientWithItsCallbacks)
{
    kwvctest::LocalServer push("kwvc_push.py", {});
    // Registration gives a push id and points at this same server's port, whose /poll route serves
    // one message and then idle replies 200 ms apart.
    std::string registered = R"({"headers":["Content-Type: application/json"],"body":"{\"result\":{\"push_id\":\"P9\",\"address\":\"127.0.0.1\",\"port\":)" +
                             std::to_string(push.port()) + R"(}}"})";
    std::string message = R"({"headers":["Content-Type: application/json"],"body":"{\"result\":{\"push_id\":\"P9\",\"body\":\"{\\\"n\\\":1}\"}}"})";
    std::string idle = R"({"delay_ms":200,"headers":["Content-Type: application/json"],"body":"{\"error\":\"noop\"}"})";
    ASSERT_EQ(push.command(R"(SET {"routes":[{"prefix":"/connect/push","replies":[)" + registered +
                           R"(]},{"prefix":"/poll","replies":[)" + message + "," + idle + "]}]}"),
              "OK");
    RpcHarness rpc;
    ASSERT_EQ(rpc.startResult(), 0);
    uint64_t handle = rpc.init();
    uint32_t id = rpc.send(
        RpcBuilder(rpc.nextId(), 4).u64(handle).u32(KWVAPORA_OPT_LOCAL_CLOUD).string(push.address()).finish());
    RpcMessage reply;
    ASSERT_TRUE(rpc.waitReply(id, &reply));
    id = rpc.send(RpcBuilder(rpc.nextId(), 15)
                      .u64(handle).string("token").string("app").string("device").string("app2").string("device2")
                      .string("vapora_push").string("linux").u64(0xA1).u64(0xA2).u64(0xA3)
                      .finish());
    ASSERT_TRUE(rpc.waitReply(id, &reply));
    EXPECT_EQ(reply.u32At(16), 0u);
    RpcMessage pushId, pushed;
    ASSERT_TRUE(rpc.waitFor([](const RpcMessage &m) { return m.apiId() == 1007; }, &pushId));
    // The strings are packed without padding: "P9" and its NUL take 20–22, so the u64 values start
    // at the unaligned offsets 23 and 31.
    EXPECT_EQ(pushId.u32At(16), 3u); // "P9" and its NUL
    EXPECT_EQ(std::string((const char *)pushId.bytes.data() + 20), "P9");
    EXPECT_EQ(pushId.u64At(23), 0xA1u);
    EXPECT_EQ(pushId.u64At(31), 0xA3u);
    ASSERT_TRUE(rpc.waitFor([](const RpcMessage &m) { return m.apiId() == 1006; }, &pushed));
    EXPECT_EQ(std::string((const char *)pushed.bytes.data() + 20), "P9");
    // Here the body length sits at 23, the 7 body bytes at 27–33, and the u64 values at 34 and 42.
    // The 0xA2 callback comes with the message and 0xA3 comes with both.
    EXPECT_EQ(pushed.u32At(23), 7u);
    EXPECT_EQ(std::string((const char *)pushed.bytes.data() + 27, 7), "{\"n\":1}");
    EXPECT_EQ(pushed.u64At(34), 0xA2u);
    EXPECT_EQ(pushed.u64At(42), 0xA3u);
    EXPECT_TRUE(rpc.uninit(handle));
    EXPECT_EQ(rpc.stop(), 0);
}

TEST(RpcServer, startsOnceAndStopsOnce)
{
    RpcHarness rpc;
    ASSERT_EQ(rpc.startResult(), 0);
    RpcHarness second;
    // The second harness's destructor sends no UNINIT, because its start failed, so the first
    // server stays up until its own stop.
    EXPECT_EQ(second.startResult(), 22);
    EXPECT_EQ(rpc.stop(), 0);
    // Once stopped, a further UNINIT is refused with 22.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_RPC_UNINIT), 22);
}

size_t entriesOf(const char *folder)
{
    size_t count = 0;
    if (DIR *dir = opendir(folder)) {
        // Only the count matters; entries starting with '.' are skipped, and a folder that cannot
        // be opened counts as 0.
        while (dirent *entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// Descriptors and threads of the process: polled until they are back to
// `descriptors` and `threads`.
bool backTo(size_t descriptors, size_t threads)
{
    // Threads and descriptors may take a moment to go after stop, so the counts are polled rather
    // than read once.
    return testsupport::pollUntil([&] {
        // The directory read holds one descriptor of its own.
        return entriesOf("/proc/self/fd") - 1 <= descriptors && entriesOf("/proc/self/task") <= threads;
    });
}

// Clients that never closed their handles: stopping the server closes them,
// and with them the library, which then holds nothing any more.
TEST(RpcServer, stoppingClosesEveryHandleItGaveOut)
{
    // A sanitizer's helper thread starts with the process's first thread:
    // counted before, not taken for one the library left behind.
    std::thread([] {}).join();
    // The minus one removes the descriptor that opendir itself holds while counting.
    size_t descriptors = entriesOf("/proc/self/fd") - 1, threads = entriesOf("/proc/self/task");
    {
        // The scope ends the harness, so its sockets are closed and its threads joined before the
        // counts are compared.
        RpcHarness rpc;
        ASSERT_EQ(rpc.startResult(), 0);
        // Four handles across two clients are left open for stop to close.
        for (uint32_t client : {1u, 2u})
            for (int i = 0; i < 2; ++i)
                ASSERT_NE(rpc.init(client), 0u) << client << " " << i;
        EXPECT_EQ(rpc.stop(), 0);
    }
    EXPECT_TRUE(backTo(descriptors, threads)) << entriesOf("/proc/self/fd") - 1 << " descriptors (" << descriptors
                                              << " before), " << entriesOf("/proc/self/task") << " threads ("
                                              << threads << " before)";
    // The library starts again from nothing.
    user_context_t *handle = nullptr;
    // A plain init after the RPC server has gone shows the library can start again from nothing.
    ASSERT_EQ(kwvapora_init(&handle), 0);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
}

TEST(RpcServer, withoutAcknowledgementsTheCallbackReaderEndsAfterItsHook)
{
    RpcHarness rpc({RPC_F_NO_ACK, 0, true});
    ASSERT_EQ(rpc.startResult(), 0);
    uint64_t handle = rpc.init();
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(rpc.uninit(handle));
    // With RPC_F_NO_ACK the server sends no acknowledgement frames, so the count stays at 0.
    EXPECT_EQ(rpc.acknowledgements(), 0u);
    EXPECT_EQ(rpc.stop(), 0);
}

TEST(RpcServer, serverMessageIdsCarryTheProcessAndCountUp)
{
    uint32_t first = rpc_next_msg_id(), second = rpc_next_msg_id();
    // The top bit is set; bits 18–30 hold the low bits of the process id shifted left by 18; the
    // low 18 bits are a counter.
    EXPECT_EQ(first & 0x80000000u, 0x80000000u);
    EXPECT_EQ(first & 0x7FFC0000u, ((uint32_t)getpid() << 18) & 0x7FFC0000u);
    // The counter steps by one and wraps from 0x3FFFF to 1, never 0. For example, 5 becomes 6, and
    // 0x3FFFF becomes 0x3FFFF % 0x3FFFF + 1 = 1.
    EXPECT_EQ((second & 0x3FFFF), (first & 0x3FFFF) % 0x3FFFF + 1);
}

} // namespace
