/*
 * Checks the binary framing that request_body_binary writes and that parse_response_buffer and
 * response_parse_single read back. A request body is a little-endian CRC32 of everything after it,
 * then a 32-bit total length that also counts the CRC, a 16-bit name length that includes the
 * name's NUL, the name, and each part as a 32-bit length followed by its bytes. A reply body is a
 * 32-bit total length that counts itself, followed by length-prefixed parts that the parser
 * indexes in place.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "kwvc_utils.h"
#include "request.h"
#include "response.h"

namespace {

// Little-endian bytes of v, low byte first: le32(22) is "\x16\0\0\0".
std::string le32(uint32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }

TEST(FramedRequest, goldenBytesOfTheSmallestCase)
{
    const void *parts[2] = {"hi", ""};
    uint32_t lengths[2] = {2, 0};
    kwvc_buf *body = nullptr;
    ASSERT_EQ(request_body_binary("x", 2, parts, lengths, &body), 0);
    // Everything after the CRC is 18 bytes, so with the 4-byte CRC the body is 22, the value its
    // length word holds; the empty part still gets its own length word.
    std::string rest = le32(22) + std::string("\x02\x00x\x00", 4) + le32(2) + "hi" + le32(0);
    std::string want = le32(kwvc_crc32(rest.data(), rest.size())) + rest;
    ASSERT_EQ(body->length, 22u);
    EXPECT_EQ(std::string(body->data, body->length), want);
    kwvc_buf_release(body);
}

TEST(FramedRequest, sizesAreCheckedBeforeAnythingIsAllocated)
{
    static const char byte = 'b';
    const void *parts[3] = {&byte, &byte, &byte};
    // The three lengths add up to 0x100000000, one past the 32-bit range, so the sum must be
    // caught before any allocation and the body pointer left null.
    uint32_t huge[3] = {0x80000000u, 0x7FFFFFF0u, 16};
    kwvc_buf *body = nullptr;
    EXPECT_EQ(request_body_binary("n", 3, parts, huge, &body), 7);
    EXPECT_EQ(body, nullptr);
    // 65535 characters plus the NUL make 65536, which does not fit the 16-bit name length.
    std::string name(65535, 'n');
    uint32_t small[1] = {1};
    EXPECT_EQ(request_body_binary(name.c_str(), 1, parts, small, &body), 22);
    const void *missing[1] = {nullptr};
    EXPECT_EQ(request_body_binary("n", 1, missing, small, &body), 22);
}

TEST(FramedRequest, automaticModeChoosesJsonOnlyWhenItParses)
{
    kwvc_request *request = nullptr;
    kwvapora_request_t record{"svc", 1000, 1, "{}", 2};
    ASSERT_EQ(request_new(&record, &request, KWVC_MODE_AUTO), 0);
    EXPECT_EQ(request->desc.kind, 2u);
    EXPECT_TRUE(request->desc.flags & REQ_F_JSON);
    request_unref(request);
    record.data = "{";
    record.length = 1;
    ASSERT_EQ(request_new(&record, &request, KWVC_MODE_AUTO), 0);
    EXPECT_EQ(request->desc.kind, 0u);
    request_unref(request);
}

kwvapora_response_t *responseWith(const std::string &body, uint32_t kind)
{
    kwvapora_response_t *response = response_new();
    response->priv_body = malloc(body.size() + 1);
    memcpy(response->priv_body, body.data(), body.size());
    response->priv_body_length = (uint32_t)body.size();
    response->priv_content_kind = kind;
    return response;
}

TEST(FramedReply, splitsIntoPartsPointingIntoTheBody)
{
    // The total of 21 counts its own 4 bytes, and the middle part has length 0.
    std::string body = le32(4 + 4 + 3 + 4 + 0 + 4 + 2) + le32(3) + "abc" + le32(0) + le32(2) + "de";
    kwvapora_response_t *response = responseWith(body, 0);
    ASSERT_EQ(parse_response_buffer(response), 0);
    ASSERT_EQ(response->count, 3u);
    auto **parts = static_cast<char **>(response->data);
    // For a framed reply, the length field carries the address of the lengths array, which is read
    // back through uintptr_t.
    auto *lengths = reinterpret_cast<uint32_t *>((uintptr_t)response->length);
    EXPECT_EQ(std::string(parts[0], lengths[0]), "abc");
    EXPECT_EQ(parts[1], nullptr);
    EXPECT_EQ(lengths[1], 0u);
    EXPECT_EQ(std::string(parts[2], lengths[2]), "de");
    EXPECT_GE(parts[0], static_cast<char *>(response->priv_body));
    kwvapora_free_response(response);
}

TEST(FramedReply, badFramingIs20017)
{
    // In order: shorter than the length word; a total of 5 over 4 bytes; a part of 2 with only 1
    // byte left; a part length large enough to wrap an offset sum; a part that leaves one byte,
    // too few for another length word.
    for (const std::string &body : {std::string("\x04\x00\x00", 3), le32(5), le32(9) + le32(2) + "a",
                                     le32(12) + le32(0xFFFFFFF0u) + "abcd", le32(10) + le32(1) + "ab"}) {
        kwvapora_response_t *response = responseWith(body, 0);
        EXPECT_EQ(parse_response_buffer(response), 20017);
        EXPECT_EQ(response->rc, 20017);
        kwvapora_free_response(response);
    }
}

TEST(SinglePartReply, rules)
{
    kwvapora_response_t *json = responseWith("{\"a\":1}", 2);
    ASSERT_EQ(response_parse_single(json), 0);
    EXPECT_EQ(json->count, 1u);
    // A JSON reply (kind 2) becomes one part holding the whole 7-byte body, with no length prefix.
    EXPECT_EQ(json->length, 7u);
    kwvapora_free_response(json);
    kwvapora_response_t *binary = responseWith(le32(0), 0);
    ASSERT_EQ(response_parse_single(binary), 0);
    EXPECT_EQ(binary->count, 1u);
    EXPECT_EQ(binary->data, nullptr);
    kwvapora_free_response(binary);
    kwvapora_response_t *shortBody = responseWith("abc", 0);
    EXPECT_EQ(response_parse_single(shortBody), 20017);
    kwvapora_free_response(shortBody);
    kwvapora_response_t *empty = responseWith("", 0);
    EXPECT_EQ(response_parse_single(empty), 0);
    EXPECT_EQ(empty->count, 0u);
    kwvapora_free_response(empty);
}

} // namespace
