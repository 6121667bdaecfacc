// The bootstrap's requests without a network: the configuration's typing
// rules, the genid reply, the benchmark's bookkeeping and the ordering of the
// candidates.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bootstrap_requests.h"
#include "conn_pool.h"
#include "unix/kwvc_log.h"

namespace {

// Collects the library's log lines while it lives.
class LogCapture {
public:
    // Saves whatever log sink is installed and puts this object's record in its place; the record
    // sends every line to write with this object as its context.
    LogCapture() : m_previous(g_kwvc_log)
    {
        m_record = {-1, 7, 0, write, this};
        g_kwvc_log = &m_record;
    }
    // Puts the saved sink back, so captures made inside one another must end in reverse order, and
    // none may outlive the test that made it.
    ~LogCapture() { g_kwvc_log = m_previous; }
    bool contains(const std::string &text) const { return m_text.find(text) != std::string::npos; }

private:
    // Appends exactly length bytes, so the library's lines need not end with a NUL.
    static void write(kwvc_log_t *log, const char *line, size_t length)
    {
        static_cast<LogCapture *>(log->context)->m_text.append(line, length);
    }
    kwvc_log_t *m_previous;
    kwvc_log_t m_record;
    std::string m_text;
};

// Records each reported candidate as host:port in the order the parser reports them; returning 0
// accepts the candidate.
struct Candidates {
    std::vector<std::string> entries;
    static int add(const char *host, uint16_t port, void *context)
    {
        static_cast<Candidates *>(context)->entries.push_back(std::string(host) + ":" + std::to_string(port));
        return 0;
    }
};

// Each test starts from the defaults set by kwvc_config_init and reuses one config across its
// parses, so a test can see what an earlier parse leaves behind.
class ConfigReply : public ::testing::Test {
protected:
    void SetUp() override { kwvc_config_init(&config); }
    void TearDown() override { kwvc_config_free_strings(&config); }
    int parse(const std::string &body) { return parse_kwvc_config(body.data(), body.size(), &config, Candidates::add, &found); }
    // present reads only the flag the latest parse set, while value reads the stored integer
    // whether or not that flag is set.
    bool present(kwvc_config_row row) const { return config.present[row] != 0; }
    int64_t value(kwvc_config_row row) const { return config.rows[row].integer; }
    kwvc_config config;
    Candidates found;
};

TEST_F(ConfigReply, eachRowTakesOnlyItsOwnType)
{
    LogCapture log;
    ASSERT_EQ(parse(R"({
        "servers": ["a.test:8443", "b.test", 5, "bad host:1", "c.test:99999", "d.test:"],
        "benchmark": false,
        "serverNameResolution": 0,
        "benchmarkInterval": 600,
        "benchmarkErrorInterval": "30",
        "benchmarkThreshold": -3,
        "disableThreshold": 2.5,
        "domainName": "cloud.test",
        "xConnectionState": 7,
        "roundRobin": "yes",
        "SSLSessionCache": {"enabled": true, "maxSessionsPerServer": 4, "sessionExpireTime": 1800},
        "Push": 5
    })"), 0);
    // Only strings with a well-formed host and, if any, a port in range are reported: 5, the host
    // with a space, port 99999 and the empty port after "d.test:" are dropped, and "b.test"
    // without a port is reported with port 0.
    EXPECT_EQ(found.entries, (std::vector<std::string>{"a.test:8443", "b.test:0"}));
    const struct {
        kwvc_config_row row;
        bool present;
        int64_t value;
    } rows[] = {
        {KWVC_CFG_BENCHMARK, true, 0},
        {KWVC_CFG_SERVER_NAME_RESOLUTION, true, 0},
        {KWVC_CFG_BENCHMARK_INTERVAL, true, 600},
        {KWVC_CFG_BENCHMARK_ERROR_INTERVAL, false, 60},
        {KWVC_CFG_BENCHMARK_THRESHOLD, true, 5}, // negative: logged, the old value stays, still present
        {KWVC_CFG_DISABLE_THRESHOLD, false, 10},
        {KWVC_CFG_X_CONNECTION_STATE, true, 1},
        {KWVC_CFG_ROUND_ROBIN, false, 0},
        {KWVC_CFG_SSL_CACHE_ENABLED, true, 1},
        {KWVC_CFG_SSL_CACHE_MAX_SESSIONS, true, 4},
        {KWVC_CFG_SSL_CACHE_EXPIRE_TIME, true, 1800},
        {KWVC_CFG_PUSH_TIMEOUT, false, 60},
    };
    for (const auto &r : rows) {
        // The row's key is streamed so that a failure names the option it concerns.
        EXPECT_EQ(present(r.row), r.present) << config.rows[r.row].key;
        EXPECT_EQ(value(r.row), r.value) << config.rows[r.row].key;
    }
    EXPECT_TRUE(present(KWVC_CFG_DOMAIN_NAME));
    EXPECT_STREQ(config.rows[KWVC_CFG_DOMAIN_NAME].text, "cloud.test");
    // The warning is matched word for word, level tag and function name included, so rewording the
    // message breaks this check.
    EXPECT_TRUE(log.contains("[WARN] load_integer: invalid negative value: -3 for 'benchmarkThreshold'"));
}

// When "servers" is not an array the parse still returns 0, but it marks no row present and
// reports no candidate.
TEST_F(ConfigReply, withoutAServerArrayNothingCounts)
{
    ASSERT_EQ(parse(R"({"servers": "a.test", "benchmark": false, "roundRobin": true})"), 0);
    EXPECT_TRUE(found.entries.empty());
    for (int row = 0; row < KWVC_CONFIG_OPTION_COUNT; ++row)
        EXPECT_FALSE(config.present[row]) << config.rows[row].key;
    // The false in the body is not applied, so benchmark keeps its default of 1.
    EXPECT_EQ(value(KWVC_CFG_BENCHMARK), 1);
}

// An undecodable body returns 20017 and logs the start of the quoted body.
TEST_F(ConfigReply, aBodyThatIsNoJsonIsADecodingError)
{
    LogCapture log;
    EXPECT_EQ(parse("<html>busy</html>"), 20017);
    EXPECT_TRUE(log.contains("cannot load json: '"));
    // A null body of length 0 gets the same 20017, and the callback is never called.
    EXPECT_EQ(parse_kwvc_config(nullptr, 0, &config, Candidates::add, &found), 20017);
    EXPECT_TRUE(found.entries.empty());
}

// Presence flags are reset by every parse but values are not: the 9 from the first reply stays
// after the second reply omits the row, and a text row is replaced by the newer reply's string.
TEST_F(ConfigReply, valuesOutliveTheConfigurationThatBroughtThem)
{
    ASSERT_EQ(parse(R"({"servers": [], "benchmarkThreshold": 9, "domainName": "one.test"})"), 0);
    ASSERT_EQ(parse(R"({"servers": [], "domainName": "two.test"})"), 0);
    EXPECT_FALSE(present(KWVC_CFG_BENCHMARK_THRESHOLD));
    EXPECT_EQ(value(KWVC_CFG_BENCHMARK_THRESHOLD), 9);
    EXPECT_STREQ(config.rows[KWVC_CFG_DOMAIN_NAME].text, "two.test");
    // Clears the presence flags and leaves the stored values alone.
    kwvc_config_clear_present(&config);
    EXPECT_FALSE(present(KWVC_CFG_DOMAIN_NAME));
}

// A value of 0 selects the fallback passed in (3300000 or 60000 ms), and any other value is
// multiplied by 1000, so 90 gives 90000.
TEST(ConfigValues, intervalsAndTheSessionExpiryRule)
{
    EXPECT_EQ(bootstrap_seconds_to_ms(0, BOOTSTRAP_DEFAULT_INTERVAL_MS), 3300000u);
    EXPECT_EQ(bootstrap_seconds_to_ms(90, BOOTSTRAP_DEFAULT_INTERVAL_MS), 90000u);
    EXPECT_EQ(bootstrap_seconds_to_ms(0, BOOTSTRAP_DEFAULT_PUSH_TIMEOUT_MS), 60000u);
    // 2^40 seconds is far past what 32 bits of milliseconds can hold; the result is clamped near
    // the top of the range.
    EXPECT_GE(bootstrap_seconds_to_ms(int64_t(1) << 40, 1), 4294967000u); // clamped, not wrapped
    // With the 3300 s default interval, an expiry of 1800 s applies, but 3600 s and 0 do not.
    EXPECT_FALSE(bootstrap_session_expiry_applies(3600, BOOTSTRAP_DEFAULT_INTERVAL_MS));
    EXPECT_TRUE(bootstrap_session_expiry_applies(1800, BOOTSTRAP_DEFAULT_INTERVAL_MS));
    EXPECT_FALSE(bootstrap_session_expiry_applies(0, BOOTSTRAP_DEFAULT_INTERVAL_MS));
}

// Only a 36-character hyphenated string is returned, in memory the caller frees; 32 characters
// without hyphens, a control character, a number and a body that is not JSON all give null.
TEST(GenidReply, keepsOnlyAUsableIdentifier)
{
    const std::string good = "0123abcd-0000-4000-8000-00000000abcd";
    const struct {
        std::string body;
        const char *uuid;
    } cases[] = {
        {R"({"uuid": ")" + good + R"("})", good.c_str()},
        {R"({"uuid": "0123abcd00004000800000000000abcd"})", nullptr}, // 32 characters
        {R"({"uuid": "0123abcd-0000-4000-8000-00000000abc\r"})", nullptr},
        {R"({"uuid": 5})", nullptr},
        {"not json", nullptr},
    };
    for (const auto &c : cases) {
        char *uuid = bootstrap_genid_uuid(c.body.data(), c.body.size());
        if (c.uuid)
            EXPECT_STREQ(uuid, c.uuid);
        else
            EXPECT_EQ(uuid, nullptr) << c.body;
        // free is called on null results too, which the C library accepts.
        free(uuid);
    }
}

// Status 0 counts as ok and adds its 40 ms, so two successes give 80; 110 counts as a time-out,
// 20011, 20012 and 20013 as not found, client and server errors, and 111 and 20030 fall into plain
// errors.
TEST(Benchmark, testsAreCountedByTheirResult)
{
    request_stats stats{};
    for (int status : {0, 0, 110, 20011, 20012, 20013, 111, 20030})
        bootstrap_status_count(&stats, status, 40);
    EXPECT_EQ(stats.ok, 2u);
    EXPECT_EQ(stats.total_time_ms, 80u);
    EXPECT_EQ(stats.timeouts, 1u);
    EXPECT_EQ(stats.not_found, 1u);
    EXPECT_EQ(stats.client_errors, 1u);
    EXPECT_EQ(stats.server_errors, 1u);
    EXPECT_EQ(stats.errors, 2u);
    // All eight calls count as tests made, whatever their result.
    EXPECT_EQ(bootstrap_tests_made(&stats), 8u);
}

// The second argument is the count from the test's name, the candidates that already have three
// successes.
TEST(Benchmark, aCandidateGetsThreeTestsUntilTwoHaveThreeSuccesses)
{
    request_stats stats{};
    EXPECT_TRUE(bootstrap_wants_another_test(&stats, 0));
    bootstrap_status_count(&stats, 0, 10);
    bootstrap_status_count(&stats, 110, 0);
    EXPECT_TRUE(bootstrap_wants_another_test(&stats, 1));
    // With two such candidates no further test is wanted, even after only two tests.
    EXPECT_FALSE(bootstrap_wants_another_test(&stats, 2));
    bootstrap_status_count(&stats, 0, 10);
    // After three tests the candidate is done, even with no other candidate at three successes.
    EXPECT_FALSE(bootstrap_wants_another_test(&stats, 0));
}

TEST(Benchmark, attemptsAgainstTheBootstrapServerStopInTime)
{
    // Refused connections (a system error) of 500 ms: three attempts.
    EXPECT_FALSE(bootstrap_config_attempts_over(1, 111, 500));
    EXPECT_FALSE(bootstrap_config_attempts_over(2, 111, 1000));
    // The third attempt ends the series even though 1500 ms is still under the 2000 ms budget.
    EXPECT_TRUE(bootstrap_config_attempts_over(3, 111, 1500));
    // 1200 ms each: the second attempt uses up the budget of 2000 ms.
    EXPECT_FALSE(bootstrap_config_attempts_over(1, 111, 1200));
    EXPECT_TRUE(bootstrap_config_attempts_over(2, 111, 2400));
    // A time-out of 4000 ms, and a reply of the server: at once.
    EXPECT_TRUE(bootstrap_config_attempts_over(1, 110, 4000));
    EXPECT_TRUE(bootstrap_config_attempts_over(1, 20011, 5));
}

// Candidates rank by successes and then by mean time per success (total divided by ok, so 240/3 =
// 80 ms and 100/2 = 50 ms); -1 means no such place.
TEST(Benchmark, theOrderFavoursMoreSuccessesThenSpeed)
{
    using E = bootstrap_benchmark_entry;
    const struct {
        std::vector<E> entries;
        bool off;
        int best, second;
    } cases[] = {
        {{{3, 240}, {2, 100}}, false, 0, 1},          // A (3 ok, 80 ms) then B (2 ok, 50 ms)
        {{{2, 100}, {3, 240}}, false, 0, 1},          // B then A: A is not faster
        {{{3, 300}, {3, 150}, {3, 240}}, false, 1, 2}, // 100, 50, 80 ms
        {{{3, 150}, {3, 150}}, false, 0, 1},          // ties keep the earlier one
        {{{0, 0}, {3, 90}, {0, 0}}, false, 1, -1},    // without a success a candidate does not count
        {{{0, 0}, {0, 0}}, false, -1, -1},
        {{{0, 0}, {0, 0}, {0, 0}}, true, 0, 1},       // benchmark off: list order
        {{{0, 0}}, true, 0, -1},
    };
    // With the benchmark off the counts are ignored and the first two entries serve in list order;
    // a single entry leaves second at -1.
    for (const auto &c : cases) {
        bootstrap_benchmark_order order = order_benchmark(c.entries.data(), c.entries.size(), c.off);
        EXPECT_EQ(order.best, c.best);
        EXPECT_EQ(order.second, c.second);
    }
}

// A status shared by every test is returned; mixed statuses, all zeros and an empty list all give
// 2.
TEST(Benchmark, aRunWithoutABestServerReportsTheSharedStatus)
{
    const int allTimedOut[] = {110, 110, 110};
    const int mixed[] = {110, 111};
    const int none[] = {0, 0};
    EXPECT_EQ(bootstrap_common_status(allTimedOut, 3), 110);
    EXPECT_EQ(bootstrap_common_status(mixed, 2), 2);
    EXPECT_EQ(bootstrap_common_status(none, 2), 2);
    EXPECT_EQ(bootstrap_common_status(nullptr, 0), 2);
}

} // namespace
