// A cloud named by host name: the connection asks the library's DNS client,
// which asks the local DNS server on port 53 of the private network
// namespace with a resolv.conf of the test's own.
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "dns_client.h"
#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/DnsServer.h"
#include "libkwvc/PrivateNetwork.h"
#include "unix/resolv_conf.h"

using kwvctest::CloudServer;
using kwvctest::DnsServer;

namespace {

class NamedCloud : public ::testing::Test {
protected:
    // The private network is entered once for the whole suite; a failure is kept in skipReason so
    // that each test skips with the reason.
    static void SetUpTestSuite()
    {
        std::string why;
        if (!kwvctest::enterPrivateNetwork(&why))
            skipReason = why;
    }
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << "no private network: " << skipReason;
        // mkdtemp fills in the XXXXXX of the buffer in place, so folder receives the created path.
        char pattern[] = "/tmp/kwvc-named-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::ofstream(folder + "/resolv.conf") << "nameserver 127.0.0.1\n";
        // The library reads its name servers from this file instead of the system's, which here
        // points at the DNS server on 127.0.0.1.
        resolv_conf_set_path((folder + "/resolv.conf").c_str());
        dns = std::make_unique<DnsServer>(std::vector<std::string>{"127.0.0.1"});
        // cloud.test resolves to loopback, where the cloud server listens, and broadcast.test
        // resolves to the all-ones address.
        dns->setZone(R"({"names": {"cloud.test": {"a": ["127.0.0.1"], "ttl": 30},
                                  "broadcast.test": {"a": ["255.255.255.255"], "ttl": 30}}})");
        cloud = std::make_unique<CloudServer>();
        cloud->setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"named"}]})");
        ASSERT_EQ(kwvapora_init(&handle), 0);
    }
    void TearDown() override
    {
        // TearDown runs even after a skip; handle and folder are then still empty, so nothing is
        // released or removed.
        if (handle)
            kwvapora_uninit(handle);
        resolv_conf_set_path(nullptr);
        if (!folder.empty() && system(("rm -rf '" + folder + "'").c_str()) != 0)
            ADD_FAILURE() << "cleanup";
    }
    int ask()
    {
        kwvapora_request_t record{"svc/named", 5000, 0, nullptr, 0};
        kwvapora_response_t *response = nullptr;
        int rc = kwvapora_ask(handle, &record, &response);
        // The response is freed whatever the result, and only the code is kept.
        kwvapora_free_response(response);
        return rc;
    }
    static std::string skipReason;
    std::string folder;
    std::unique_ptr<DnsServer> dns;
    std::unique_ptr<CloudServer> cloud;
    user_context_t *handle = nullptr;
};

std::string NamedCloud::skipReason;

// An ask's timeout_ms bounds its name lookup too: a server that never
// answers does not hold the ask for the resolver's own time-outs.
TEST_F(NamedCloud, aLookupWithoutAnswerEndsWithinTheAsksTimeLimit)
{
    DnsServer silent({"127.0.0.4"}, {"127.0.0.3"});
    std::ofstream(folder + "/resolv.conf", std::ios::trunc) << "nameserver 127.0.0.3\n";
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, ("quiet.test:" + std::to_string(cloud->port())).c_str()),
              0);
    kwvapora_request_t record{"svc/named", 700, 0, nullptr, 0};
    kwvapora_response_t *response = nullptr;
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), KWVAPORA_ETIMEDOUT);
    kwvapora_free_response(response);
    EXPECT_FALSE(silent.queries().empty()); // the lookup was under way
}

TEST_F(NamedCloud, aResolvedNameIsUsed)
{
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, ("cloud.test:" + std::to_string(cloud->port())).c_str()),
              0);
    EXPECT_EQ(ask(), 0);
    EXPECT_EQ(ask(), 0);
    auto requests = cloud->recorded();
    ASSERT_EQ(requests.size(), 2u);
    // The Host header carries the configured name and port, not the resolved address.
    EXPECT_NE(requests[0].find("Host: cloud.test:" + std::to_string(cloud->port()) + "\r\n"), std::string::npos);
    // At least one query rather than two, so the test does not depend on whether the second ask
    // looks the name up again.
    EXPECT_GE(dns->queries().size(), 1u);
}

TEST_F(NamedCloud, anUnknownNameEndsWith20020)
{
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, "nowhere.test:80"), 0);
    EXPECT_EQ(ask(), 20020);
}

TEST_F(NamedCloud, anAllOnesAnswerEndsWith20020)
{
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, "broadcast.test:80"), 0);
    EXPECT_EQ(ask(), 20020);
}

TEST_F(NamedCloud, literalsNeedNoLookup)
{
    in_addr out{};
    EXPECT_EQ(kwvapora_resolve_name("10.1.2.3", &out), 0);
    EXPECT_EQ(ntohl(out.s_addr), 0x0A010203u);
    EXPECT_TRUE(dns->queries().empty());
    // A name outside the zone fails through the same resolver with 20020.
    EXPECT_EQ(kwvapora_resolve_name("unknown.test", &out), 20020);
}

} // namespace
