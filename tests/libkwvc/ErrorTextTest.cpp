/*
 * Checks that kwvc_strerror returns exactly the listed text for a sample of codes, compared byte
 * for byte with EXPECT_STREQ. It also checks that unlisted codes give "?" and that exactly 146
 * codes between -10 and 39999 have text.
 */
#include <gtest/gtest.h>
#include <string>

#include "kwvc_error.h"

namespace {

TEST(ErrorText, tableAsListed)
{
    struct Row {
        int code;
        const char *text;
    } rows[] = {
        {0, "0 == no error"},
        {7, "E2BIG: Argument too big"},
        {22, "EINVAL: Invalid argument"},
        {125, "ECANCELED: Operation Canceled"},
        {701, "ESUSPENDED: Activity suspended"},
        {10003, "EADAPTERS: get adapters addresses faild"},
        {10011, "EREAD: read filed"},
        {20017, "ERESPDECODE: error decoding response"},
        {20025, "ETIMERQ: timer qeueue creation failed"},
        {20031, "E407: HTTP proxy authentication required or current credentials are invalid"},
        {20036, "EMISCLIENTID: Missing Client ID"},
        {30010, "KWVAPORA_EX509_V_CERT_HAS_EXPIRED: certificate has expired"},
        {30018, "KWVAPORA_EX509_V_DEPTH_ZERO_SELF_SIGNED_CERT: self signed certificate"},
        {30020, "KWVAPORA_EX509_V_UNABLE_TO_GET_ISSUER_CERT_LOCALLY: unable to get local issuer certificate"},
        {30050, "KWVAPORA_EX509_V_APPLICATION_VERIFICATION: application verification failure"},
        {30054, "KWVAPORA_EX509_V_CRL_PATH_VALIDATION_ERROR: CRL path validation error"},
    };
    for (const Row &row : rows)
        EXPECT_STREQ(kwvc_strerror(row.code), row.text) << row.code;
}

TEST(ErrorText, unlistedCodesAreQuestionMarks)
{
    // Codes right next to listed ones, such as 6 and 8 around 7 and 30055 after 30054, show that
    // the table holds single codes, not ranges.
    for (int code : {-1, -22, 6, 8, 20015, 20016, 20027, 20033, 30000, 30001, 30055, 99999})
        EXPECT_STREQ(kwvc_strerror(code), "?") << code;
}

TEST(ErrorText, holdsExactly146Codes)
{
    int listed = 0;
    // Scans every code from -10 to 39999 and counts those whose text is not "?"; adding or
    // dropping a code anywhere in that range changes the count.
    for (int code = -10; code < 40000; ++code)
        listed += std::string(kwvc_strerror(code)) != "?";
    EXPECT_EQ(listed, 146);
}

} // namespace
