// Uploads: the "add" body, the preparation's checks, the location reply, and
// whole uploads (synchronous on the caller's thread, asynchronous on the
// upload thread) against the local cloud.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <jansson.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "support/Patience.h"
#include "upload/upload.h"
#include "upload/upload_in_place.h"
#include "upload/upload_request.h"
#include "upload/upload_stats.h"
#include "user_context.h"
#include "support/LoadAdjustedStopwatch.h"

using kwvctest::CloudServer;

namespace {

constexpr char TEN_BYTES_MD5[] = "781e5e245d69b566979b86e28d23f2c7"; // "0123456789"

// Byte i is 'a' + (i*7 + i/26) % 26: i=0 gives 'a', i=1 'h', i=25 't', i=26 'b'. The i/26 term
// shifts each block of 26, so the sequence repeats only every 676 bytes.
std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char)('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

// A folder of its own for the files a test uploads.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        char name[] = "/tmp/kwvc-upload-XXXXXX";
        // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder.
        m_path = mkdtemp(name);
    }
    // Removes the folder with all a test left in it; the single quotes keep the shell from
    // splitting the path.
    ~TemporaryFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string write(const std::string &name, const std::string &bytes)
    {
        std::string path = m_path + "/" + name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string path(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

bool exists(const std::string &path)
{
    struct stat info;
    // lstat reports the entry itself without following a symbolic link; this is used to see
    // whether an uploaded file was deleted.
    return lstat(path.c_str(), &info) == 0;
}

// ---- the "add" body ------------------------------------------------------------

TEST(UploadAddBody, tenBytesWithoutSignatureOrMetadata)
{
    std::string digest = upload_md5_hex("0123456789", 10);
    EXPECT_EQ(digest, TEN_BYTES_MD5);
    // The request id and the md5 field both carry the content digest, and file_size is a bare
    // number.
    EXPECT_EQ(upload_add_body_build("samples", nullptr, nullptr, digest, 10),
              std::string("{\"id\":\"") + TEN_BYTES_MD5 + "\",\"method\":\"add\",\"params\":{\"service\":\"samples\",\"md5\":\"" +
                  TEN_BYTES_MD5 + "\",\"file_size\":10}}");
}

TEST(UploadAddBody, callerTextsAreEscapedAndMetadataGoesInAsJson)
{
    // The service text tries to close the params object and add a second method. After parsing,
    // service and sig must come back unchanged, so the builder escapes them, while the metadata
    // goes in as JSON and parses as an object.
    const char *service = "svc\"},\"method\":\"drop";
    const char *signature = "sig\\with\nnewline\x01";
    // 4294967295, the largest 32-bit unsigned value, must come through as a JSON integer.
    std::string body = upload_add_body_build(service, "{\"k\":[1,2]}", signature, TEN_BYTES_MD5, 4294967295ull);
    json_error_t error;
    json_t *root = json_loads(body.c_str(), 0, &error);
    ASSERT_NE(root, nullptr) << body;
    EXPECT_STREQ(json_string_value(json_object_get(root, "method")), "add");
    json_t *params = json_object_get(root, "params");
    EXPECT_STREQ(json_string_value(json_object_get(params, "service")), service);
    EXPECT_STREQ(json_string_value(json_object_get(params, "sig")), signature);
    EXPECT_EQ(json_integer_value(json_object_get(params, "file_size")), 4294967295ll);
    EXPECT_EQ(json_integer_value(json_array_get(json_object_get(json_object_get(params, "metadata"), "k"), 1)), 2);
    json_decref(root);
}

// ---- preparation ----------------------------------------------------------------

class UploadHandle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(kwvapora_init(&handle), 0); }
    void TearDown() override { kwvapora_uninit(handle); }
    user_context_t *handle = nullptr;
    TemporaryFolder folder;
};

// A read callback over `stream`: it copies at most `max` bytes from `offset`, returns 0 at or past
// the end, and counts every call, so a test can see whether any read happened.
struct Generator {
    std::string stream;
    uint32_t calls = 0;
    uint32_t extra = 0; // bytes offered beyond what was asked for
    static uint32_t read(void *buffer, uint64_t offset, uint32_t max, void *user_data)
    {
        auto *self = static_cast<Generator *>(user_data);
        ++self->calls;
        if (offset >= self->stream.size())
            return 0;
        uint32_t count = (uint32_t)std::min<uint64_t>(max, self->stream.size() - offset);
        memcpy(buffer, self->stream.data() + offset, count);
        // With `extra` set, it reports more than it copied: asked for 16384 from a 100-byte stream
        // with extra 1, it copies 100 and returns 101.
        return count + self->extra;
    }
};

TEST_F(UploadHandle, preparationRefusesBadInputBeforeReadingAnything)
{
    std::string empty = folder.write("empty", "");
    std::string ten = folder.write("ten", "0123456789");
    // A sparse file of exactly 4 GiB: refused from its size alone.
    std::string huge = folder.path("huge");
    // 4294967296 is 2^32 bytes; ftruncate sets that size without writing any data.
    int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4294967296ll), 0);
    close(fd);

    // Expected codes: an empty service, an empty path, metadata that is not JSON, or metadata with
    // text after it give 22; a missing file gives 2; an empty file 61; the 2^32-byte file 75. Only
    // the last case succeeds.
    struct Case {
        const char *service;
        std::string path;
        const char *metadata;
        int rc;
    } files[] = {
        {"", ten, nullptr, 22},
        {"svc", "", nullptr, 22},
        {"svc", ten, "{not json", 22},
        {"svc", ten, "{\"a\":1} trailing", 22},
        {"svc", folder.path("missing"), nullptr, 2},
        {"svc", empty, nullptr, 61},
        {"svc", huge, nullptr, 75},
        {"svc", ten, "{\"a\":1}", 0},
    };
    for (const Case &c : files) {
        kwvapora_file_upload_t record{c.service, c.path.c_str(), nullptr, c.metadata};
        upload_request *upload = nullptr;
        EXPECT_EQ(upload_request_new_file(handle, &record, nullptr, nullptr, &upload), c.rc) << c.path;
        // Every request, made or refused, is destroyed, so none is left counted as active, as
        // checked below.
        upload_request_destroy(upload);
    }
    EXPECT_EQ(user_context_active_uploads(handle), 0u);

    Generator generator{pattern(100)};
    kwvapora_gen_upload_t claims4GiB{"svc", nullptr, nullptr, 4294967296ull, Generator::read};
    kwvapora_gen_upload_t zero{"svc", nullptr, nullptr, 0, Generator::read};
    upload_request *upload = nullptr;
    // Generator sizes are judged from the declared size alone: 2^32 gives 75 and 0 gives 61, and
    // `calls` stays 0, so the callback was never read.
    EXPECT_EQ(upload_request_new_gen(handle, &claims4GiB, nullptr, &generator, false, &upload), 75);
    EXPECT_EQ(upload_request_new_gen(handle, &zero, nullptr, &generator, false, &upload), 61);
    EXPECT_EQ(generator.calls, 0u);
    // A memory block is refused the same way by its declared length, and a null data pointer with
    // length 10 gives 22.
    kwvapora_mem_upload_t bigBlock{"svc", nullptr, nullptr, "x", 4294967296ull};
    EXPECT_EQ(upload_request_new_mem(handle, &bigBlock, nullptr, nullptr, &upload), 75);
    kwvapora_mem_upload_t noData{"svc", nullptr, nullptr, nullptr, 10};
    EXPECT_EQ(upload_request_new_mem(handle, &noData, nullptr, nullptr, &upload), 22);
}

TEST_F(UploadHandle, aGeneratorIsHashedOnlyAsFarAsItsDeclaredSize)
{
    Generator longer{pattern(50000)};
    kwvapora_gen_upload_t record{"svc", nullptr, nullptr, 20000, Generator::read};
    upload_request *upload = nullptr;
    // With true, the digest is left for upload_gen_digest. With false, as in the two cases below,
    // it is read during upload_request_new_gen, where a stream that is too short or too long
    // fails.
    ASSERT_EQ(upload_request_new_gen(handle, &record, nullptr, &longer, true, &upload), 0);
    std::string digest;
    ASSERT_EQ(upload_gen_digest(upload, digest), 0);
    // Only the first 20000 of the generator's 50000 bytes go into the digest.
    EXPECT_EQ(digest, upload_md5_hex(longer.stream.data(), 20000));
    upload_request_destroy(upload);

    Generator shorter{pattern(100)};
    record.size = 200;
    // The declared size is 200 but the stream ends at 100, so the digest cannot reach the declared
    // size: 10011.
    EXPECT_EQ(upload_request_new_gen(handle, &record, nullptr, &shorter, false, &upload), 10011);
    Generator overflowing{pattern(100)};
    overflowing.extra = 1;
    record.size = 100;
    // The read reports 101 bytes for a 100-byte stream, more than the declared 100, which also
    // gives 10011.
    EXPECT_EQ(upload_request_new_gen(handle, &record, nullptr, &overflowing, false, &upload), 10011);
}

// ---- the location reply -----------------------------------------------------------

TEST_F(UploadHandle, theLocationReplyDecidesTheTarget)
{
    // By row: the scheme matches in any case and the path keeps its query and fragment; a missing
    // port gives 0; plain http passes only with UC_PLAIN_UPLOAD, else 1002; port 0 or 70000,
    // another scheme, no scheme or no path give 22; an error reply gives 1001 with its message;
    // text that is not JSON gives 22.
    struct Case {
        const char *reply;
        bool plainAllowed;
        int rc;
        const char *path;
        uint16_t port;
        bool https;
    } cases[] = {
        {R"({"result":{"proxy":"HTTPS://up.test:8443/in/x?a=1#frag"}})", false, 0, "/in/x?a=1#frag", 8443, true},
        {R"({"result":{"proxy":"https://10.0.0.1/in"}})", false, 0, "/in", 0, true},
        {R"({"result":{"proxy":"http://up.test/in"}})", true, 0, "/in", 0, false},
        {R"({"result":{"proxy":"http://up.test/in"}})", false, 1002, nullptr, 0, false},
        {R"({"result":{"proxy":"https://up.test:0/in"}})", false, 22, nullptr, 0, false},
        {R"({"result":{"proxy":"https://up.test:70000/in"}})", false, 22, nullptr, 0, false},
        {R"({"result":{"proxy":"ftp://up.test/in"}})", false, 22, nullptr, 0, false},
        {R"({"result":{"proxy":"up.test/in"}})", false, 22, nullptr, 0, false},
        {R"({"result":{"proxy":"https://up.test"}})", false, 22, nullptr, 0, false},
        {R"({"error":{"message":"quota"}})", false, 1001, nullptr, 0, false},
        {R"(not json)", false, 22, nullptr, 0, false},
    };
    for (const Case &c : cases) {
        // The flag is set for every row, because one handle serves them all.
        user_context_set_flag(handle, UC_PLAIN_UPLOAD, c.plainAllowed);
        kwvapora_mem_upload_t record{"svc", nullptr, nullptr, "0123456789", 10};
        upload_request *upload = nullptr;
        ASSERT_EQ(upload_request_new_mem(handle, &record, nullptr, nullptr, &upload), 0);
        std::string message;
        EXPECT_EQ(upload_request_load_location(upload, c.reply, strlen(c.reply), message), c.rc) << c.reply;
        if (c.rc == 0) {
            EXPECT_STREQ(upload->desc.name, c.path);
            EXPECT_EQ(upload->target.port, c.port);
            EXPECT_EQ(upload->https, c.https);
            // The TLS statistics flag is set exactly when the location is https.
            EXPECT_EQ((upload->flags & UPLOAD_F_TLS_STATS) != 0, c.https);
        }
        if (c.rc == 1001)
            EXPECT_EQ(message, "quota");
        upload_request_destroy(upload);
    }
    kwvapora_mem_upload_t record{"svc", nullptr, nullptr, "0123456789", 10};
    upload_request *upload = nullptr;
    ASSERT_EQ(upload_request_new_mem(handle, &record, nullptr, nullptr, &upload), 0);
    std::string message;
    const char *literal = R"({"result":{"proxy":"https://10.1.2.3:9/x"}})";
    ASSERT_EQ(upload_request_load_location(upload, literal, strlen(literal), message), 0);
    EXPECT_EQ(ntohl(upload->target.address.sin_addr.s_addr), 0x0A010203u);
    upload_request_destroy(upload);
}

// ---- whole uploads against the local cloud ----------------------------------------------

struct Event {
    uint32_t phase;
    int32_t code;
    uint64_t bytes;
    std::string text;
};

// Collects the events of one or more uploads; can stop at a chosen phase.
class Events {
public:
    // Stores each event under the lock and wakes waiters. Returning 1 for the phase in stopAt asks
    // the upload to stop there; 0 lets it go on. With stopAt at -1, no phase matches.
    static int record(const kwvapora_upload_event_t *event, void *user_data)
    {
        auto *self = static_cast<Events *>(user_data);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back({event->phase, event->code, event->bytes, event->text ? event->text : ""});
        self->m_changed.notify_all();
        return (int)event->phase == self->stopAt ? 1 : 0;
    }
    std::vector<Event> all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Waits until `count` terminal events arrived (or the test kit's patience ran out).
    std::vector<Event> waitForEnds(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns whatever arrived even when patience ran out, so the caller's size checks report
        // a timeout as a wrong count.
        m_changed.wait_for(lock, testsupport::patience(), [&] { return ends() >= count; });
        return m_events;
    }
    int stopAt = -1;

private:
    // An event ends an upload when it is the finished phase or carries a nonzero code, so a
    // failure in any phase counts once.
    size_t ends() const
    {
        size_t count = 0;
        for (const Event &event : m_events)
            count += event.phase == UPLOAD_PHASE_FINISHED || event.code != 0;
        return count;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

std::vector<uint32_t> phases(const std::vector<Event> &events)
{
    std::vector<uint32_t> out;
    for (const Event &event : events)
        out.push_back(event.phase);
    return out;
}

// A generator upload's user data serves both its read callback and its events.
struct GeneratorUpload {
    Generator generator;
    Events events;
    static uint32_t read(void *buffer, uint64_t offset, uint32_t max, void *user_data)
    {
        return Generator::read(buffer, offset, max, &static_cast<GeneratorUpload *>(user_data)->generator);
    }
    static int record(const kwvapora_upload_event_t *event, void *user_data)
    {
        return Events::record(event, &static_cast<GeneratorUpload *>(user_data)->events);
    }
};

// Everything after the first blank line that ends the head; empty when the request has no such
// line.
std::string bodyOf(const std::string &request)
{
    size_t at = request.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : request.substr(at + 4);
}

class CloudUpload : public UploadHandle {
protected:
    // Statistics are reset so each test counts only its own uploads. Plain uploads are allowed
    // because location() hands out http URLs.
    void SetUp() override
    {
        UploadHandle::SetUp();
        upload_stats_reset();
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 1), 0);
    }
    // A reply whose body is the location JSON, pointing over plain http at /up/n on this test's
    // cloud.
    std::string location(int n) const
    {
        return R"({"headers":["Content-Type: application/json"],"body":"{\"result\":{\"proxy\":\"http://)" +
               cloud.address() + "/up/" + std::to_string(n) + R"(\"}}"})";
    }
    // A reply with status "ok n" and file uid "Fn". `extra` is spliced into the reply spec itself:
    // accepted(2, R"(,"delay_ms":3000)") ends in \"F2\"}","delay_ms":3000}.
    static std::string accepted(int n, const std::string &extra = "")
    {
        return R"({"headers":["Content-Type: application/json"],"body":"{\"status\":\"ok )" + std::to_string(n) +
               R"(\",\"file_uid\":\"F)" + std::to_string(n) + R"(\"}")" + extra + "}";
    }
    // Joins the replies into one scenario; the tests rely on the cloud answering with them in the
    // order listed.
    void replies(const std::vector<std::string> &list)
    {
        std::string scenario = R"({"replies":[)";
        for (size_t i = 0; i < list.size(); ++i)
            scenario += (i ? "," : "") + list[i];
        cloud.setScenario(scenario + "]}");
    }
    CloudServer cloud;
    Events events;
};

TEST_F(CloudUpload, aFileGoesInChunksWithProgressBetweenThem)
{
    // The two sizes sit on either side of one chunk: 16384 bytes go in one piece with no progress
    // event, while 16385 gives a progress event at 16384 bytes before the last byte.
    for (size_t size : {(size_t)16384, (size_t)16385}) {
        replies({location(1), accepted(1)});
        std::string bytes = pattern(size);
        std::string path = folder.write("sample", bytes);
        kwvapora_file_upload_t record{"samples", path.c_str(), nullptr, nullptr};
        Events seen;
        ASSERT_EQ(upload_file_run(handle, &record, Events::record, &seen), 0);
        auto requests = cloud.waitForRequests(2);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].substr(0, 28), "POST /quorvane/manager HTTP/");
        EXPECT_NE(bodyOf(requests[0]).find("\"md5\":\"" + upload_md5_hex(bytes.data(), size) + "\""), std::string::npos);
        EXPECT_EQ(requests[1].substr(0, 19), "POST /up/1 HTTP/1.1");
        EXPECT_NE(requests[1].find("Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(size)),
                  std::string::npos);
        EXPECT_EQ(bodyOf(requests[1]), bytes);
        auto all = seen.all();
        // Traced: after phases 0 and 1, phase 2 is progress. The last two are 4, carrying the file
        // uid F1, and 3, carrying code 0, the whole size and the status text "ok 1".
        std::vector<uint32_t> expected = size == 16384 ? std::vector<uint32_t>{0, 1, 4, 3}
                                                       : std::vector<uint32_t>{0, 1, 2, 4, 3};
        EXPECT_EQ(phases(all), expected) << size;
        if (size == 16385)
            EXPECT_EQ(all[2].bytes, 16384u);
        EXPECT_EQ(all.back().code, 0);
        EXPECT_EQ(all.back().bytes, size);
        EXPECT_EQ(all.back().text, "ok 1");
        EXPECT_EQ(all[all.size() - 2].text, "F1");
    }
    upload_stats_block tls, plain;
    // Both uploads went to plain http locations, so the plain block counts them: 2 uploads of
    // 16384 + 16385 = 32769 bytes, none still in progress.
    upload_stats_get(&tls, &plain);
    EXPECT_EQ(plain.uploaded, 2u);
    EXPECT_EQ(plain.bytes, 16384u + 16385u);
    EXPECT_EQ(plain.in_progress, 0u);
}

TEST_F(CloudUpload, aFileThatGrowsAfterItWasMeasuredSendsOnlyWhatWasAnnounced)
{
    replies({location(1), accepted(1)});
    std::string bytes = pattern(20000);
    std::string path = folder.write("growing", bytes);
    kwvapora_file_upload_t record{"samples", path.c_str(), nullptr, nullptr};
    upload_request *upload = nullptr;
    ASSERT_EQ(upload_request_new_file(handle, &record, Events::record, &events, &upload), 0);
    // The file grows by 30000 bytes after preparation measured 20000; only the measured 20000
    // bytes go out, and the final event reports 20000.
    std::ofstream(path, std::ios::binary | std::ios::app) << pattern(30000);
    ASSERT_EQ(upload_request_run_sync(upload), 0);
    auto requests = cloud.waitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(bodyOf(requests[1]), bytes);
    EXPECT_EQ(events.all().back().bytes, 20000u);
}

TEST_F(CloudUpload, memoryAndGeneratorSourcesSendTheirBytes)
{
    replies({location(1), accepted(1), location(2), accepted(2)});
    std::string block = pattern(40000);
    kwvapora_mem_upload_t memory{"samples", "sig", "{\"n\":1}", block.data(), block.size()};
    ASSERT_EQ(upload_mem_run(handle, &memory, Events::record, &events), 0);
    // 33000 bytes cross two chunk boundaries, at 16384 and 32768, so phase 2 appears twice in the
    // list below.
    GeneratorUpload generated{{pattern(33000)}};
    kwvapora_gen_upload_t stream{"samples", nullptr, nullptr, 33000, GeneratorUpload::read};
    ASSERT_EQ(upload_gen_run(handle, &stream, GeneratorUpload::record, &generated), 0);
    auto requests = cloud.waitForRequests(4);
    ASSERT_EQ(requests.size(), 4u);
    // With a signature and metadata, the add body ends with the sig field followed by the metadata
    // object.
    EXPECT_NE(bodyOf(requests[0]).find(",\"sig\":\"sig\",\"metadata\":{\"n\":1}}}"), std::string::npos);
    EXPECT_EQ(bodyOf(requests[1]), block);
    EXPECT_EQ(bodyOf(requests[3]), generated.generator.stream);
    EXPECT_EQ(phases(generated.events.all()), (std::vector<uint32_t>{0, 1, 2, 2, 4, 3}));
}

TEST_F(CloudUpload, theSixExportsUploadTheirSources)
{
    std::vector<std::string> list;
    for (int n = 1; n <= 6; ++n) {
        list.push_back(location(n));
        list.push_back(accepted(n));
    }
    replies(list);
    std::string bytes = pattern(5000);
    std::string path = folder.write("five-thousand", bytes);
    kwvapora_file_upload_t file{"samples", path.c_str(), nullptr, nullptr};
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, bytes.data(), bytes.size()};
    // Each generator upload has its own stream and its own events, so waitForEnds(1) on
    // generatedAsync counts only that upload's end.
    GeneratorUpload generated{{bytes}}, generatedAsync{{bytes}};
    kwvapora_gen_upload_t stream{"samples", nullptr, nullptr, bytes.size(), GeneratorUpload::read};
    EXPECT_EQ(kwvapora_file_upload(handle, &file, Events::record, &events), 0);
    EXPECT_EQ(kwvapora_mem_upload(handle, &memory, Events::record, &events), 0);
    EXPECT_EQ(kwvapora_gen_upload(handle, &stream, GeneratorUpload::record, &generated), 0);
    EXPECT_EQ(kwvapora_file_upload_async(handle, &file, Events::record, &events), 0);
    EXPECT_EQ(kwvapora_mem_upload_async(handle, &memory, Events::record, &events), 0);
    EXPECT_EQ(kwvapora_gen_upload_async(handle, &stream, GeneratorUpload::record, &generatedAsync), 0);
    // Four ends report to `events`: the two synchronous file and memory uploads, already over, and
    // their two asynchronous copies on the upload thread.
    events.waitForEnds(4);
    generatedAsync.events.waitForEnds(1);
    auto requests = cloud.waitForRequests(12);
    ASSERT_EQ(requests.size(), 12u);
    // Each of the six uploads makes an add request and then a body request, so the 12 recorded
    // requests hold the bodies at odd indices.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bodyOf(requests[2 * i + 1]), bytes) << i;
    // A null handle or a null record is refused with 22.
    EXPECT_EQ(kwvapora_mem_upload(nullptr, &memory, nullptr, nullptr), 22);
    EXPECT_EQ(kwvapora_gen_upload_async(handle, nullptr, nullptr, nullptr), 22);
}

TEST_F(CloudUpload, aStopAtTheLocationSendsNoBody)
{
    replies({location(1), accepted(1)});
    std::string path = folder.write("sample", "0123456789");
    kwvapora_file_upload_t record{"samples", path.c_str(), nullptr, nullptr};
    // The first event, phase 0, gets 1 back from the callback. The run then ends with 125 after
    // the add request alone, so no body was sent.
    events.stopAt = UPLOAD_PHASE_LOCATION;
    EXPECT_EQ(upload_file_run(handle, &record, Events::record, &events), 125);
    EXPECT_EQ(phases(events.all()), std::vector<uint32_t>{0});
    EXPECT_EQ(cloud.recorded().size(), 1u);
}

TEST_F(CloudUpload, aRefusalNamesTheServiceMessageAndTheFileIsDeletedAnyway)
{
    replies({R"({"headers":["Content-Type: application/json"],"body":"{\"error\":{\"message\":\"no room\"}}"})"});
    // The add is refused with the service's message, yet the file is deleted because deletion was
    // asked for.
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_DELETE_UPLOAD, 1), 0);
    std::string path = folder.write("sample", "0123456789");
    kwvapora_file_upload_t record{"samples", path.c_str(), nullptr, nullptr};
    EXPECT_EQ(upload_file_run(handle, &record, Events::record, &events), 1001);
    auto all = events.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, 1001);
    EXPECT_EQ(all[0].text, "no room");
    EXPECT_FALSE(exists(path));
}

TEST_F(CloudUpload, anEmptyAddReplyIsRefusedWith22)
{
    replies({R"({"headers":["Content-Type: application/json"],"body":""})"});
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, "0123456789", 10};
    EXPECT_EQ(upload_mem_run(handle, &memory, Events::record, &events), 22);
    // The queued copy is accepted with 0 and reports the same 22 only through its event, the
    // second end collected.
    EXPECT_EQ(upload_mem_queue(handle, &memory, Events::record, &events), 0);
    auto all = events.waitForEnds(2);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].code, 22);
}

TEST_F(CloudUpload, plainLocationsNeedPermission)
{
    replies({location(1)});
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_ALLOW_PLAIN_TEXT_UPLOAD, 0), 0);
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, "0123456789", 10};
    // The location is plain http while plain uploads are off, so the run gives 1002, and
    // refused_plain is counted in the first statistics block.
    EXPECT_EQ(upload_mem_run(handle, &memory, Events::record, &events), 1002);
    upload_stats_block tls;
    upload_stats_get(&tls, nullptr);
    EXPECT_EQ(tls.refused_plain, 1u);
}

TEST_F(CloudUpload, aReleaseCallbackGetsTheBlockBackWhenDeletionIsAsked)
{
    replies({location(1), accepted(1)});
    // Static because the release lambda must capture nothing to convert to the callback's
    // function-pointer type.
    static std::vector<const void *> released;
    released.clear();
    auto release = [](const void *data, void *) { released.push_back(data); };
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_DELETE_UPLOAD_CB, (kwvapora_delete_upload_cb_t)release,
                                  nullptr),
              0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_DELETE_UPLOAD, 1), 0);
    std::string block = pattern(100);
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    ASSERT_EQ(upload_mem_run(handle, &memory, nullptr, nullptr), 0);
    // Exactly one release, with the block's own data pointer.
    EXPECT_EQ(released, std::vector<const void *>{block.data()});
}

// Interim replies are no answer: the upload's read/write time-out runs on
// through them instead of starting again with each. Were it restarted, the
// server's last interim reply (after 20 s) would be followed by its
// acceptance and the upload would succeed.
TEST_F(CloudUpload, interimRepliesDoNotHoldTheUploadPastItsTimeout)
{
    // The acceptance comes after 100 interim replies, one every 200 ms, which is 20 s. With a
    // read/write time-out of 1, the upload ends with 110 before the acceptance arrives.
    replies({location(1), accepted(1, R"(,"interim":{"count":100,"every_ms":200})")});
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, 1), 0);
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, "0123456789", 10};
    EXPECT_EQ(upload_mem_run(handle, &memory, Events::record, &events), 110);
    auto all = events.all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().code, 110);
}

TEST_F(CloudUpload, queuedUploadsRunOneAfterTheOther)
{
    replies({location(1), accepted(1), location(2), accepted(2), location(3), accepted(3)});
    std::string a = pattern(100), b = pattern(20000), c = pattern(300);
    kwvapora_mem_upload_t first{"samples", nullptr, nullptr, a.data(), a.size()};
    kwvapora_mem_upload_t second{"samples", nullptr, nullptr, b.data(), b.size()};
    GeneratorUpload generated{{c}};
    kwvapora_gen_upload_t third{"samples", nullptr, nullptr, c.size(), GeneratorUpload::read};
    ASSERT_EQ(upload_mem_queue(handle, &first, Events::record, &events), 0);
    ASSERT_EQ(upload_mem_queue(handle, &second, Events::record, &events), 0);
    // Its digest is read on the upload thread, when its turn comes.
    ASSERT_EQ(upload_gen_queue(handle, &third, GeneratorUpload::record, &generated, true), 0);
    // The generator upload reports to its own events, so its end is waited for apart from the two
    // memory uploads' ends.
    auto all = events.waitForEnds(2);
    auto last = generated.events.waitForEnds(1);
    all.insert(all.end(), last.begin(), last.end());
    auto requests = cloud.waitForRequests(6);
    ASSERT_EQ(requests.size(), 6u);
    const std::string *bodies[] = {&a, &b, &c};
    // Each upload's add and body come together before the next starts: the add at 2i, the body at
    // 2i+1, with /up/ numbers in queue order.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[2 * i].substr(0, 22), "POST /quorvane/manager") << i;
        EXPECT_NE(bodyOf(requests[2 * i]).find(upload_md5_hex(bodies[i]->data(), bodies[i]->size())),
                  std::string::npos);
        EXPECT_EQ(requests[2 * i + 1].substr(0, 10), "POST /up/" + std::to_string(i + 1)) << i;
        EXPECT_EQ(bodyOf(requests[2 * i + 1]), *bodies[i]);
    }
    std::vector<std::string> finished;
    for (const Event &event : all)
        if (event.phase == UPLOAD_PHASE_FINISHED)
            finished.push_back(event.text);
    EXPECT_EQ(finished, (std::vector<std::string>{"ok 1", "ok 2", "ok 3"}));
}

TEST_F(CloudUpload, closingTheHandleWhileTheLocationIsAwaitedEndsTheUploadWith125)
{
    // The location reply is delayed 600 ms. uninit must return within 500 ms, so it does not wait
    // for that reply, and the upload ends in the location phase with 125.
    replies({R"({"delay_ms":600,"headers":["Content-Type: application/json"],"body":"{}"})"});
    std::string block = pattern(100);
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    ASSERT_EQ(upload_mem_queue(handle, &memory, Events::record, &events), 0);
    cloud.waitForRequests(1);
    testsupport::LoadAdjustedStopwatch stopwatch;
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    handle = nullptr;
    EXPECT_LT(stopwatch.elapsed(), std::chrono::milliseconds(500));
    auto all = events.waitForEnds(1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].phase, UPLOAD_PHASE_LOCATION);
    EXPECT_EQ(all[0].code, 125);
}

TEST_F(CloudUpload, closingTheHandleEndsItsWaitingUploadsToo)
{
    replies({R"({"delay_ms":600,"headers":["Content-Type: application/json"],"body":"{}"})"});
    std::string block = pattern(100);
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    // Three uploads are queued, but only the first reaches the cloud: one recorded request.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(upload_mem_queue(handle, &memory, Events::record, &events), 0);
    cloud.waitForRequests(1);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    handle = nullptr;
    auto all = events.waitForEnds(3);
    ASSERT_EQ(all.size(), 3u);
    std::vector<uint32_t> endPhases;
    for (const Event &event : all) {
        EXPECT_EQ(event.code, 125);
        endPhases.push_back(event.phase);
    }
    std::sort(endPhases.begin(), endPhases.end());
    // The two that waited never started; the active one ends when its location arrives.
    EXPECT_EQ(endPhases, (std::vector<uint32_t>{0, 1, 1}));
    EXPECT_EQ(cloud.recorded().size(), 1u);
}

TEST_F(CloudUpload, waitingForUploadsHoldsTheCloseUntilTheUploadEnds)
{
    // With CTX_WAIT_4_UPLOADS, uninit returns only after the upload has ended: its event is
    // already there without waiting. The "{}" location reply, sent after 300 ms, ends it with
    // 1001.
    replies({R"({"delay_ms":300,"headers":["Content-Type: application/json"],"body":"{}"})"});
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_CTX_WAIT_4_UPLOADS, 1), 0);
    std::string block = pattern(100);
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    ASSERT_EQ(upload_mem_queue(handle, &memory, Events::record, &events), 0);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    handle = nullptr;
    auto all = events.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, 1001);
}

TEST_F(CloudUpload, closingTheHandleWhileTheBodyIsSentEndsTheUploadWith125)
{
    // The acceptance is delayed 3000 ms. uninit must return in under 2000 ms, and the upload ends
    // in the finished phase with 125.
    replies({location(1), accepted(1, R"(,"delay_ms":3000)")});
    std::string block = pattern(100);
    kwvapora_mem_upload_t memory{"samples", nullptr, nullptr, block.data(), block.size()};
    ASSERT_EQ(upload_mem_queue(handle, &memory, Events::record, &events), 0);
    // Waiting for both requests makes sure the body request reached the cloud before the handle is
    // closed.
    cloud.waitForRequests(2);
    testsupport::LoadAdjustedStopwatch stopwatch;
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    handle = nullptr;
    EXPECT_LT(stopwatch.elapsed(), std::chrono::milliseconds(2000));
    auto all = events.waitForEnds(1);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().phase, UPLOAD_PHASE_FINISHED);
    EXPECT_EQ(all.back().code, 125);
}

} // namespace
