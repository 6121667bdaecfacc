/*
 * Exercises the JSON coding layer. It checks exact integer decoding, the kinds of DecodingError
 * and their coding paths, malformed and over-deep input, and the nesting limit of
 * jsoncoding::parseText. It also covers the JSON and clock conversions of Date, the path and URL
 * handling of FileUrl, and the text form of Uuid. Every decode goes through decodeJsonText, which
 * returns a DecodeResult with ok(), value() and error(), so failures are checked as values rather
 * than exceptions. parseText is the one call here that throws DecodingError.
 */
#include "shared/model/Date.h"
#include "shared/model/FileUrl.h"
#include "shared/model/JsonCoding.h"
#include "shared/model/SecurityScanData.h"
#include "shared/model/Uuid.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using Json = nlohmann::json;

template <typename T>
DecodeResult<T> decodeMember(const std::string& memberJson)
{
    // This thin wrapper lets the integer table read as decoding a single member value.
    return decodeJsonText<T>(memberJson);
}

// A number is accepted only if it is whole and fits the target type. 9223372036854775808 fits
// uint64 but not int64, and negatives fit only int64. 3.0 and 1e3 are whole, so both are accepted,
// while 1.5 is not. Quoted digits, booleans and null are always rejected.
TEST(JsonCodingTest, IntegersAreReadExactlyOrNotAtAll)
{
    struct Case {
        const char* text;
        bool readsAsInt64;
        bool readsAsUInt64;
    };
    const Case cases[] = {
        {"0", true, true},
        {"-1", true, false},
        {"9223372036854775807", true, true},
        {"9223372036854775808", false, true},
        {"18446744073709551615", false, true},
        {"18446744073709551616", false, false}, // beyond 64 bits: parsed as a float, does not fit
        {"-9223372036854775808", true, false},
        {"3.0", true, true},  // a whole number with a fraction part is still that number
        {"1e3", true, true},
        {"1.5", false, false},
        {"\"7\"", false, false},
        {"true", false, false},
        {"null", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeMember<std::int64_t>(c.text).ok(), c.readsAsInt64) << c.text;
        EXPECT_EQ(decodeMember<std::uint64_t>(c.text).ok(), c.readsAsUInt64) << c.text;
    }
    EXPECT_EQ(decodeMember<std::uint64_t>("18446744073709551615").value(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(decodeMember<std::int64_t>("-9223372036854775808").value(), std::numeric_limits<std::int64_t>::min());
    // 2147483648 is 2^31, one past the int32 maximum.
    EXPECT_EQ(decodeMember<std::int32_t>("2147483648").ok(), false);
}

TEST(JsonCodingTest, LargestUnsignedValueSurvivesAWriteAndRead)
{
    // The value is written as exact digits rather than in float notation, so reading it back gives
    // the same integer.
    const auto value = std::numeric_limits<std::uint64_t>::max() - 1;
    const auto text = Json(value).dump();
    EXPECT_EQ(text, "18446744073709551614");
    EXPECT_EQ(decodeJsonText<std::uint64_t>(text).value(), value);
}

TEST(JsonCodingTest, MissingNullAndMistypedMembersNameTheirPath)
{
    // Here "quarantined" is absent, which gives keyNotFound. A present null gives valueNotFound, a
    // string where a number belongs gives typeMismatch, and a top-level array gives typeMismatch
    // too.
    const auto missing = decodeJsonText<SecurityScanData>(R"({"detectedThreats": 1})");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind(), DecodingError::Kind::keyNotFound);

    const auto null = decodeJsonText<SecurityScanData>(R"({"detectedThreats": null, "quarantined": 0})");
    ASSERT_FALSE(null.ok());
    EXPECT_EQ(null.error().kind(), DecodingError::Kind::valueNotFound);
    // The coding path names the failing member by its key.
    EXPECT_EQ(null.error().codingPathText(), "detectedThreats");

    const auto mistyped = decodeJsonText<SecurityScanData>(R"({"detectedThreats": "1", "quarantined": 0})");
    ASSERT_FALSE(mistyped.ok());
    EXPECT_EQ(mistyped.error().kind(), DecodingError::Kind::typeMismatch);

    const auto notAnObject = decodeJsonText<SecurityScanData>("[1, 2]");
    ASSERT_FALSE(notAnObject.ok());
    EXPECT_EQ(notAnObject.error().kind(), DecodingError::Kind::typeMismatch);
}

TEST(JsonCodingTest, HostileTextFailsCleanly)
{
    const std::string deep(100000, '[');
    // These cover empty text, truncated objects, stray bytes and a partial literal. All are
    // expected as dataCorrupted results, not thrown exceptions.
    const char* const hostile[] = {"", "{", "{\"detectedThreats\": 1, ", "\xff\xfe", "{\"a\": \"\xc3\"}", "nul"};
    for (const char* text : hostile) {
        const auto result = decodeJsonText<SecurityScanData>(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error().kind(), DecodingError::Kind::dataCorrupted) << text;
    }
    // 100,000 nested arrays, closed properly, must also come back as dataCorrupted.
    const auto deepResult = decodeJsonText<SecurityScanData>(deep + std::string(100000, ']'));
    ASSERT_FALSE(deepResult.ok());
    EXPECT_EQ(deepResult.error().kind(), DecodingError::Kind::dataCorrupted);

    // Numbers beyond the double range must not become infinities.
    EXPECT_FALSE(decodeJsonText<double>("1e400").ok());
    EXPECT_FALSE(decodeJsonText<Date>("-1e400").ok());
}

// The depth rule counts arrays and objects only: brackets inside strings,
// escaped quotes included, are text.
TEST(JsonCodingTest, NestingIsLimitedToTheMaximumDepthExactly)
{
    // Even levels open an array and odd levels open an object with key "k". Depth 3 with inner "1"
    // gives [{"k":[1]}]. Closers are added in reverse level order so the brackets match.
    const auto nested = [](int depth, const std::string& inner) {
        std::string text;
        for (int level = 0; level < depth; ++level)
            text += level % 2 == 0 ? "[" : "{\"k\":";
        text += inner;
        for (int level = depth - 1; level >= 0; --level)
            text += level % 2 == 0 ? "]" : "}";
        return text;
    };
    // The expected message hard-codes 128, so it must change together with maximumNestingDepth.
    const int limit = jsoncoding::maximumNestingDepth;
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {nested(limit, "1"), true},
        {nested(limit + 1, "1"), false},
        {nested(limit, "\"[[[{{{\""), true},
        {nested(limit, "\"\\\"[{\""), true},
        {nested(limit, "\"\\\\\",[1]"), false}, // an escaped backslash, then the string ends
        {std::string(limit + 1, '[') + "1", false},    // unclosed but already too deep
    };
    for (const Case& testCase : cases) {
        // The trace shows the text around the innermost levels, where the cases differ.
        SCOPED_TRACE(testCase.text.substr(limit - 2, 40));
        if (testCase.parses) {
            EXPECT_NO_THROW(jsoncoding::parseText(testCase.text));
            continue;
        }
        // Only DecodingError is caught; any other exception escapes and gtest reports it as a
        // failure.
        try {
            jsoncoding::parseText(testCase.text);
            ADD_FAILURE() << "parsed";
        } catch (const DecodingError& error) {
            EXPECT_NE(std::string(error.what()).find("nests deeper than 128 levels"), std::string::npos) << error.what();
        }
    }
}

TEST(DateTest, ConvertsBetweenTheReferenceDateAndOtherClocks)
{
    // Date(0) is the reference date. The second check fixes the offset between the reference date
    // and the Unix epoch.
    EXPECT_EQ(Date(0).toQDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(Date::fromQDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc())),
              Date(-978307200.0));
    EXPECT_DOUBLE_EQ(Date::fromUnixSeconds(978307200.5).secondsSinceReferenceDate(), 0.5);
    EXPECT_DOUBLE_EQ(Date::fromSystemTime(Date(1234.25).toSystemTime()).secondsSinceReferenceDate(), 1234.25);
    // An invalid QDateTime converts to Date(0).
    EXPECT_EQ(Date::fromQDateTime(QDateTime()), Date(0));

    // before is read from the system clock first, so now cannot be earlier.
    const auto before = Date::fromSystemTime(std::chrono::system_clock::now());
    const auto now = Date::now();
    EXPECT_GE(now.secondsSince(before), 0.0);
    EXPECT_GT(now.secondsSinceReferenceDate(), 7e8); // after 2023
}

TEST(DateTest, JsonIsSecondsSinceTheReferenceDateAndRoundTripsExactly)
{
    // Exact equality, including for the fractional values and 1e-9, requires the encoder to write
    // enough digits for each double to read back bit for bit.
    for (const double seconds : {0.0, 787000000.0, 787000000.123456789, -1.5, 1e-9}) {
        const Date date(seconds);
        const auto text = encodeJsonText(date);
        const auto back = decodeJsonText<Date>(text);
        ASSERT_TRUE(back.ok()) << text;
        EXPECT_EQ(back.value().secondsSinceReferenceDate(), seconds) << text;
    }
    EXPECT_EQ(decodeJsonText<Date>("0").value(), Date(0));
    // Dates are read only from numbers; a date string is rejected.
    EXPECT_FALSE(decodeJsonText<Date>("\"2001-01-01\"").ok());
}

TEST(FileUrlTest, WritesAndReadsAbsoluteUrlStrings)
{
    struct Case {
        const char* path;
        const char* urlString;
    };
    // fromPath percent-encodes space, '#', '?' and '%' itself, and non-ASCII bytes appear as
    // upper-case hex escapes. fromString must read each encoded form back to an equal URL.
    const Case cases[] = {
        {"/Users/a/x.mov", "file:///Users/a/x.mov"},
        {"/home/a/My File #1?.txt", "file:///home/a/My%20File%20%231%3F.txt"},
        {"/home/a/caf\xc3\xa9/", "file:///home/a/caf%C3%A9/"},
        {"/tmp/100%", "file:///tmp/100%25"},
    };
    for (const auto& c : cases) {
        const auto url = FileUrl::fromPath(c.path);
        EXPECT_EQ(url.absoluteString(), c.urlString);
        const auto back = FileUrl::fromString(c.urlString);
        ASSERT_TRUE(back.has_value()) << c.urlString;
        EXPECT_EQ(*back, url);
    }
    // A localhost host is accepted and dropped. Other hosts, non-file schemes, bad or NUL escapes,
    // queries, bare paths and empty text all give no value.
    EXPECT_EQ(FileUrl::fromString("file://localhost/etc/hosts")->path(), "/etc/hosts");
    for (const char* bad : {"http://example.com/x", "file://host/x", "file:///a%2", "file:///a%zz", "file:///a?b",
                            "file:///a%00b", "/plain/path", ""})
        EXPECT_FALSE(FileUrl::fromString(bad).has_value()) << bad;
}

TEST(FileUrlTest, StandardisesAndSplitsPaths)
{
    // '.' and '..' segments and doubled slashes are resolved, and '..' at the root stays at the
    // root. A trailing slash survives standardizedPath, but path() drops it.
    EXPECT_EQ(standardizedPath("/Users/a/../a/x.mov"), "/Users/a/x.mov");
    EXPECT_EQ(standardizedPath("/a/./b//c/"), "/a/b/c/");
    EXPECT_EQ(standardizedPath("/../x"), "/x");
    EXPECT_EQ(FileUrl::fromPath("/a/b/").path(), "/a/b");
    // The extension is the text after the last dot of the last component. A name that starts with
    // its only dot, or ends in a dot, has none. A trailing slash does not hide an extension, and
    // the root's last component is "/".
    EXPECT_EQ(FileUrl::fromPath("/a/archive.tar.gz").pathExtension(), "gz");
    EXPECT_EQ(FileUrl::fromPath("/a/README").pathExtension(), "");
    EXPECT_EQ(FileUrl::fromPath("/a/.hidden").pathExtension(), "");
    EXPECT_EQ(FileUrl::fromPath("/a/Foo.app/").lastPathComponent(), "Foo.app");
    EXPECT_EQ(FileUrl::fromPath("/a/Foo.app/").pathExtension(), "app");
    EXPECT_EQ(FileUrl::fromPath("/").lastPathComponent(), "/");
    EXPECT_EQ(FileUrl::fromPath("/").pathExtension(), "");
    EXPECT_EQ(FileUrl::fromPath("name.txt").lastPathComponent(), "name.txt");
    EXPECT_EQ(FileUrl::fromPath("/a/trailing.").pathExtension(), "");
    // rawPath keeps the trailing slash of the appended part.
    EXPECT_EQ(FileUrl::fromPath("/home/u").appending("Library/Caches/").rawPath(), "/home/u/Library/Caches/");
}

TEST(UuidTest, TextFormIsUpperCaseAndReadsEitherCase)
{
    const auto uuid = Uuid::random();
    const auto text = uuid.toString();
    // The text form is 36 characters with hyphens. Position 14 is the version digit, which is 4
    // for random UUIDs.
    EXPECT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(Uuid::fromString(text), uuid);
    // Lower-case input is accepted; output is always upper case.
    EXPECT_EQ(Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->toString(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_NE(Uuid::random(), Uuid::random());
    // These are rejected: empty text, hex without hyphens, and a non-hex character.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G"})
        EXPECT_FALSE(Uuid::fromString(bad).has_value()) << bad;
    EXPECT_FALSE(decodeJsonText<Uuid>("\"not-a-uuid\"").ok());
}

} // namespace
