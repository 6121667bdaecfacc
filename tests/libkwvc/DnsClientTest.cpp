// The library's DNS client against a local DNS server on port 53, inside a
// private network namespace with a resolv.conf of the test's own.
#include <arpa/inet.h>
#include <cstdlib>
#include <event2/event.h>
#include <fstream>
#include <map>
#include <strings.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "dns_client.h"
#include "dns_resolver.h"
#include "global_state.h"
#include "runtime_settings.h"
#include "libkwvc/DnsServer.h"
#include "libkwvc/PrivateNetwork.h"
#include "unix/resolv_conf.h"

using kwvctest::DnsServer;

namespace {

// Holds a copy of one callback's answer, so the test can check it after the wait. `called` tells
// "never answered" apart from an answer. The -1 defaults mark result and type as unset.
struct DnsAnswer {
    bool called = false;
    int result = -1;
    int type = -1;
    uint32_t ttl = 0;
    std::vector<std::string> addresses;
};

// Copies the answer into the `DnsAnswer`, with addresses as dotted text. Addresses are appended,
// so a reused `DnsAnswer` would pile up entries.
void keepAnswer(const dns_answer *answer, void *userData)
{
    auto *out = static_cast<DnsAnswer *>(userData);
    out->called = true;
    out->result = answer->result;
    out->type = answer->type;
    out->ttl = answer->ttl;
    for (uint32_t i = 0; i < answer->count; ++i) {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &answer->addresses[i], text, sizeof text);
        out->addresses.emplace_back(text);
    }
}

// The suite enters a private network once. Each test gets a temporary folder holding its own
// resolv.conf, with the library pointed at it, plus a fresh event base. Teardown frees the client
// and the base, restores the default path, resets the two global flags the tests change, and
// removes the folder.
class DnsClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        // A failure is kept as the reason, and every test is skipped in `SetUp` rather than
        // failing.
        if (!kwvctest::enterPrivateNetwork(&why))
            skipReason = why;
    }
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << "no private network: " << skipReason;
        char pattern[] = "/tmp/kwvc-dns-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        resolvConf = folder + "/resolv.conf";
        // The path is set before any client exists, because each `dns_client_init` in `useServers`
        // reads this file.
        resolv_conf_set_path(resolvConf.c_str());
        base = event_base_new();
    }
    void TearDown() override
    {
        dns_client_free(client);
        if (base)
            event_base_free(base);
        resolv_conf_set_path(nullptr);
        global_lock();
        // The flags are reset under the global lock, so the next test starts from their defaults.
        global_state.randomize_dns = false;
        global_state.accept_dns_truncate = false;
        global_unlock();
        // A skipped test leaves `folder` empty, so nothing is removed.
        if (!folder.empty() && system(("rm -rf '" + folder + "'").c_str()) != 0)
            ADD_FAILURE() << "cleanup";
    }
    void writeResolvConf(const std::string &text) { std::ofstream(resolvConf, std::ios::trunc) << text; }
    void useServers(const std::vector<std::string> &servers)
    {
        // Every file carries a search list and ndots:2. A test can then show the search list is
        // not applied, as with the trailing-dot name below.
        std::string text = "# written by the test\nsearch example.test\noptions ndots:2\n";
        for (const std::string &server : servers)
            text += "nameserver " + server + "\n";
        writeResolvConf(text);
        // The old client is replaced by a new one, which reads the file just written.
        dns_client_free(client);
        client = dns_client_init(base);
        ASSERT_NE(client, nullptr);
    }
    // Starts one query and runs `dns_client_wait` until it ends. If the query cannot start, the
    // failure is recorded and the answer comes back with `called` false.
    DnsAnswer lookup(const char *name)
    {
        DnsAnswer answer;
        EXPECT_EQ(dns_client_query_name(client, name, keepAnswer, &answer), 0) << name;
        dns_client_wait(client);
        return answer;
    }
    // The names the server saw, in order, for one name (any letter case).
    static size_t countQueries(const std::vector<DnsServer::Query> &queries, const std::string &name)
    {
        size_t count = 0;
        for (const auto &query : queries)
            count += strcasecmp(query.name.c_str(), name.c_str()) == 0;
        return count;
    }

    static std::string skipReason;
    std::string folder, resolvConf;
    event_base *base = nullptr;
    dns_client *client = nullptr;
};

std::string DnsClient::skipReason;

TEST_F(DnsClient, resolvesANameWithItsAddressesAndTtl)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"cloud.test": {"a": ["10.0.0.1", "10.0.0.2"], "ttl": 30}}})");
    useServers({"127.0.0.1"});
    // The trailing dot makes the name absolute. The server sees "Cloud.Test" with its case kept,
    // no dot, and no search suffix.
    DnsAnswer answer = lookup("Cloud.Test.");
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.type, DNS_IPV4_A);
    EXPECT_EQ(answer.addresses, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(answer.ttl, 30u);
    auto queries = dns.queries();
    ASSERT_EQ(queries.size(), 1u);
    // 1 is the DNS type code of an A record.
    EXPECT_EQ(queries[0].type, 1);
    EXPECT_EQ(queries[0].name, "Cloud.Test"); // absolute: the search list is not used
}

TEST_F(DnsClient, everyQueryHasItsOwnRandomIdAndSourcePort)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"cloud.test": {"a": ["10.0.0.1"]}}})");
    useServers({"127.0.0.1"});
    const int lookups = 24;
    for (int i = 0; i < lookups; ++i)
        ASSERT_EQ(lookup("cloud.test").result, 0);
    std::set<int> ports, ids;
    for (const auto &query : dns.queries()) {
        ports.insert(query.port);
        ids.insert(query.id);
    }
    // Random 16-bit ids may collide once in a while; sequential ones would not vary at all.
    EXPECT_GE(ids.size(), (size_t)lookups - 1);
    EXPECT_GE(ports.size(), (size_t)lookups - 1);
    // These are the differences between neighbouring sorted ports. Ports 40000, 40002, 40004 would
    // give only {2}, which is a fixed stride.
    std::set<int> steps;
    std::vector<int> inOrder(ports.begin(), ports.end());
    for (size_t i = 1; i < inOrder.size(); ++i)
        steps.insert(inOrder[i] - inOrder[i - 1]);
    EXPECT_GT(steps.size(), 1u) << "ports in a fixed stride";
}

TEST_F(DnsClient, aForkedChildDoesNotRepeatItsParentsQueryIds)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"parent.test": {"a": ["10.0.0.1"]}, "child.test": {"a": ["10.0.0.2"]}}})");
    useServers({"127.0.0.1"});
    // This lookup comes before the fork, so the child inherits a random source that has already
    // been used.
    ASSERT_EQ(lookup("parent.test").result, 0); // the random source is in use before the fork
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        event_base *own = event_base_new();
        dns_client *childClient = dns_client_init(own);
        in_addr out;
        out.s_addr = 0xFFFFFFFFu;
        // `_exit` ends the child without running the parent's test teardown. The exit code is 0
        // only if the resolve succeeded.
        _exit(dns_client_resolve(childClient, "child.test", &out) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(lookup("parent.test").result, 0);
    auto queries = dns.queries();
    // The queries are parent, child, parent. The child's id is compared with the parent's next
    // one, which is where repeated ids would show.
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[1].name, "child.test");
    EXPECT_NE(queries[1].id, queries[2].id);
}

TEST_F(DnsClient, aForgedAnswerIsIgnored)
{
    DnsServer dns({"127.0.0.1"});
    // The zone's "forge" field has the test server forge the reply in the named way. The lookup
    // must still end with the real address.
    for (const char *forgery : {"id", "source", "question", "case"}) {
        SCOPED_TRACE(forgery);
        bool randomCase = std::string(forgery) == "case";
        global_lock();
        // Random letter case is switched on only for the "case" forgery, the only kind it can
        // expose.
        global_state.randomize_dns = randomCase;
        global_unlock();
        dns.setZone(std::string(R"({"names": {"a-long-cloud-name.test": {"a": ["10.0.0.1"], "forge": ")") + forgery +
                    R"("}}})");
        useServers({"127.0.0.1"});
        // Over several lookups the random case differs from the forger's lower case at least once.
        for (int i = 0; i < (randomCase ? 6 : 1); ++i) {
            DnsAnswer answer = lookup("a-long-cloud-name.test");
            EXPECT_EQ(answer.result, 0);
            EXPECT_EQ(answer.addresses, std::vector<std::string>{"10.0.0.1"});
        }
    }
}

TEST_F(DnsClient, randomizedLetterCaseIsSentAndMustComeBack)
{
    global_lock();
    global_state.randomize_dns = true;
    global_unlock();
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"a-long-cloud-name.test": {"a": ["10.0.0.1"]}}})");
    useServers({"127.0.0.1"});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lookup("a-long-cloud-name.test").result, 0);
    std::set<std::string> spellings;
    for (const auto &query : dns.queries())
        spellings.insert(query.name);
    // Eight lookups of one name reach the server in more than one spelling.
    EXPECT_GT(spellings.size(), 1u);
}

TEST_F(DnsClient, fastNegativeAnswersAreAskedAgainThreeTimes)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {
        "nodata.test": {"aaaa": ["::1"]},
        "alias.test": {"cname": "elsewhere.test"},
        "later.test": {"sequence": [{"rcode": 3}, {"rcode": 3}, {"a": ["10.0.0.3"]}]}
    }})");
    useServers({"127.0.0.1"});
    const struct {
        const char *name;
        int result;
        size_t queries;
    } cases[] = {
        {"missing.test", DNS_ERR_NOTEXIST, 4},
        {"nodata.test", DNS_ERR_NODATA, 4},
        {"alias.test", DNS_ERR_NODATA, 4},
        {"later.test", DNS_ERR_NONE, 3},
    };
    // Each fast negative answer is asked four times: once plus three more. "later.test" answers
    // NXDOMAIN twice and then an address, so it ends well after three queries. A name with only
    // AAAA or only CNAME data counts as no data.
    for (const auto &c : cases) {
        DnsAnswer answer = lookup(c.name);
        EXPECT_EQ(answer.result, c.result) << c.name;
        EXPECT_EQ(countQueries(dns.queries(), c.name), c.queries) << c.name;
    }
}

TEST_F(DnsClient, aSlowNegativeAnswerIsReportedAtOnce)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"slow.test": {"rcode": 3, "delay_ms": 3100}}})");
    useServers({"127.0.0.1"});
    // A negative answer that took 3.1 s is reported after its single query, with no retry.
    EXPECT_EQ(lookup("slow.test").result, DNS_ERR_NOTEXIST);
    EXPECT_EQ(countQueries(dns.queries(), "slow.test"), 1u);
}

TEST_F(DnsClient, aTruncatedAnswerCountsOnlyWhenAccepted)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"big.test": {"a": ["10.0.0.4"], "tc": true}, "empty.test": {"tc": true}}})");
    useServers({"127.0.0.1"});
    // A truncated reply is refused while `accept_dns_truncate` is off.
    EXPECT_EQ(lookup("big.test").result, DNS_ERR_TRUNCATED);
    global_lock();
    global_state.accept_dns_truncate = true;
    global_unlock();
    // A new client is made after the flag is set.
    useServers({"127.0.0.1"});
    DnsAnswer accepted = lookup("big.test");
    EXPECT_EQ(accepted.result, 0);
    EXPECT_EQ(accepted.addresses, std::vector<std::string>{"10.0.0.4"});
    // Even when accepted, a truncated reply with no address still ends as truncated.
    EXPECT_EQ(lookup("empty.test").result, DNS_ERR_TRUNCATED);
}

TEST_F(DnsClient, threeOfFourServersDownStillResolvesAndTheDeadOnesAreLeftAlone)
{
    // .11 has nothing listening (the kernel refuses), .12 swallows queries,
    // .13 answers; a fourth server is beyond the three that count.
    DnsServer dns({"127.0.0.13", "127.0.0.14"}, {"127.0.0.12"});
    dns.setZone(R"({"names": {"cloud.test": {"a": ["10.0.0.1"]}}})");
    useServers({"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"});
    // Only the first three nameservers count, so .14 is never used.
    EXPECT_EQ(dns_client_nameserver_count(client), 3u);
    // A 0.3 s timeout keeps the wait on the silent .12 short.
    ASSERT_EQ(dns_client_set_option(client, "timeout", "0.3"), 0);
    for (int i = 0; i < 5; ++i) {
        DnsAnswer answer = lookup("cloud.test");
        EXPECT_EQ(answer.result, 0) << i;
    }
    std::map<std::string, int> byServer;
    for (const auto &query : dns.queries())
        byServer[query.server]++;
    EXPECT_EQ(byServer["127.0.0.12"], 1); // failed after one time-out, never probed
    EXPECT_EQ(byServer["127.0.0.13"], 5);
    EXPECT_EQ(byServer["127.0.0.14"], 0);
}

TEST_F(DnsClient, whenNoServerAnswersTheLookupTimesOutAfterOneTryEach)
{
    // Nothing answers: both servers swallow queries. One try each means two queries end in
    // `DNS_ERR_TIMEOUT`.
    DnsServer dns({}, {"127.0.0.21", "127.0.0.22"});
    useServers({"127.0.0.21", "127.0.0.22"});
    ASSERT_EQ(dns_client_set_option(client, "timeout", "0.2"), 0);
    EXPECT_EQ(lookup("cloud.test").result, DNS_ERR_TIMEOUT);
    EXPECT_EQ(dns.queries().size(), 2u);
}

TEST_F(DnsClient, aFailingServerHandsTheQuestionToTheNext)
{
    DnsServer dns({"127.0.0.1", "127.0.0.2"});
    dns.setZone(R"({"names": {
        "servfail.test": {"a": ["10.0.0.5"], "by_server": {"127.0.0.1": {"rcode": 2}}},
        "refused.test": {"a": ["10.0.0.6"], "by_server": {"127.0.0.1": {"rcode": 5}}}
    }})");
    // The first server answers rcode 2 (SERVFAIL) or 5 (REFUSED), and the second gives the
    // address. Each name gets a new client and a cleared query log.
    for (const char *name : {"servfail.test", "refused.test"}) {
        useServers({"127.0.0.1", "127.0.0.2"});
        dns.reset();
        DnsAnswer answer = lookup(name);
        EXPECT_EQ(answer.result, 0) << name;
        auto queries = dns.queries();
        ASSERT_EQ(queries.size(), 2u) << name;
        EXPECT_EQ(queries[0].server, "127.0.0.1");
        EXPECT_EQ(queries[1].server, "127.0.0.2");
    }
    // The refusing server is now failed: the next question goes to the other one only.
    dns.reset();
    EXPECT_EQ(lookup("refused.test").result, 0);
    auto queries = dns.queries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].server, "127.0.0.2");
}

TEST_F(DnsClient, simulatedTimeoutsDropMatchingReplies)
{
    DnsServer dns({"127.0.0.1", "127.0.0.2"});
    dns.setZone(R"({"names": {"cloud.test": {"a": ["10.0.0.1"]}}})");
    useServers({"127.0.0.1", "127.0.0.2"});
    ASSERT_EQ(dns_client_set_option(client, "timeout", "0.2"), 0);
    // With the option on, the lookup still succeeds, but the server sees two queries before the
    // answer is taken.
    ASSERT_EQ(dns_client_set_option(client, "Simulate timeout:", "1"), 0);
    EXPECT_EQ(lookup("cloud.test").result, 0);
    EXPECT_EQ(dns.queries().size(), 2u);
}

void cancelSoon(evutil_socket_t, short, void *arg)
{
    auto *call = static_cast<std::pair<dns_client *, const char *> *>(arg);
    // Runs on the event loop while the lookups are pending. `call->second` is null or "1".
    dns_client_set_option(call->first, "Cancel all and suspend:", call->second);
}

TEST_F(DnsClient, cancelAllEndsEveryLookupWithoutACallback)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"slow.test": {"a": ["10.0.0.1"], "delay_ms": 1500}}})");
    for (const char *value : {(const char *)nullptr, "1"}) {
        SCOPED_TRACE(value ? "with a value" : "without a value");
        useServers({"127.0.0.1"});
        DnsAnswer first, second;
        ASSERT_EQ(dns_client_query_name(client, "slow.test", keepAnswer, &first), 0);
        ASSERT_EQ(dns_client_query_name(client, "slow.test", keepAnswer, &second), 0);
        std::pair<dns_client *, const char *> call{client, value};
        timeval soon{0, 50000};
        // This fires after 50 ms, well before the 1.5 s replies, so both queries are still
        // pending.
        event_base_once(base, -1, EV_TIMEOUT, cancelSoon, &call, &soon);
        dns_client_wait(client); // returns: nothing is pending any more
        EXPECT_EQ(dns_client_pending(client), 0u);
        // One non-blocking pass lets any callback still queued run, before checking that none was
        // made.
        event_base_loop(base, EVLOOP_NONBLOCK);
        EXPECT_FALSE(first.called);
        EXPECT_FALSE(second.called);
        DnsAnswer later;
        // After cancel-and-suspend, the client refuses new queries with 12.
        EXPECT_EQ(dns_client_query_name(client, "slow.test", keepAnswer, &later), 12);
    }
}

void clearSoon(evutil_socket_t, short, void *arg)
{
    // Clears the settings' resolver from inside the loop while a lookup is pending.
    runtime_settings_resolver_clear(static_cast<runtime_settings *>(arg));
}

TEST_F(DnsClient, retiredSettingsCancelTheirResolversLookups)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"slow.test": {"a": ["10.0.0.1"], "delay_ms": 1500}}})");
    useServers({"127.0.0.1"});
    runtime_settings *settings = runtime_settings_create();
    ASSERT_EQ(rt_resolver_init(settings, base), 0);
    DnsAnswer answer;
    ASSERT_EQ(dns_client_query_name(settings->resolver, "slow.test", keepAnswer, &answer), 0);
    timeval soon{0, 50000};
    event_base_once(base, -1, EV_TIMEOUT, clearSoon, settings, &soon);
    dns_client_wait(settings->resolver); // returns once nothing is pending
    EXPECT_EQ(dns_client_pending(settings->resolver), 0u);
    EXPECT_FALSE(answer.called);
    // Clearing also drops the settings' ownership of the resolver.
    EXPECT_FALSE(runtime_settings_flags(settings) & RTS_F_OWNS_RESOLVER);
    runtime_settings_stop(settings);
    runtime_settings_unref(settings);
}

TEST_F(DnsClient, aClientFreedWithPendingLookupsCallsNobody)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"slow.test": {"a": ["10.0.0.1"], "delay_ms": 300}}})");
    useServers({"127.0.0.1"});
    DnsAnswer answer;
    ASSERT_EQ(dns_client_query_name(client, "slow.test", keepAnswer, &answer), 0);
    // The client is freed with a 300 ms lookup pending. The loop then runs 500 ms, long enough for
    // the reply to arrive.
    dns_client_free(client);
    client = nullptr;
    timeval wait{0, 500000};
    event_base_loopexit(base, &wait);
    event_base_dispatch(base);
    // Nothing may be delivered to `answer` once the client is gone.
    EXPECT_FALSE(answer.called);
}

TEST_F(DnsClient, theConfigurationDecidesTheServers)
{
    // An empty file and a missing file both leave no client. `kwvapora_resolve_name` then ends
    // with 10005.
    writeResolvConf("");
    EXPECT_EQ(dns_client_init(base), nullptr);
    resolv_conf_set_path((folder + "/missing.conf").c_str());
    EXPECT_EQ(dns_client_init(base), nullptr);
    in_addr out{};
    EXPECT_EQ(kwvapora_resolve_name("cloud.test", &out), 10005);
    resolv_conf_set_path(resolvConf.c_str());
    useServers({"0.0.0.0", "::", "127.0.0.1", "127.0.0.2"});
    EXPECT_EQ(dns_client_nameserver_count(client), 1u); // the unspecified addresses count towards three, then drop

    // A changed file is read by the next client: the settings built after a
    // network change use the new servers.
    DnsServer dns({"127.0.0.1", "127.0.0.2"});
    dns.setZone(R"({"names": {"cloud.test": {"a": ["10.0.0.1"]}}})");
    useServers({"127.0.0.1"});
    EXPECT_EQ(lookup("cloud.test").result, 0);
    useServers({"127.0.0.2"});
    EXPECT_EQ(lookup("cloud.test").result, 0);
    auto queries = dns.queries();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].server, "127.0.0.1");
    EXPECT_EQ(queries[1].server, "127.0.0.2");
}

TEST_F(DnsClient, theBlockingLookupAnswersWithTheFirstAddressOr20020)
{
    DnsServer dns({"127.0.0.1"});
    dns.setZone(R"({"names": {"cloud.test": {"a": ["10.0.0.7", "10.0.0.8"]}, "alias.test": {"cname": "x.test"}}})");
    // No client is made here: `kwvapora_resolve_name` works from the file on its own.
    writeResolvConf("nameserver 127.0.0.1\n");
    in_addr out{};
    EXPECT_EQ(kwvapora_resolve_name("10.1.2.3", &out), 0);
    EXPECT_EQ(ntohl(out.s_addr), 0x0A010203u);
    EXPECT_TRUE(dns.queries().empty()); // a literal needs no lookup
    EXPECT_EQ(kwvapora_resolve_name("cloud.test", &out), 0);
    EXPECT_EQ(ntohl(out.s_addr), 0x0A000007u);
    // A name with only a CNAME fails with the same 20020 as a missing name.
    EXPECT_EQ(kwvapora_resolve_name("alias.test", &out), 20020);
    EXPECT_EQ(kwvapora_resolve_name("missing.test", &out), 20020);
}

TEST_F(DnsClient, badInputIsRefusedBeforeAnythingIsSent)
{
    writeResolvConf("nameserver 127.0.0.1\n");
    client = dns_client_init(base);
    ASSERT_NE(client, nullptr);
    DnsAnswer answer;
    // A null client gives 10005, and each other null argument gives 22.
    EXPECT_EQ(dns_client_query_name(nullptr, "a.test", keepAnswer, &answer), 10005);
    EXPECT_EQ(dns_client_query_name(client, nullptr, keepAnswer, &answer), 22);
    EXPECT_EQ(dns_client_query_name(client, "a.test", nullptr, &answer), 22);
    EXPECT_EQ(dns_client_query_name(client, "a.test", keepAnswer, nullptr), 22);
    // 64 characters is one more than a DNS label may hold.
    std::string longLabel(64, 'x');
    for (const std::string &bad : {std::string(""), std::string("a..test"), longLabel + ".test"})
        EXPECT_EQ(dns_client_query_name(client, bad.c_str(), keepAnswer, &answer), 22) << bad;
    // None of the refused queries was left pending.
    EXPECT_EQ(dns_client_pending(client), 0u);
    in_addr out{};
    EXPECT_EQ(dns_client_resolve(nullptr, "a.test", &out), 10005);
    EXPECT_EQ(dns_client_resolve(client, "a.test", nullptr), 22);
}

} // namespace
