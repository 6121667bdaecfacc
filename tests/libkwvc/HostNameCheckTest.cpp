// The certificate host-name check: the matching rules on their own, then the
// choice of names in real certificates.
#include <gtest/gtest.h>
#include <string>

#include "libkwvc/TestCertificates.h"
#include "ssl/ssl_host_name.h"

using kwvctest::CertificateSpec;
using kwvctest::makeCertificate;

namespace {

struct MatchCase {
    const char *pattern;
    const char *host;
    int expected;
};

TEST(HostNameMatch, followsTheWildcardAndParentDomainRules)
{
    const MatchCase cases[] = {
        {"a.b.c", "a.b.c", 1},
        {"A.B.C", "a.b.c", 1},   // ASCII letters fold
        {"*.b.c", "a.b.c", 1},
        {"*.b.c", "A.B.C", 1},
        {"*.b.c", "b.c", 0},     // the wildcard stands for at least one character
        {"*.b.c", "x.a.b.c", 0}, // and for one label only
        {"*.b.c", "a.b.c.", 0},
        {"*.c", "a.c", 0},       // two labels: no wildcard ...
        {"*.c", "*.c", 1},       // ... only the literal text
        {"a.*.c", "a.b.c", 0},   // a wildcard outside the first label is not one
        {"w*.b.c", "ww.b.c", 1},
        {"w*.b.c", "wx.b.c", 1},
        {"w*.b.c", "w.b.c", 0},
        {"*a.b.c", "xa.b.c", 1},
        {"*a.b.c", "a.b.c", 0},
        {"a*b.c.d", "axyb.c.d", 1},
        {"a*b.c.d", "ab.c.d", 0},
        {"a**.b.c", "ax*.b.c", 1}, // a second "*" is an ordinary character
        {"a**.b.c", "axy.b.c", 0},
        {"xn--*.b.c", "xn--a.b.c", 0},
        {"XN--a*.b.c", "xn--ab.b.c", 0},
        {"b.c", "a.b.c", 1},     // the parent-domain rule
        {"b.c", "x.a.b.c", 1},
        {"B.C", "a.b.c", 1},
        {"b.c", "ab.c", 0},
        {"b.c", ".b.c", 0},
        {"b.c", "c", 0},
        {"", "a.b.c", 0},
        {"a.b.c", "", 0},
        {nullptr, "a.b.c", 0},
        {"a.b.c", nullptr, 0},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(ssl_hostname_match(c.pattern, c.host), c.expected)
            << (c.pattern ? c.pattern : "(null)") << " vs " << (c.host ? c.host : "(null)");
}

int check(const CertificateSpec &spec, const char *host)
{
    kwvctest::Certificate certificate = makeCertificate(spec);
    return ssl_check_host_name(host, certificate.x509.get());
}

TEST(HostNameCheck, usesAltNamesWhenTheCertificateHasThem)
{
    EXPECT_EQ(check({.commonName = "x.test", .dnsNames = {"a.test", "*.b.test"}}, "z.b.test"), SSL_HOST_NAME_MATCH);
    EXPECT_EQ(check({.commonName = "x.test", .dnsNames = {"a.test"}}, "x.test"), SSL_HOST_NAME_MATCH_NOT_FOUND);
    // Only IP entries: the Common Name is still not consulted.
    EXPECT_EQ(check({.commonName = "127.0.0.1", .ipAddresses = {"127.0.0.1"}}, "127.0.0.1"),
              SSL_HOST_NAME_MATCH_NOT_FOUND);
}

TEST(HostNameCheck, fallsBackToTheCommonNameWithoutAltNames)
{
    EXPECT_EQ(check({.commonName = "*.b.test"}, "a.b.test"), SSL_HOST_NAME_MATCH);
    EXPECT_EQ(check({.commonName = "x.test"}, "y.test"), SSL_HOST_NAME_MATCH_NOT_FOUND);
    EXPECT_EQ(check({}, "y.test"), SSL_HOST_NAME_ERROR);
}

TEST(HostNameCheck, aNameWithANulByteIsMalformedBeforeLaterNamesCount)
{
    std::string poisoned("a.test\0.evil.test", 17);
    EXPECT_EQ(check({.dnsNames = {poisoned, "a.test"}}, "a.test"), SSL_HOST_NAME_MALFORMED_CERTIFICATE);
    EXPECT_EQ(check({.dnsNames = {"a.test", poisoned}}, "a.test"), SSL_HOST_NAME_MATCH);
    EXPECT_EQ(check({.commonName = poisoned}, "a.test"), SSL_HOST_NAME_MALFORMED_CERTIFICATE);
}

TEST(HostNameCheck, missingHostOrCertificateIsAnError)
{
    kwvctest::Certificate certificate = makeCertificate({.dnsNames = {"a.test"}});
    EXPECT_EQ(ssl_check_host_name(nullptr, certificate.x509.get()), SSL_HOST_NAME_ERROR);
    EXPECT_EQ(ssl_check_host_name("a.test", nullptr), SSL_HOST_NAME_ERROR);
    EXPECT_STREQ(ssl_host_name_result_name(SSL_HOST_NAME_MATCH_NOT_FOUND), "MatchNotFound");
    EXPECT_STREQ(ssl_host_name_result_name(SSL_HOST_NAME_MALFORMED_CERTIFICATE), "MalformedCertificate");
    EXPECT_STREQ(ssl_host_name_result_name(17), "Error");
}

} // namespace
