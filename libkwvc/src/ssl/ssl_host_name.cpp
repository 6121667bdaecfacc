/*
 * Decides whether a server certificate names the wanted host. ssl_check_host_name takes the
 * subjectAltName DNS entries, or the first Common Name when that extension is absent, and refuses
 * any name whose text holds a NUL. It hands each remaining name to ssl_hostname_match. That
 * function tries a case-folded equality first, then the parent-domain rule for names without "*",
 * and otherwise lets wildcard_allowed decide whether the star counts before wildcard_match
 * compares the rest.
 */
#include "ssl/ssl_host_name.h"

#include <cstring>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Only ASCII A to Z are folded, so bytes of other scripts must be equal as stored.
char fold(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Compares exactly `length` bytes without case; callers make sure both strings hold that many.
bool equal_folded(const char *a, const char *b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// Lengths are compared first, so a mere prefix never counts as equal.
bool equal_folded(const char *a, const char *b)
{
    size_t length = strlen(a);
    return length == strlen(b) && equal_folded(a, b, length);
}

// "b.c" against "a.b.c": the host ends in "." plus the whole pattern.
bool parent_domain_match(const char *pattern, const char *host)
{
    size_t pattern_length = strlen(pattern), host_length = strlen(host);
    // The host needs at least one character and a dot before the pattern. For "b.c" (3) the host
    // must be 5 or longer, so "a.b.c" passes and "ab.c" (4) fails here.
    if (host_length < pattern_length + 2)
        return false;
    const char *tail = host + host_length - pattern_length;
    return tail[-1] == '.' && equal_folded(tail, pattern, pattern_length);
}

// A wildcard counts only in the first label of a name of three labels or
// more, and never in an internationalised ("xn--") label, where "*" could
// stand for part of an encoded character.
bool wildcard_allowed(const char *pattern, const char *star)
{
    // For "*.b.c", the first dot is at 1 and a second dot follows, and the star at 0 is not after
    // it, so the star may count. "*.c" (no second dot) and "a.*.c" (star after the first dot) are
    // refused.
    const char *first_dot = strchr(pattern, '.');
    if (!first_dot || !strchr(first_dot + 1, '.') || star > first_dot)
        return false;
    return !equal_folded(pattern, "xn--", 4); // the pattern holds at least "*.." here
}

bool wildcard_match(const char *pattern, const char *star, const char *host)
{
    // Everything from the first dot on must be equal, so the star never spans a dot: "*.b.c"
    // against "x.a.b.c" compares ".b.c" with ".a.b.c" and fails.
    const char *pattern_dot = strchr(pattern, '.');
    const char *host_dot = strchr(host, '.');
    if (!host_dot || !equal_folded(pattern_dot, host_dot))
        return false;
    size_t pattern_label = (size_t)(pattern_dot - pattern), host_label = (size_t)(host_dot - host);
    if (host_label < pattern_label) // the "*" stands for one character or more
        return false;
    // For "w*.b.c" against "wx.b.c", both labels are 2 long, the prefix of 1 compares "w" with "w"
    // and the suffix of 0 compares nothing, so it matches. "w.b.c" already failed above with a
    // label of 1.
    size_t prefix = (size_t)(star - pattern), suffix = (size_t)(pattern_dot - star - 1);
    return equal_folded(pattern, host, prefix) && equal_folded(star + 1, host_dot - suffix, suffix);
}

// Names whose text stops at an embedded NUL would be compared shorter than
// they are: "good.example\0.evil" must never pass as "good.example".
bool holds_nul(const ASN1_STRING *name)
{
    // A null data pointer counts as holding no NUL.
    const unsigned char *data = ASN1_STRING_get0_data(name);
    return data && strlen(reinterpret_cast<const char *>(data)) != (size_t)ASN1_STRING_length(name);
}

const char *text_of(const ASN1_STRING *name) { return reinterpret_cast<const char *>(ASN1_STRING_get0_data(name)); }

int check_alt_names(const char *host, const GENERAL_NAMES *names)
{
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names, i);
        // Other kinds of entry, IP addresses among them, are skipped; a list with no DNS entry
        // ends as not found.
        if (name->type != GEN_DNS)
            continue;
        // The first DNS entry with an embedded NUL ends the scan as malformed, even when a later
        // entry would have matched.
        if (holds_nul(name->d.dNSName))
            return SSL_HOST_NAME_MALFORMED_CERTIFICATE;
        if (ssl_hostname_match(text_of(name->d.dNSName), host))
            return SSL_HOST_NAME_MATCH;
    }
    return SSL_HOST_NAME_MATCH_NOT_FOUND;
}

int check_common_name(const char *host, const X509 *certificate)
{
    const X509_NAME *subject = X509_get_subject_name(certificate);
    // Only the subject's first Common Name is looked at; the search starts after index -1.
    int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return SSL_HOST_NAME_ERROR;
    const ASN1_STRING *common_name = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    if (!common_name || !text_of(common_name))
        return SSL_HOST_NAME_ERROR;
    if (holds_nul(common_name))
        return SSL_HOST_NAME_MALFORMED_CERTIFICATE;
    return ssl_hostname_match(text_of(common_name), host)
               ? SSL_HOST_NAME_MATCH
               : SSL_HOST_NAME_MATCH_NOT_FOUND;
}

} // namespace

int ssl_hostname_match(const char *pattern, const char *host)
{
    // Missing or empty names never match, which also keeps an empty pattern away from the
    // parent-domain rule.
    if (!pattern || !host || !*pattern || !*host)
        return 0;
    if (equal_folded(pattern, host))
        return 1;
    // Only the first "*" is considered; any later one is compared as ordinary text.
    const char *star = strchr(pattern, '*');
    if (!star)
        return parent_domain_match(pattern, host);
    return wildcard_allowed(pattern, star) && wildcard_match(pattern, star, host);
}

int ssl_check_host_name(const char *host, const x509_st *certificate)
{
    if (!host || !certificate)
        return SSL_HOST_NAME_ERROR;
    // Null here means the extension is absent or did not decode; only then is the Common Name
    // consulted. A decoded list is freed below once it has been checked.
    auto *names = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (!names)
        return check_common_name(host, certificate);
    int result = check_alt_names(host, names);
    GENERAL_NAMES_free(names);
    return result;
}

const char *ssl_host_name_result_name(int result)
{
    switch (result) {
    case SSL_HOST_NAME_MATCH: return "MatchFound";
    case SSL_HOST_NAME_MATCH_NOT_FOUND: return "MatchNotFound";
    case SSL_HOST_NAME_NO_SAN_PRESENT: return "NoSANPresent";
    case SSL_HOST_NAME_MALFORMED_CERTIFICATE: return "MalformedCertificate";
    // Covers SSL_HOST_NAME_ERROR and any value outside the enum.
    default: return "Error";
    }
}
