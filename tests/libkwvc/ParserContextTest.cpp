/*
 * Feeds hand-written HTTP replies to the reply parser through parse_buffer and checks what
 * parser_context keeps. That covers the few headers it captures, proxy challenges, interim
 * replies, body growth and the process-wide body budget. Parsed owns one initialised context and
 * records the last outcome. In these tests 1 is a complete reply, 0 means more bytes are needed
 * and -1 means the reply is refused. SmallBudget lowers the shared body limit for one test and
 * restores the earlier limit when it goes out of scope.
 */
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

#include "body_budget.h"
#include "parser_context.h"

namespace {

struct Parsed {
    parser_context ctx;
    int outcome;
    Parsed() { parser_context_init(&ctx); }
    ~Parsed() { parser_context_free(&ctx); }
    // All bytes go in one call; the consumed count is not checked.
    int feed(const std::string &bytes)
    {
        size_t consumed = 0;
        outcome = parse_buffer(&ctx, bytes.data(), bytes.size(), &consumed);
        return outcome;
    }
};

TEST(ParserContext, capturesOnlyTheWantedHeaders)
{
    Parsed p;
    EXPECT_EQ(p.feed("HTTP/1.1 200 OK\r\nServer: x\r\nX-Processing-Time: 12\r\nRetry-After: 7\r\n"
                     "Content-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}"),
              1);
    EXPECT_EQ(p.ctx.processing_time, 12);
    EXPECT_EQ(p.ctx.retry_after, 7);
    // application/json with a charset parameter is reported as kind 2.
    EXPECT_EQ(parser_context_content_kind(&p.ctx), 2u);
    char *body = nullptr;
    uint32_t length = 0;
    // The caller owns the taken body and frees it with free().
    ASSERT_EQ(parser_context_take_body(&p.ctx, &body, &length), 0);
    EXPECT_EQ(std::string(body, length), "{}");
    free(body);
}

TEST(ParserContext, overlongValuesAndNamesAreIgnored)
{
    Parsed p;
    // A 37-digit value, a 33-character header name and a date-form Retry-After are all ignored, so
    // both numbers stay 0. application/jsonp is not taken as JSON.
    std::string longValue(37, '1');
    std::string longName = "X-" + std::string(31, 'y');
    EXPECT_EQ(p.feed("HTTP/1.1 200 OK\r\nX-Processing-Time: " + longValue + "\r\nRetry-After: Wed, 21 Oct 2015\r\n" +
                     longName + ": 5\r\nContent-Type: application/jsonp\r\nContent-Length: 0\r\n\r\n"),
              1);
    EXPECT_EQ(p.ctx.processing_time, 0);
    EXPECT_EQ(p.ctx.retry_after, 0);
    EXPECT_EQ(parser_context_content_kind(&p.ctx), 0u);
}

TEST(ParserContext, proxyChallengesNewestFirst)
{
    Parsed p;
    // Each challenge is added at the head of the list, so the later NTLM line comes first.
    p.feed("HTTP/1.1 407 Proxy\r\nProxy-Authenticate: Basic realm=\"a\"\r\nProxy-Authenticate: NTLM\r\n"
           "Content-Length: 0\r\n\r\n");
    ASSERT_FALSE(kwvc_list_empty(&p.ctx.proxy_authenticate));
    auto *first = KWVC_CONTAINER_OF(p.ctx.proxy_authenticate.next, proxy_auth_value, link);
    auto *second = KWVC_CONTAINER_OF(p.ctx.proxy_authenticate.next->next, proxy_auth_value, link);
    EXPECT_STREQ(first->value, "NTLM");
    EXPECT_STREQ(second->value, "Basic realm=\"a\"");
}

// Walks the circular list from its sentinel head until it returns to it.
size_t challengeCount(const parser_context &ctx)
{
    size_t count = 0;
    for (const kwvc_list *link = ctx.proxy_authenticate.next; link != &ctx.proxy_authenticate; link = link->next)
        ++count;
    return count;
}

// Interim replies keep nothing of theirs: a server sending one after the
// other, each with a large challenge, leaves the final reply's challenges
// alone in the list; past the bound the exchange is undecodable.
TEST(ParserContext, interimRepliesKeepNothingAndAreBounded)
{
    std::string interim = "HTTP/1.1 100 Continue\r\nProxy-Authenticate: Basic " + std::string(10000, 'i') + "\r\n\r\n";
    Parsed p;
    // Each 100 Continue completes on its own with outcome 0. Its 10000-byte challenge is dropped,
    // and no header value is left half-held.
    for (uint32_t i = 0; i < KWVC_MAX_INTERIM_REPLIES; ++i) {
        ASSERT_EQ(p.feed(interim), 0) << i;
        ASSERT_EQ(challengeCount(p.ctx), 0u) << i;
        ASSERT_EQ(p.ctx.value, nullptr) << i;
    }
    // Only interim replies have been seen until the final 407 arrives.
    EXPECT_TRUE(parser_context_only_interim(&p.ctx));
    EXPECT_EQ(p.feed("HTTP/1.1 407 Proxy\r\nProxy-Authenticate: Basic realm=\"final\"\r\nContent-Length: 0\r\n\r\n"), 1);
    EXPECT_FALSE(parser_context_only_interim(&p.ctx));
    ASSERT_EQ(challengeCount(p.ctx), 1u);
    EXPECT_STREQ(KWVC_CONTAINER_OF(p.ctx.proxy_authenticate.next, proxy_auth_value, link)->value,
                 "Basic realm=\"final\"");

    // The next request starts the count again; one interim reply too many
    // in one exchange ends it.
    parser_context_prepare(&p.ctx);
    std::string run;
    // The loop writes KWVC_MAX_INTERIM_REPLIES + 1 interim replies in one feed. The last one
    // exceeds the bound, so the outcome is -1.
    for (uint32_t i = 0; i <= KWVC_MAX_INTERIM_REPLIES; ++i)
        run += "HTTP/1.1 102 Processing\r\n\r\n";
    EXPECT_EQ(p.feed(run), -1);
}

TEST(ParserContext, bodyWithoutLengthGrowsInPages)
{
    Parsed p;
    // With no Content-Length the body buffer starts at 1024 bytes and the reply stays open.
    EXPECT_EQ(p.feed("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n"), 0);
    EXPECT_EQ(p.ctx.body_capacity, 1024u);
    // 1500 bytes outgrow that buffer, and capacity becomes a whole number of 4096-byte pages.
    EXPECT_EQ(p.feed(std::string(1500, 'b')), 0);
    EXPECT_EQ(p.ctx.body_capacity % 4096, 0u);
    EXPECT_EQ(parse_buffer(&p.ctx, nullptr, 0, nullptr), 1); // end of stream ends the reply
    EXPECT_EQ(p.ctx.body_length, 1500u);
}

TEST(ParserContext, connectReplyIsCompleteAtItsEmptyLine)
{
    Parsed p;
    // Marks the next reply as the answer to a CONNECT, so its empty line completes it with no
    // body. end_connect then clears PC_F_CONNECT.
    parser_context_expect_connect(&p.ctx);
    EXPECT_EQ(p.feed("HTTP/1.1 200 Connection established\r\n\r\n"), 1);
    parser_context_end_connect(&p.ctx);
    EXPECT_FALSE(p.ctx.flags & PC_F_CONNECT);
}

TEST(ParserContext, hugeLengthsAreRefused)
{
    Parsed p;
    // 67108865 is one more than 67108864, which is 64 MiB, and is refused. A negative length is
    // refused too.
    EXPECT_EQ(p.feed("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n"), -1);
    Parsed q;
    EXPECT_EQ(q.feed("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n"), -1);
}

// Lowers the process-wide budget of reply bodies for one test.
class SmallBudget {
public:
    // The setter returns the previous limit, which is kept for the destructor to restore.
    explicit SmallBudget(uint64_t bytes) : m_saved(kwvc_body_budget_set_limit(bytes)) {}
    ~SmallBudget() { kwvc_body_budget_set_limit(m_saved); }

private:
    uint64_t m_saved;
};

// Window bits of 31 make zlib write a gzip wrapper. Sizing the output with deflateBound lets a
// single Z_FINISH call complete the stream.
std::string gzipOf(const std::string &text)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = (uInt)text.size();
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(ParserContext, bodiesOfAllRepliesShareOneBudget)
{
    // The limit is 1 MiB, 1048576 bytes, for this test only.
    SmallBudget budget(1024 * 1024);
    uint64_t before = kwvc_body_budget_held();
    Parsed first;
    std::string body(600000, 'a');
    EXPECT_EQ(first.feed("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 600000\r\n\r\n" + body), 1);
    // A 600000-byte body is charged 600001 against the budget.
    EXPECT_EQ(kwvc_body_budget_held() - before, 600001u);

    // A second reply of the same size does not fit beside the first, and a
    // compressed one is stopped while it inflates; neither keeps anything.
    Parsed declared, inflated;
    // The declared length is checked up front. 600001 held plus another 600001 comes to 1200002,
    // which exceeds 1048576, so the reply is refused before any body arrives.
    EXPECT_EQ(declared.feed("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 600000\r\n\r\n"), -1);
    // 800000 bytes compress to a small gzip body, so only the size after inflating can exceed the
    // budget.
    std::string bomb = gzipOf(std::string(800000, 'z'));
    EXPECT_EQ(inflated.feed("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                            std::to_string(bomb.size()) + "\r\n\r\n" + bomb),
              -1);
    EXPECT_EQ(declared.ctx.body, nullptr);
    EXPECT_EQ(inflated.ctx.body, nullptr);
    EXPECT_EQ(kwvc_body_budget_held() - before, 600001u);

    // The taker of a body takes its share of the budget and gives it back.
    char *taken = nullptr;
    uint32_t length = 0;
    uint64_t share = 0;
    // This form of take also returns the body's share of the budget. Giving the share back after
    // freeing returns the held total to where it started.
    ASSERT_EQ(parser_context_take_body(&first.ctx, &taken, &length, &share), 0);
    EXPECT_EQ(share, 600001u);
    free(taken);
    kwvc_body_budget_give(share);
    EXPECT_EQ(kwvc_body_budget_held(), before);
}

} // namespace
