// Runs every scenario file of tests/libkwvc/scenarios against the library
// and the local test cloud: the request made, the bytes the cloud received,
// the result code and the parts of the answer.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <gtest/gtest.h>
#include <jansson.h>
#include <mutex>
#include <string>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "support/Patience.h"

using kwvctest::CloudServer;

namespace {

// Every scenario path is built from this folder, so test names and the files read by each test
// share one root.
std::string scenarioFolder() { return kwvctest::sourcePath("tests/libkwvc/scenarios"); }

// Collects the base names of the folder's ".json" files, sorted so that the test order does not
// depend on the order readdir returns entries in; a missing folder gives an empty list.
std::vector<std::string> scenarioNames()
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(scenarioFolder().c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The length test skips a file named only ".json", which would give an empty test
            // name.
            if (name.size() > 5 && name.substr(name.size() - 5) == ".json")
                names.push_back(name.substr(0, name.size() - 5));
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Scenario texts stand for bytes: code points 0 to 255.
std::string bytesOf(json_t *value)
{
    // An object {"hex": ...} is read two digits at a time, so a trailing odd digit is dropped.
    if (json_is_object(value)) {
        std::string hex = json_string_value(json_object_get(value, "hex"));
        std::string out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
        return out;
    }
    // An array joins the bytes of its pieces in order, so a scenario may mix plain text and hex.
    if (json_is_array(value)) {
        std::string out;
        size_t index;
        json_t *piece;
        json_array_foreach(value, index, piece) out += bytesOf(piece);
        return out;
    }
    // The length comes from jansson, not strlen, because the file is loaded with JSON_ALLOW_NUL
    // and a text may hold a NUL byte.
    const auto *utf8 = reinterpret_cast<const unsigned char *>(json_string_value(value));
    size_t length = json_string_length(value);
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = utf8[i];
        if (c < 0x80) {
            out += (char)c;
        } else {
            // A code point from 128 to 255 is two UTF-8 bytes: C3 A9 gives (0x03 << 6) | 0x29 =
            // 0xE9, one byte.
            out += (char)(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
            ++i;
        }
    }
    return out;
}

// Puts the cloud's port, known only at run time, wherever an expected request names "{port}"; the
// number inserted holds no marker, so the loop ends.
std::string withPort(std::string text, int port)
{
    const std::string marker = "{port}";
    for (size_t at; (at = text.find(marker)) != std::string::npos;)
        text.replace(at, marker.size(), std::to_string(port));
    return text;
}

// A null response gives no parts, and a part with null data becomes an empty string, so the two
// compare equal to a scenario that lists nothing there.
std::vector<std::string> partsOf(const kwvapora_response_t *response)
{
    std::vector<std::string> parts;
    for (uint32_t i = 0; response && i < response->count; ++i) {
        const char *data = static_cast<const char *>(KWVAPORA_RESPONSE_PART(response, i));
        uint32_t length = KWVAPORA_RESPONSE_PART_LENGTH(response, i);
        parts.emplace_back(data ? std::string(data, length) : std::string());
    }
    return parts;
}

// Shared between the test thread and the library's callback thread, and guarded by its mutex;
// calls stays 0 until the callback has run.
struct AsyncResult {
    std::mutex mutex;
    std::condition_variable done;
    int calls = 0;
    int rc = -1;
    std::vector<std::string> parts;
};

// Copies the answer out under the lock and frees the response at once, so the waiting test reads
// only its own copy.
void collect(kwvapora_response_t *response, void *user_data)
{
    auto *result = static_cast<AsyncResult *>(user_data);
    std::lock_guard<std::mutex> lock(result->mutex);
    result->calls++;
    result->rc = response ? response->rc : 12;
    result->parts = partsOf(response);
    kwvapora_free_response(response);
    result->done.notify_all();
}

// One cloud for every scenario: loading a scenario resets what it recorded.
CloudServer &sharedCloud()
{
    // A function-local static is built on first use and lives until exit, so every scenario talks
    // to the same listening port.
    static CloudServer cloud;
    return cloud;
}

// The request's time limit: a number of milliseconds, or "patience" for a
// scenario that tests no time limit but whose answer is real work (a bomb
// inflated to the library's bound): a loaded machine, slower still under the
// sanitizers, makes that work late, and only a hang should end it.
uint32_t timeLimitOf(json_t *request)
{
    json_t *limit = json_object_get(request, "timeout_ms");
    if (json_is_string(limit) && std::string(json_string_value(limit)) == "patience")
        return (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(testsupport::patience()).count();
    // A missing or non-integer value reads as 0 in jansson.
    return (uint32_t)json_integer_value(limit);
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, behavesAsWritten)
{
    std::string path = scenarioFolder() + "/" + GetParam() + ".json";
    json_error_t error;
    json_t *scenario = json_load_file(path.c_str(), JSON_ALLOW_NUL, &error);
    ASSERT_NE(scenario, nullptr) << error.text;
    CloudServer &cloud = sharedCloud();
    // Loaded before the library is set up, so requests recorded for an earlier scenario are not
    // counted for this one.
    cloud.loadScenario(path);

    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    // Points the library at the local cloud instead of a real one.
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);

    json_t *request = json_object_get(scenario, "request");
    std::string api = json_string_value(json_object_get(request, "api"));
    std::vector<std::string> parts;
    size_t index;
    json_t *part;
    json_array_foreach(json_object_get(request, "parts"), index, part) parts.push_back(bytesOf(part));
    // These pointers point into parts, which must stay unchanged while record is in use.
    std::vector<const void *> pointers;
    std::vector<uint32_t> lengths;
    for (const std::string &p : parts) {
        pointers.push_back(p.data());
        lengths.push_back((uint32_t)p.size());
    }
    kwvapora_request_t record{};
    record.name = json_string_value(json_object_get(request, "name"));
    record.timeout_ms = timeLimitOf(request);
    record.count = (uint32_t)parts.size();
    // One part is passed directly as its bytes and size; several go as an array of pointers with
    // their lengths; with none, data and length stay zero.
    if (parts.size() == 1) {
        record.data = parts[0].data();
        record.length = parts[0].size();
    } else if (parts.size() > 1) {
        record.data = pointers.data();
        record.length = KWVAPORA_LENGTHS(lengths.data());
    }
    // "expect_rc" is one code for every round, or a list with one per round.
    json_t *expectRc = json_object_get(scenario, "expect_rc");
    json_t *expectedParts = json_object_get(scenario, "expect_parts");
    // A missing "repeat" reads as 0, and the loop below still runs one round.
    json_int_t repeat = json_integer_value(json_object_get(request, "repeat"));
    if (json_is_array(expectRc))
        repeat = (json_int_t)json_array_size(expectRc);

    for (json_int_t round = 0; round < std::max<json_int_t>(repeat, 1); ++round) {
        int expectedRc = (int)json_integer_value(json_is_array(expectRc) ? json_array_get(expectRc, (size_t)round)
                                                                          : expectRc);
        int rc;
        std::vector<std::string> got;
        if (api == "ask" || api == "ask_json" || api == "ask_bin") {
            kwvapora_response_t *response = nullptr;
            auto ask = api == "ask" ? kwvapora_ask : api == "ask_json" ? kwvapora_ask_json : kwvapora_ask_bin;
            rc = ask(handle, &record, &response);
            // Success and a response must come together: a failing call must leave the response
            // null.
            EXPECT_EQ(rc == 0, response != nullptr);
            got = partsOf(response);
            kwvapora_free_response(response);
        } else if (api == "ask_async") {
            AsyncResult result;
            rc = kwvapora_ask_async(handle, &record, collect, &result);
            if (rc == 0) {
                std::unique_lock<std::mutex> lock(result.mutex);
                // Waits at most the patience time for the callback, so a hang fails the test
                // instead of blocking it.
                ASSERT_TRUE(result.done.wait_for(lock, testsupport::patience(), [&] { return result.calls > 0; }));
                rc = result.rc;
                got = result.parts;
            }
        } else {
            auto push = api == "push_info" ? kwvapora_push_info : api == "push_json" ? kwvapora_push_json
                                                                                     : kwvapora_push_bin;
            rc = push(handle, &record);
            // A push returns without an answer, so the round waits until the cloud has received a
            // request.
            if (rc == 0)
                cloud.waitForRequests(1);
        }
        EXPECT_EQ(rc, expectedRc) << kwvapora_text(rc);
        // Parts are compared only on success; a failing round is judged by its code alone.
        if (expectedParts && rc == 0) {
            std::vector<std::string> want;
            json_array_foreach(expectedParts, index, part) want.push_back(bytesOf(part));
            EXPECT_EQ(got, want);
        }
    }

    json_t *expectedRequests = json_object_get(scenario, "expect_requests");
    if (expectedRequests) {
        std::vector<std::string> want;
        // Compared once after all rounds, so it lists the requests of every round in order.
        json_array_foreach(expectedRequests, index, part) want.push_back(withPort(bytesOf(part), cloud.port()));
        EXPECT_EQ(cloud.waitForRequests(want.size()), want);
    }
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    json_decref(scenario);
}

// Each test takes its scenario's file name, so file names must be valid Google Test names:
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, Scenario, ::testing::ValuesIn(scenarioNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

} // namespace
