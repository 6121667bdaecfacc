/*
 * Unit tests for the library's helpers: encoding, parsing and validation functions, the string
 * hash table, the process-wide disabled-services registry, the file log, the callback list and the
 * connection-pool statistics. Most tests call one function with chosen inputs and compare exact
 * results, so the expected numbers double as worked examples of each function's rules. The
 * disabled-services registry, the log level and the global log are shared by the whole process.
 * The log tests restore the previous level and only tear a log down when no global log existed
 * before they started.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "global_state.h"
#include "kwvc_utils.h"
#include "response.h"
#include "settings.h"
#include "unix/kwvc_log.h"
#include "unix/unix_error.h"
#include "user_context.h"

namespace {

TEST(Base64, encodesWithoutTerminatorAndDecodesStrictly)
{
    // Prefilling with '#' shows how many bytes the encoder writes, and that it adds no terminating
    // NUL.
    char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(kwvc_base64_encode(out, "abc", 3), 4u);
    EXPECT_EQ(std::string(out, 5), "YWJj#");
    // A null output buffer makes the encoder return only the length it would need.
    EXPECT_EQ(kwvc_base64_encode(nullptr, "ab", 2), 4u);
    EXPECT_EQ(kwvc_base64_encode(nullptr, "", 0), 0u);
    char decoded[16];
    const char *wrapped = "YWJj\r\nZGU=";
    // The CRLF between groups is skipped, and "ZGU=" decodes to two bytes, giving 3 + 2 = 5.
    EXPECT_EQ(kwvc_base64_decode(decoded, wrapped, strlen(wrapped)), 5u);
    EXPECT_EQ(std::string(decoded, 5), "abcde");
    // A character outside the alphabet makes the whole decode return 0.
    EXPECT_EQ(kwvc_base64_decode(decoded, "YW*j", 4), 0u);
    EXPECT_EQ(kwvc_base64_decode(nullptr, "YWJjZA==", 8), 4u);
}

TEST(HostAndPort, acceptsOnlyValidHostsAndPorts)
{
    char *host = nullptr;
    // Starting at 1 proves that a host without a port actually writes 0.
    uint16_t port = 1;
    EXPECT_EQ(get_host_and_port("cloud.example", &host, &port), 0);
    EXPECT_STREQ(host, "cloud.example");
    EXPECT_EQ(port, 0);
    // The host string is allocated for the caller, who must free it.
    free(host);
    EXPECT_EQ(get_host_and_port("a-b.c:65535", &host, &port), 0);
    EXPECT_EQ(port, 65535);
    free(host);
    std::string longHost(254, 'a');
    // Each of these returns 22, the Linux EINVAL value: a zero or out-of-range port, an empty host
    // or port, a sign, a non-digit, or an underscore in the host.
    for (const char *bad : {"h:0", "h:65536", "under_score", "h:", ":80", "h:-1", "h:8o"})
        EXPECT_EQ(get_host_and_port(bad, &host, &port), 22) << bad;
    // A 254-character host is over the accepted length.
    EXPECT_EQ(get_host_and_port(longHost.c_str(), &host, &port), 22);
}

// 0x340BC6D9 is the bitwise inverse of the usual CRC-32 check value 0xCBF43926 for "123456789".
TEST(Crc32, storesTheComplementOfTheUsualCheckValue) { EXPECT_EQ(kwvc_crc32("123456789", 9), 0x340BC6D9u); }

TEST(HashTable, growsAndShrinksByLinearHashing)
{
    // The table starts with 2 buckets; setting key_free lets the table free the strdup'd keys.
    kwvc_hash_table *table = kwvc_hash_create_string(2);
    table->key_free = free;
    std::set<std::string> keys;
    for (int i = 0; i < 200; ++i) {
        std::string key = "service/" + std::to_string(i);
        keys.insert(key);
        // Storing i + 1 keeps every value non-null, so a miss can't be mistaken for a stored
        // value.
        ASSERT_EQ(kwvc_hash_insert(table, strdup(key.c_str()), (void *)(intptr_t)(i + 1)), 0);
    }
    uint32_t grown = kwvc_hash_bucket_count(table);
    EXPECT_GT(grown, 4u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(kwvc_hash_find(table, ("service/" + std::to_string(i)).c_str()), (void *)(intptr_t)(i + 1));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(kwvc_hash_remove(table, ("service/" + std::to_string(i)).c_str()), (void *)(intptr_t)(i + 1));
    EXPECT_EQ(table->count, 0);
    // After the table is emptied, the bucket count must fall below its grown size.
    EXPECT_LT(kwvc_hash_bucket_count(table), grown); // emptied buckets undo splits
    kwvc_hash_destroy(table, free, nullptr);
}

TEST(JsonQuote, escapesCallerText)
{
    std::string out;
    kwvc_json_quote(out, "a\"b\\c\n\x01");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(FallbackDelay, halfwayBetweenTheServersAndTheLimit)
{
    // 525 lies midway between the second argument, 50, and the limit, 1000.
    EXPECT_EQ(kwvc_fallback_delay(100, 50, 1000), 525u);
    EXPECT_EQ(kwvc_fallback_delay(100, 50, 320), 200u);
    EXPECT_EQ(kwvc_fallback_delay(100, 50, 240), 0u);
    EXPECT_EQ(kwvc_fallback_delay(100, 50, 150), 0u);
    // Unknown averages are all-ones: no wrap-around into a tiny delay.
    EXPECT_EQ(kwvc_fallback_delay(0xFFFFFFFFu, 0xFFFFFFFFu, 5000), 0u);
}

TEST(Bool, wordsAndLetters)
{
    bool value = false;
    // A leading space is skipped, case is ignored, and a single letter may be followed by other
    // text ("  y more").
    for (const char *yes : {"1", "y", "Y", "yes", "TRUE", "  y more"}) {
        EXPECT_EQ(kwvc_parse_bool(yes, &value), 0) << yes;
        EXPECT_TRUE(value) << yes;
    }
    for (const char *no : {"0", "n", "No", "false"}) {
        EXPECT_EQ(kwvc_parse_bool(no, &value), 0) << no;
        EXPECT_FALSE(value) << no;
    }
    // An empty string, an unknown digit, and a word with extra letters ("yess") are all rejected.
    for (const char *bad : {"nope", "2", "", "yess"})
        EXPECT_EQ(kwvc_parse_bool(bad, &value), 22) << bad;
}

TEST(HeaderValue, characterRule)
{
    EXPECT_TRUE(kwvc_header_value_valid("abc\tdef"));
    // A CRLF followed by a space (a folded line) is accepted, but a trailing bare newline is not.
    EXPECT_TRUE(kwvc_header_value_valid("a\r\n b"));
    // 0x15 passes while 0x14 fails, so the lower limit for control bytes lies between them; DEL
    // and bytes of 0x80 and above are refused.
    EXPECT_TRUE(kwvc_header_value_valid("\x15 passes"));
    EXPECT_FALSE(kwvc_header_value_valid("ends\n"));
    EXPECT_FALSE(kwvc_header_value_valid("del\x7f"));
    EXPECT_FALSE(kwvc_header_value_valid("high\xc3\xa9"));
    EXPECT_FALSE(kwvc_header_value_valid("\x14"));
}

TEST(IdFilePath, replacesTheLastExtension)
{
    char *path = nullptr;
    ASSERT_EQ(kwvc_id_file_path("/etc/kw/settings.ini", "uuid", &path), 0);
    EXPECT_STREQ(path, "/etc/kw/settings.uuid");
    free(path);
    // The dot in "app.d" is in a directory, so ".uuid" is appended instead of replacing anything.
    ASSERT_EQ(kwvc_id_file_path("/etc/app.d/settings", "uuid", &path), 0);
    EXPECT_STREQ(path, "/etc/app.d/settings.uuid");
    free(path);
    EXPECT_EQ(kwvc_id_file_path("", "uuid", &path), 22);
    EXPECT_EQ(kwvc_id_file_path("/x.ini", "", &path), 22);
}

TEST(DisabledServices, batchPrefixOneWayAndExpiry)
{
    // The registry is process-wide, so entries set here persist for later tests.
    disabled_services_set("svc/one", 30);
    EXPECT_TRUE(disabled_services_check("svc/one"));
    // Disabling a plain name also covers its "batch/" form.
    EXPECT_TRUE(disabled_services_check("batch/svc/one"));
    disabled_services_set("batch/svc/two", 30);
    EXPECT_TRUE(disabled_services_check("batch/svc/two"));
    // The rule runs one way: disabling the batch form leaves the plain name enabled.
    EXPECT_FALSE(disabled_services_check("svc/two"));
    disabled_services_set("svc/short", 0);
    // A duration of 0 leaves the name enabled.
    EXPECT_FALSE(disabled_services_check("svc/short"));
}

TEST(TooManyRequests, disableTimeIsCheckedAndClamped)
{
    // When the flag is false the first value is used; when it is true the second is used, even if
    // the first is set.
    EXPECT_EQ(e429_disable_seconds(30, 0, false), 30u);
    EXPECT_EQ(e429_disable_seconds(30, 5, true), 5u);
    // A zero or negative value falls back to 1800 seconds.
    EXPECT_EQ(e429_disable_seconds(0, 0, false), 1800u);
    EXPECT_EQ(e429_disable_seconds(-7, 0, false), 1800u);
    EXPECT_EQ(e429_disable_seconds(30, -1, true), 1800u);
    // A huge value is clamped to 4294967, which is UINT32_MAX divided by 1000.
    EXPECT_EQ(e429_disable_seconds(0, INT64_MAX, true), 4294967u);
}

TEST(SystemErrors, mapByNameWithADefault)
{
    // Known errno values map to their Linux numbers.
    EXPECT_EQ(map_system_error(ECONNREFUSED, 1), 111);
    EXPECT_EQ(map_system_error(EAGAIN, 1), 11);
    EXPECT_EQ(map_system_error(ENOTEMPTY, 1), 39);
    // An errno without a mapping returns the given default.
    EXPECT_EQ(map_system_error(EXDEV, 10012), 10012);
}

TEST(Log, linesAreCutAtTheLineLimitAndFiltered)
{
    char path[] = "/tmp/kwvc-line-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    kwvc_log_t *previous = g_kwvc_log;
    kwvc_log_t *log = log_init_file(path);
    ASSERT_NE(log, nullptr);
    unsigned level = kwvc_log_get_level();
    kwvc_log_set_level(3);
    std::string message(2000, 'm');
    // With level 3, this line is written but cut off, so the file ends at 1024 bytes.
    kwvc_log(log, 3, "%s\n", message.c_str());
    // Level 4 is above the current level and is dropped.
    kwvc_log(log, 4, "hidden\n");
    kwvc_log_set_level(99);
    // Levels above 7 are clamped to 7.
    EXPECT_EQ(kwvc_log_get_level(), 7u);
    kwvc_log_set_level(level);
    struct stat st;
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_EQ(st.st_size, 1024);
    if (!previous)
        log_uninit(log);
    unlink(path);
}

} // namespace

namespace {

// Passed as user_data so the callback can reach its own list and count its calls.
struct ListProbe {
    kwvc_list *list;
    int calls = 0;
};
ListProbe *probe = nullptr;
int lateCalls = 0;

void lateCallback(void *) { ++lateCalls; }

// During its call, it removes itself from the list and adds lateCallback.
void selfRemovingCallback(void *user_data)
{
    auto *p = static_cast<ListProbe *>(user_data);
    ++p->calls;
    del_generic_cb(p->list, selfRemovingCallback);
    add_generic_cb(p->list, lateCallback, nullptr, nullptr, nullptr);
}

TEST(CallbackList, entriesMayRemoveThemselvesAndAddOthersWhileCalled)
{
    kwvc_list list;
    kwvc_list_init(&list);
    ListProbe p{&list};
    ASSERT_EQ(add_generic_cb(&list, selfRemovingCallback, &p, nullptr, nullptr), 0);
    call_callback_list(&list);
    EXPECT_EQ(p.calls, 1);
    // A callback added while the list is being called doesn't run in that same pass.
    EXPECT_EQ(lateCalls, 0); // added during the pass: not called in it
    call_callback_list(&list);
    EXPECT_EQ(p.calls, 1);   // removed after its call
    EXPECT_EQ(lateCalls, 1);
    EXPECT_EQ(del_generic_cb(&list, selfRemovingCallback), 2);
    EXPECT_EQ(del_generic_cb(&list, lateCallback), 0);
    EXPECT_TRUE(kwvc_list_empty(&list));
}

} // namespace

#include <fstream>

#include "conn_pool.h"

namespace {

TEST(PoolStatistics, countsAndTheSummaryLine)
{
    request_stats stats;
    request_stats_init(&stats);
    uint32_t failures = 0;
    for (int i = 0; i < 3; ++i)
        request_stats_count(&stats, 0, 100, &failures);
    // Code 110 counts as a timeout and raises the consecutive-failure count.
    request_stats_count(&stats, 110, 900, &failures);
    EXPECT_EQ(failures, 1u);
    request_stats_count(&stats, 20013, 5, &failures);
    EXPECT_EQ(failures, 2u);
    // Code 125 leaves the failure count unchanged, while 20034 resets it to 0.
    request_stats_count(&stats, 125, 5, &failures);
    EXPECT_EQ(failures, 2u);
    request_stats_count(&stats, 20034, 5, &failures);
    EXPECT_EQ(failures, 0u);

    request_stats four;
    request_stats_init(&four);
    for (int i = 0; i < 3; ++i)
        request_stats_count(&four, 0, 100, &failures);
    request_stats_count(&four, 110, 900, &failures);
    char path[] = "/tmp/kwvc-stats-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    kwvc_log_t *previous = g_kwvc_log;
    ASSERT_NE(log_init_file(path), nullptr);
    dump_pool_stats(&four, "cloud.example", "(primary)");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("cloud.example (primary)"), std::string::npos);
    // "received 3 in 300 avg speed 100" counts only the three successes (3 × 100); the timeout's
    // 900 adds only to TOTAL.
    EXPECT_NE(text.find("requests: ok 3, timeout 1, 404 0, 4xx 0, 5xx 0, err 0 , TOTAL 4 ( received 3 in 300 avg speed 100)"),
              std::string::npos);
    if (!previous)
        log_uninit(g_kwvc_log);
    unlink(path);
}

} // namespace
