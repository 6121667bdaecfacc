// DNS messages on their own: names in wire form, and replies that are
// well-formed, hostile or cut short.
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dns_message.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes a dotted name with dns_name_to_wire into a buffer 8 bytes larger than DNS_NAME_WIRE_MAX
// and keeps only the returned length. A refused name therefore comes back as an empty vector,
// which the tests read as refusal.
Bytes wire(const std::string &name)
{
    uint8_t out[DNS_NAME_WIRE_MAX + 8];
    size_t length = dns_name_to_wire(name.c_str(), out, sizeof out);
    return Bytes(out, out + length);
}

TEST(DnsName, encodesLabelsAndRefusesWhatIsNoName)
{
    // Each label is preceded by its length byte and the name ends in a zero byte; a trailing dot
    // encodes the same as none.
    EXPECT_EQ(wire("a.bc"), (Bytes{1, 'a', 2, 'b', 'c', 0}));
    EXPECT_EQ(wire("a.bc."), wire("a.bc"));
    std::string label63(63, 'x'), label64(64, 'x');
    // A 63-byte label is the longest accepted: 1 + 63 for it, 1 + 4 for "test" and the final zero
    // make 70 bytes. A 64-byte label is refused.
    EXPECT_EQ(wire(label63 + ".test").size(), 1 + 63 + 1 + 4 + 1u);
    EXPECT_TRUE(wire(label64 + ".test").empty());
    // 4 labels of 63 bytes need 4 * 64 + 1 = 257 bytes: too long; 3 of 63 and one of 61 make 255.
    EXPECT_TRUE(wire(label63 + "." + label63 + "." + label63 + "." + label63).empty());
    EXPECT_EQ(wire(label63 + "." + label63 + "." + label63 + "." + std::string(61, 'y')).size(), 255u);
    // The empty name, a lone dot, an empty inner label and a leading dot are each refused.
    for (const char *bad : {"", ".", "a..b", ".a"})
        EXPECT_TRUE(wire(bad).empty()) << bad;
}

// Builds the 12-byte header big-endian: id, flags, question count and answer count, with the
// authority and additional counts left at zero.
Bytes header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers)
{
    return {(uint8_t)(id >> 8), (uint8_t)id, (uint8_t)(flags >> 8), (uint8_t)flags, (uint8_t)(questions >> 8),
            (uint8_t)questions, (uint8_t)(answers >> 8), (uint8_t)answers, 0, 0, 0, 0};
}

void append(Bytes &to, const Bytes &more) { to.insert(to.end(), more.begin(), more.end()); }

// Follows the owner name with type 1 (A), class 1 (IN), the 32-bit TTL big-endian and data length
// 4, then the four bytes inet_pton wrote, which are already in network order.
Bytes aRecord(Bytes owner, uint32_t ttl, const char *address)
{
    Bytes record = owner;
    append(record, {0, 1, 0, 1, (uint8_t)(ttl >> 24), (uint8_t)(ttl >> 16), (uint8_t)(ttl >> 8), (uint8_t)ttl, 0, 4});
    in_addr raw;
    inet_pton(AF_INET, address, &raw);
    auto *bytes = reinterpret_cast<uint8_t *>(&raw);
    append(record, Bytes(bytes, bytes + 4));
    return record;
}

// Builds a message with id 0x1234 and one question, cloud.test type A class IN, followed by the
// given records. The answer count is a separate argument so a test can announce more records than
// it appends. The default flags 0x8180 set the response, recursion-desired and recursion-available
// bits with rcode 0.
Bytes reply(uint16_t answers, const std::vector<Bytes> &records, uint16_t flags = 0x8180)
{
    Bytes message = header(0x1234, flags, 1, answers);
    append(message, wire("cloud.test"));
    append(message, {0, 1, 0, 1});
    for (const Bytes &record : records)
        append(message, record);
    return message;
}

// A compression pointer to offset 12, where the question name begins right after the header, so
// records that use it are owned by the asked name.
const Bytes toQuestion{0xC0, 12};

TEST(DnsReply, takesTheAddressesAndTheSmallestTtl)
{
    Bytes aaaa = toQuestion;
    // An AAAA record (type 28) with TTL 9 and 16 zero bytes. It is not counted as an address and
    // does not lower the TTL, which stays 40 from the last A record.
    append(aaaa, {0, 28, 0, 1, 0, 0, 0, 9, 0, 16});
    append(aaaa, Bytes(16, 0));
    Bytes message = reply(3, {aRecord(toQuestion, 300, "10.0.0.1"), aaaa, aRecord(toQuestion, 40, "10.0.0.2")});
    dns_reply parsed;
    ASSERT_TRUE(dns_reply_parse(message.data(), message.size(), &parsed));
    EXPECT_EQ(parsed.id, 0x1234);
    EXPECT_TRUE(parsed.is_response);
    EXPECT_FALSE(parsed.truncated);
    EXPECT_EQ(parsed.rcode, 0);
    EXPECT_EQ(parsed.address_count, 2u);
    EXPECT_EQ(parsed.ttl, 40u);
    Bytes question = wire("cloud.test");
    // The last argument asks for a case-sensitive match: CLOUD.test matches the stored question
    // only when case is ignored.
    EXPECT_TRUE(dns_wire_names_equal(parsed.question, parsed.question_length, question.data(), question.size(), true));
    Bytes upper = wire("CLOUD.test");
    EXPECT_FALSE(dns_wire_names_equal(parsed.question, parsed.question_length, upper.data(), upper.size(), true));
    EXPECT_TRUE(dns_wire_names_equal(parsed.question, parsed.question_length, upper.data(), upper.size(), false));
}

TEST(DnsReply, keepsAtMostThirtyTwoAddresses)
{
    // Forty identical A records are announced and sent; the parse still succeeds, with
    // address_count capped at DNS_ADDRESSES_MAX.
    std::vector<Bytes> records(40, aRecord(toQuestion, 60, "10.0.0.1"));
    Bytes message = reply(40, records);
    dns_reply parsed;
    ASSERT_TRUE(dns_reply_parse(message.data(), message.size(), &parsed));
    EXPECT_EQ(parsed.address_count, DNS_ADDRESSES_MAX);
}

// Builds a CNAME (type 5), class IN, TTL 60 record whose data is the target's uncompressed wire
// name. The length fits in the low byte because names are at most 255 bytes.
Bytes cnameRecord(Bytes owner, const std::string &target)
{
    Bytes record = owner;
    Bytes name = wire(target);
    append(record, {0, 5, 0, 1, 0, 0, 0, 60, 0, (uint8_t)name.size()});
    append(record, name);
    return record;
}

// Turns the parsed addresses into dotted text so each case compares plain string lists.
std::vector<std::string> addressesOf(const dns_reply &parsed)
{
    std::vector<std::string> out;
    char text[INET_ADDRSTRLEN];
    for (uint32_t i = 0; i < parsed.address_count; ++i)
        out.push_back(inet_ntop(AF_INET, &parsed.addresses[i], text, sizeof text));
    return out;
}

// Only addresses of the asked name and of the aliases it leads to answer
// the question; a record of any other owner is ignored, wherever it stands.
TEST(DnsReply, takesOnlyTheQuestionsNameAndItsAliasChain)
{
    struct Case {
        const char *what;
        std::vector<Bytes> records;
        std::vector<std::string> expected;
    } cases[] = {
        {"a stranger beside the answer",
         {aRecord(wire("elsewhere.test"), 60, "10.9.9.9"), aRecord(toQuestion, 60, "10.0.0.1")},
         {"10.0.0.1"}},
        {"only strangers", {aRecord(wire("elsewhere.test"), 60, "10.9.9.9")}, {}},
        {"a chain in order",
         {cnameRecord(toQuestion, "edge.cdn.test"), cnameRecord(wire("edge.cdn.test"), "host.cdn.test"),
          aRecord(wire("host.cdn.test"), 30, "10.0.0.2"), aRecord(wire("other.cdn.test"), 30, "10.9.9.8")},
         {"10.0.0.2"}},
        {"a chain listed backwards, names in other case",
         {aRecord(wire("HOST.cdn.test"), 30, "10.0.0.3"), cnameRecord(wire("edge.CDN.test"), "host.cdn.test"),
          cnameRecord(toQuestion, "edge.cdn.test")},
         {"10.0.0.3"}},
        {"an alias of a stranger",
         {cnameRecord(wire("elsewhere.test"), "host.cdn.test"), aRecord(wire("host.cdn.test"), 30, "10.9.9.7")},
         {}},
    };
    for (const Case &c : cases) {
        // The answer count equals the number of records, so every record is offered to the parser.
        Bytes message = reply((uint16_t)c.records.size(), c.records);
        dns_reply parsed;
        ASSERT_TRUE(dns_reply_parse(message.data(), message.size(), &parsed)) << c.what;
        EXPECT_EQ(addressesOf(parsed), c.expected) << c.what;
        // When no address is kept, the TTL must be 0 rather than the 60 or 30 of an ignored
        // record.
        if (c.expected.empty())
            EXPECT_EQ(parsed.ttl, 0u) << c.what;
    }
}

// A chain of 16 aliases, in order or listed backwards, leads to its
// address; one alias more is cut and answers nothing.
TEST(DnsReply, followsSixteenAliasesAndCutsTheSeventeenth)
{
    // 9 and 16 aliases stay within the limit and 17 goes one over. Each count is tried with the
    // records in chain order and reversed.
    for (size_t aliases : {(size_t)9, (size_t)16, (size_t)17})
        for (bool backwards : {false, true}) {
            std::vector<Bytes> records;
            Bytes owner = toQuestion;
            // Each CNAME points from the previous owner to hopN.cdn.test, and the A record belongs
            // to the last alias; with 9 aliases, that is hop9.cdn.test.
            for (size_t i = 1; i <= aliases; ++i) {
                std::string alias = "hop" + std::to_string(i) + ".cdn.test";
                records.push_back(cnameRecord(owner, alias));
                owner = wire(alias);
            }
            records.push_back(aRecord(owner, 30, "10.0.0.4"));
            if (backwards)
                std::reverse(records.begin(), records.end());
            Bytes message = reply((uint16_t)records.size(), records);
            dns_reply parsed;
            ASSERT_TRUE(dns_reply_parse(message.data(), message.size(), &parsed)) << aliases;
            std::vector<std::string> expected;
            if (aliases <= 16)
                expected.push_back("10.0.0.4");
            EXPECT_EQ(addressesOf(parsed), expected) << aliases << " aliases, backwards " << backwards;
        }
}

TEST(DnsReply, hostileOrShortMessagesNeitherCrashNorLoop)
{
    Bytes loop = header(1, 0x8180, 1, 0);
    append(loop, {0xC0, 12}); // the question points at itself
    append(loop, {0, 1, 0, 1});
    Bytes noQuestion = header(1, 0x8180, 0, 0);
    Bytes twoQuestions = reply(0, {});
    // Byte 5 is the low byte of the question count, raised to 2 while only one question follows.
    twoQuestions[5] = 2;
    Bytes reservedLabel = header(1, 0x8180, 1, 0);
    // 0x41 has top bits 01, a label type that is neither a plain length (00) nor a pointer (11).
    append(reservedLabel, {0x41, 'a', 0, 0, 1, 0, 1});
    dns_reply parsed;
    // The three-byte buffer is shorter than a header.
    for (const Bytes &bad : {loop, noQuestion, twoQuestions, reservedLabel, Bytes{1, 2, 3}})
        EXPECT_FALSE(dns_reply_parse(bad.data(), bad.size(), &parsed));

    // An answer cut short: the records before it count, the rest is not read.
    Bytes cut = reply(2, {aRecord(toQuestion, 60, "10.0.0.1"), aRecord(toQuestion, 60, "10.0.0.2")});
    // Dropping the last two bytes cuts into the second record's address, so only the first A
    // record counts and the parse still succeeds.
    cut.resize(cut.size() - 2);
    ASSERT_TRUE(dns_reply_parse(cut.data(), cut.size(), &parsed));
    EXPECT_EQ(parsed.address_count, 1u);

    // Every prefix of a good reply is handled.
    Bytes good = reply(1, {aRecord(toQuestion, 60, "10.0.0.1")});
    // The results are ignored: for each cut length the call only has to return without crashing.
    for (size_t length = 0; length < good.size(); ++length)
        dns_reply_parse(good.data(), length, &parsed);
}

TEST(DnsQuery, carriesTheIdTheQuestionAndRecursionDesired)
{
    Bytes name = wire("cloud.test");
    uint8_t out[DNS_UDP_MESSAGE_MAX];
    // Expected: header with id 0xBEEF, flags 0x0100 (recursion desired only) and one question,
    // then the name and type A class IN.
    size_t length = dns_query_build(0xBEEF, name.data(), name.size(), DNS_TYPE_A, out, sizeof out);
    Bytes expected = header(0xBEEF, 0x0100, 1, 0);
    append(expected, name);
    append(expected, {0, 1, 0, 1});
    EXPECT_EQ(Bytes(out, out + length), expected);
    // A 10-byte buffer cannot hold even the 12-byte header, so the build returns 0.
    EXPECT_EQ(dns_query_build(1, name.data(), name.size(), DNS_TYPE_A, out, 10), 0u);
}

} // namespace
