#include <gtest/gtest.h>
#include <string>

#include "parser_context.h"

namespace {

struct Parsed {
    parser_context ctx;
    int outcome;
    Parsed() { parser_context_init(&ctx); }
    ~Parsed() { parser_context_free(&ctx); }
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
    EXPECT_EQ(parser_context_content_kind(&p.ctx), 2u);
    char *body = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(parser_context_take_body(&p.ctx, &body, &length), 0);
    EXPECT_EQ(std::string(body, length), "{}");
    free(body);
}

TEST(ParserContext, overlongValuesAndNamesAreIgnored)
{
    Parsed p;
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
    p.feed("HTTP/1.1 407 Proxy\r\nProxy-Authenticate: Basic realm=\"a\"\r\nProxy-Authenticate: NTLM\r\n"
           "Content-Length: 0\r\n\r\n");
    ASSERT_FALSE(kwvc_list_empty(&p.ctx.proxy_authenticate));
    auto *first = KWVC_CONTAINER_OF(p.ctx.proxy_authenticate.next, proxy_auth_value, link);
    auto *second = KWVC_CONTAINER_OF(p.ctx.proxy_authenticate.next->next, proxy_auth_value, link);
    EXPECT_STREQ(first->value, "NTLM");
    EXPECT_STREQ(second->value, "Basic realm=\"a\"");
}

TEST(ParserContext, bodyWithoutLengthGrowsInPages)
{
    Parsed p;
    EXPECT_EQ(p.feed("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n"), 0);
    EXPECT_EQ(p.ctx.body_capacity, 1024u);
    EXPECT_EQ(p.feed(std::string(1500, 'b')), 0);
    EXPECT_EQ(p.ctx.body_capacity % 4096, 0u);
    EXPECT_EQ(parse_buffer(&p.ctx, nullptr, 0, nullptr), 1); // end of stream ends the reply
    EXPECT_EQ(p.ctx.body_length, 1500u);
}

TEST(ParserContext, connectReplyIsCompleteAtItsEmptyLine)
{
    Parsed p;
    parser_context_expect_connect(&p.ctx);
    EXPECT_EQ(p.feed("HTTP/1.1 200 Connection established\r\n\r\n"), 1);
    parser_context_end_connect(&p.ctx);
    EXPECT_FALSE(p.ctx.flags & PC_F_CONNECT);
}

TEST(ParserContext, hugeLengthsAreRefused)
{
    Parsed p;
    EXPECT_EQ(p.feed("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n"), -1);
    Parsed q;
    EXPECT_EQ(q.feed("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n"), -1);
}

} // namespace
