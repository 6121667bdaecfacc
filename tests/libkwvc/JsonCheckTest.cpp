// The one-pass JSON check agrees with the JSON library's default reading on
// every text: a table of the corners, then random texts built from JSON's
// own pieces.
#include <gtest/gtest.h>
#include <jansson.h>
#include <random>
#include <string>
#include <vector>

#include "json_check.h"

namespace {

// Whether the JSON library's json_loadb, with no flags, accepts the exact bytes; json_decref of a
// null result does nothing, so the value can be released before it is tested.
bool janssonReads(const std::string &text)
{
    json_error_t error;
    json_t *value = json_loadb(text.data(), text.size(), 0, &error);
    json_decref(value);
    return value != nullptr;
}

struct Case {
    std::string text;
    bool json;
};

// Depth opening brackets followed by depth closing ones: nested(2) is "[[]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonCheck, cornersAsTheJsonLibraryReadsThem)
{
    // Each row gives the answer expected from both kwvc_json_check and the JSON library; a bare
    // scalar, a byte-order mark, a form feed, trailing text, out-of-range integers and unpaired
    // surrogates are all rejected.
    const std::vector<Case> cases = {
        {"{}", true}, {"[]", true}, {" \t\r\n[ ]\n", true}, {"{\"a\":[1,-2.5e3,true,false,null,\"x\"]}", true},
        // a bare scalar is not a JSON text
        {"42", false}, {"\"text\"", false}, {"true", false}, {"null", false}, {"", false}, {"   ", false},
        // structure
        {"{", false}, {"[1,]", false}, {"{\"a\":1,}", false}, {"{\"a\"}", false}, {"{1:2}", false}, {"[1 2]", false},
        {"[]]", false}, {"[][]", false}, {"[] x", false}, {"[\f]", false}, {"\xef\xbb\xbf[]", false},
        // literals are whole words
        {"[true]", true}, {"[truex]", false}, {"[tru]", false}, {"[True]", false}, {"[nul]", false},
        // numbers
        {"[0]", true}, {"[-0]", true}, {"[01]", false}, {"[-]", false}, {"[1.]", false}, {"[.5]", false},
        {"[1e]", false}, {"[1e+]", false}, {"[1E-7]", true}, {"[+1]", false}, {"[0x10]", false},
        {"[9223372036854775807]", true}, {"[9223372036854775808]", false}, {"[-9223372036854775808]", true},
        {"[-9223372036854775809]", false}, {"[12345678901234567890123]", false}, {"[1.0e308]", true},
        {"[1.8e308]", false}, {"[1e-400]", true}, {"[0.0000001e314]", true}, {"[" + std::string(309, '9') + ".0]", false},
        {"[0e999999999999999]", true},
        // strings
        {"[\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"]", true}, {"[\"\\x\"]", false}, {"[\"\\u00e9\"]", true},
        {"[\"\\u0000\"]", false}, {"[\"\\ud83d\\ude00\"]", true}, {"[\"\\ud83d\"]", false}, {"[\"\\ude00\"]", false},
        {"[\"\\ud83dx\"]", false}, {"[\"\\u12\"]", false}, {std::string("[\"a\0b\"]", 7), false}, {"[\"a\tb\"]", false},
        {"[\"\xc3\xa9\"]", true}, {"[\"\xc3\"]", false}, {"[\"\xc0\xaf\"]", false}, {"[\"\xed\xa0\x80\"]", false},
        {"[\"\xf4\x8f\xbf\xbf\"]", true}, {"[\"\xf4\x90\x80\x80\"]", false}, {"[\"\xe2\x82\"]", false},
        {"[\"unterminated", false}, {"[\"" + std::string(100, 'x') + "\\n" + std::string(37, 'y') + "\"]", true},
        {"{\"\":0}", true}, {"{\"\\u0000\":0}", false},
        // nesting
        {nested(2048), true}, {nested(2049), false},
    };
    // Checking the library against each row as well keeps the table from drifting away from the
    // reading it claims to match.
    for (const Case &c : cases) {
        EXPECT_EQ(kwvc_json_check(c.text.data(), c.text.size()), c.json) << c.text.substr(0, 80);
        EXPECT_EQ(janssonReads(c.text), c.json) << "the table disagrees with the JSON library: " << c.text.substr(0, 80);
    }
    // A null pointer with zero length is not JSON.
    EXPECT_FALSE(kwvc_json_check(nullptr, 0));
}

TEST(JsonCheck, aNulByteIsNeverJsonWhereTheLibraryDropsIt)
{
    // The JSON library accepts both texts with the NUL inside, as the first expectation shows,
    // while the check rejects them; this is the one place the two may differ.
    for (std::string text : {std::string("[1\0,2]", 6), std::string("[null\0]", 7)}) {
        EXPECT_TRUE(janssonReads(text));
        EXPECT_FALSE(kwvc_json_check(text.data(), text.size()));
    }
}

TEST(JsonCheck, randomTextsAgreeWithTheJsonLibrary)
{
    // The pieces mix valid tokens with fragments such as a lone backslash, half an escape, a cut
    // UTF-8 sequence and an overflowing number, so random joins reach the error paths.
    const std::vector<std::string> pieces = {"{", "}", "[", "]", ":", ",", " ", "\"", "\"k\"", "\"v\\n\"", "1", "-",
                                             "0", ".", "e", "5", "true", "null", "x", "\\", "\\u", "d83d", "\xc3\xa9",
                                             "\xe2\x82", "1e309", "\t"};
    // A fixed seed makes every run draw the same 60000 texts, so any failure repeats.
    std::mt19937 random(20240511);
    int json = 0;
    for (int round = 0; round < 60000; ++round) {
        std::string text = random() % 2 ? "[" : "{";
        int count = 1 + (int)(random() % 12);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        // Two times in three, the text is closed with the bracket that matches its first
        // character; otherwise it stays open.
        if (random() % 3)
            text += text[0] == '[' ? "]" : "}";
        bool expected = janssonReads(text);
        json += expected;
        // ASSERT stops at the first disagreement and prints the text that caused it.
        ASSERT_EQ(kwvc_json_check(text.data(), text.size()), expected) << text;
    }
    EXPECT_GT(json, 100); // the texts reach both answers
}

} // namespace
