/*
 * Checks that the library's option table agrees with the option enumeration in the public header.
 * headerOptions reads the header named by KWVC_PUBLIC_HEADER as plain text and collects every
 * KWVAPORA_OPT_ name with its number. It also adds the version-string option, which the header
 * writes as a hex #define rather than an enumerator. The tests compare that map with
 * kwvc_option_name and kwvc_option_enumerated. They then pass hand-built row lists to
 * kwvc_option_numbers_check and expect it to return the number that is out of step.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"

namespace {

// The option enumeration as the public header writes it: name -> number.
std::map<std::string, uint32_t> headerOptions()
{
    // If the file cannot be opened, the text is empty and the map stays empty. The size assertion
    // in enumerationIsTheHeaders then fails.
    std::ifstream file(KWVC_PUBLIC_HEADER);
    std::stringstream text;
    text << file.rdbuf();
    std::string header = text.str();
    std::map<std::string, uint32_t> options;
    // Only enumerators with an explicit decimal value match. One written without "= number", or
    // written in hex, is not collected.
    std::regex enumerator(R"((KWVAPORA_OPT_\w+)\s*=\s*(\d+))");
    for (std::sregex_iterator it(header.begin(), header.end(), enumerator), end; it != end; ++it)
        options[(*it)[1]] = (uint32_t)std::stoul((*it)[2]);
    // The version option is a #define with a hex value, so it needs its own pattern and base 16.
    // For example, 0x10 would be stored as 16.
    std::smatch version;
    if (std::regex_search(header, version, std::regex(R"(#define\s+(KWVAPORA_OPT_VERSION_STRING)\s+(0x[0-9a-fA-F]+))")))
        options[version[1]] = (uint32_t)std::stoul(version[2], nullptr, 16);
    return options;
}

// 0 is the passing result: each enumerated number has exactly one row in the table.
TEST(OptionTable, everyEnumeratedNumberHasExactlyOneRow) { EXPECT_EQ(kwvc_option_table_check(), 0u); }

TEST(OptionTable, enumerationIsTheHeaders)
{
    std::map<std::string, uint32_t> options = headerOptions();
    // Requiring more than 40 names guards against the regex matching nothing or only a fragment of
    // the header.
    ASSERT_GT(options.size(), 40u);
    std::map<uint32_t, std::string> byNumber;
    for (const auto &[name, number] : options) {
        byNumber[number] = name;
        char scratch[64];
        // Each header name must come back from kwvc_option_name for its number. The number is
        // printed on failure so the mismatch can be found.
        EXPECT_STREQ(kwvc_option_name(number, scratch, sizeof scratch), name.c_str()) << number;
    }
    // The scan runs to twice the last number, so numbers past the end of the enumeration must also
    // report false. A number counts as enumerated only if the header names it.
    for (uint32_t number = 0; number <= 2 * KWVC_OPTION_LAST; ++number)
        EXPECT_EQ(kwvc_option_enumerated(number), byNumber.count(number) == 1) << number;
    // The version define is checked on its own, whatever its value.
    EXPECT_TRUE(kwvc_option_enumerated(KWVAPORA_OPT_VERSION_STRING));
}

TEST(OptionTable, checkFindsTheNumberOutOfStep)
{
    // Builds a row list that is in step: every enumerated number from 1 to the last, plus the
    // version number.
    std::vector<uint32_t> inStep;
    for (uint32_t number = 1; number <= KWVC_OPTION_LAST; ++number)
        if (kwvc_option_enumerated(number))
            inStep.push_back(number);
    inStep.push_back(KWVAPORA_OPT_VERSION_STRING);
    // A list in step gives 0. Each case below breaks it in one way and expects exactly the number
    // it broke.
    ASSERT_EQ(kwvc_option_numbers_check(inStep.data(), inStep.size()), 0u);

    auto without = [&](uint32_t number) {
        std::vector<uint32_t> rows;
        for (uint32_t row : inStep)
            if (row != number)
                rows.push_back(row);
        return rows;
    };
    auto with = [&](uint32_t number) {
        std::vector<uint32_t> rows = inStep;
        rows.push_back(number);
        return rows;
    };
    struct Case {
        const char *what;
        std::vector<uint32_t> rows;
        uint32_t outOfStep;
    } cases[] = {
        {"a row missing", without(KWVAPORA_OPT_PROXY), KWVAPORA_OPT_PROXY},
        {"a row twice", with(KWVAPORA_OPT_CLIENT_ID), KWVAPORA_OPT_CLIENT_ID},
        {"a retired number", with(5), 5},
        {"a number past the enumeration", with(KWVC_OPTION_LAST + 1), KWVC_OPTION_LAST + 1},
        {"the version string missing", without(KWVAPORA_OPT_VERSION_STRING), KWVAPORA_OPT_VERSION_STRING},
        {"no rows at all", {}, 1},
    };
    // Each case must return the number it broke. An empty list is expected to report 1.
    for (const Case &c : cases)
        EXPECT_EQ(kwvc_option_numbers_check(c.rows.data(), c.rows.size()), c.outOfStep) << c.what;
}

} // namespace
