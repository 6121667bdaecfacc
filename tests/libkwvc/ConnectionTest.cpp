// Name lookups and the connection's view of the network, with the in-process
// resolver table standing in for DNS.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <string>

#include "dns_client.h"
#include "kwvapora.h"
#include "libkwvc/CloudServer.h"

using kwvctest::CloudServer;

namespace {

// Each test gets a cloud that answers "named" as text/plain and a fresh library handle. The
// in-process table maps "cloud.test" to loopback and "broadcast.test" to the all-ones address.
class NamedCloud : public ::testing::Test {
protected:
    void SetUp() override
    {
        cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":"named"}]})");
        ASSERT_EQ(kwvapora_init(&handle), 0);
        in_addr loopback, allOnes;
        inet_pton(AF_INET, "127.0.0.1", &loopback);
        // All bits set is the same value in either byte order, so no `htonl` is needed.
        allOnes.s_addr = 0xFFFFFFFFu;
        dns_client_table_set("cloud.test", loopback, 30);
        dns_client_table_set("broadcast.test", allOnes, 30);
    }
    void TearDown() override
    {
        kwvapora_uninit(handle);
        // Clearing the table after uninit keeps these names from reaching later tests in the
        // process.
        dns_client_table_clear();
    }
    int ask()
    {
        kwvapora_request_t record{"svc/named", 5000, 0, nullptr, 0};
        kwvapora_response_t *response = nullptr;
        int rc = kwvapora_ask(handle, &record, &response);
        kwvapora_free_response(response);
        return rc;
    }
    CloudServer cloud;
    user_context_t *handle = nullptr;
};

TEST_F(NamedCloud, aResolvedNameIsUsed)
{
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, ("cloud.test:" + std::to_string(cloud.port())).c_str()), 0);
    EXPECT_EQ(ask(), 0);
    EXPECT_EQ(ask(), 0);
    auto requests = cloud.recorded();
    ASSERT_EQ(requests.size(), 2u);
    // The Host header carries the configured name and port, not the address the name resolved to.
    EXPECT_NE(requests[0].find("Host: cloud.test:" + std::to_string(cloud.port()) + "\r\n"), std::string::npos);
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

TEST(Resolver, literalsNeedNoLookup)
{
    in_addr out{};
    EXPECT_EQ(kwvapora_resolve_name("10.1.2.3", &out), 0);
    EXPECT_EQ(ntohl(out.s_addr), 0x0A010203u);
    EXPECT_EQ(kwvapora_resolve_name("unknown.test", &out), 20020);
}

} // namespace
