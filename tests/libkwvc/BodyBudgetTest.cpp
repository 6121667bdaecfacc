// The bytes held in reply bodies are bounded across the process: a reply
// that does not fit beside the ones still held fails with 20017 and keeps
// nothing, and every freed response gives its share back.
#include <gtest/gtest.h>
#include <string>

#include "body_budget.h"
#include "kwvapora.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/LogCapture.h"

namespace {

TEST(BodyBudget, aReplyThatDoesNotFitBesideTheHeldOnesFails)
{
    kwvctest::CloudServer cloud;
    cloud.setScenario(R"({"replies":[{"headers":["Content-Type: text/plain"],"body":")" + std::string(600000, 'b') +
                      R"("}]})");
    uint64_t saved = kwvc_body_budget_set_limit(1024 * 1024);
    kwvctest::LogCapture log;
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, cloud.address().c_str()), 0);
    uint64_t before = kwvc_body_budget_held();

    kwvapora_request_t record{"svc/big", 5000, 0, nullptr, 0};
    kwvapora_response_t *held = nullptr, *second = nullptr;
    ASSERT_EQ(kwvapora_ask(handle, &record, &held), 0);
    EXPECT_EQ(held->length, 600000u);
    EXPECT_EQ(kwvapora_ask(handle, &record, &second), KWVAPORA_ERESPDECODE);
    EXPECT_EQ(second, nullptr);
    // The host only sees an undecodable reply; its log tells why.
    EXPECT_TRUE(log.contains("refused by the body budget"));
    EXPECT_GE(kwvc_body_budget_held() - before, 600000u);

    kwvapora_free_response(held);
    EXPECT_EQ(kwvc_body_budget_held(), before);
    ASSERT_EQ(kwvapora_ask(handle, &record, &second), 0);
    kwvapora_free_response(second);
    EXPECT_EQ(kwvc_body_budget_held(), before);

    EXPECT_EQ(kwvapora_uninit(handle), 0);
    kwvc_body_budget_set_limit(saved);
}

} // namespace
