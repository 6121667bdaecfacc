// Does the server's certificate name the host we wanted? Called by the TLS
// verification callback for the server's own certificate (depth 0) after
// OpenSSL has accepted the chain.
//
// Names come from the subjectAltName DNS entries; only when the certificate
// has no subjectAltName extension at all is the first Common Name used. IP
// address entries are never compared: a host given as a dotted address must
// appear as a DNS entry with that text. Letters compare without case (ASCII
// only).
//
// Matching rules of one certificate name against the host (`ssl_hostname_match`):
//   - equal names match;
//   - a name without "*" also matches every host below it: "b.c" matches
//     "a.b.c" and "x.a.b.c" (but not "ab.c"). This parent-domain rule is wider
//     than RFC 6125 and is kept on purpose: the cloud's certificates have long
//     been issued for a parent domain of the servers it names, and hosts in
//     the field rely on that;
//   - "*" counts as a wildcard only in the first label of a name with at
//     least three labels that does not start with "xn--"; it stands for one
//     or more characters of the host's first label and nothing else
//     ("*.b.c" matches "a.b.c", not "b.c" nor "x.a.b.c"; "w*.b.c" matches
//     "wx.b.c", not "w.b.c"). A second "*" is an ordinary character.
#pragma once

struct x509_st;

enum ssl_host_name_result : int {
    SSL_HOST_NAME_MATCH = 0,
    SSL_HOST_NAME_MATCH_NOT_FOUND = 1,
    // Reported only by the verification callback's log; the check never returns it.
    SSL_HOST_NAME_NO_SAN_PRESENT = 2,
    // A compared name holds a NUL byte: its text and its encoded length differ.
    SSL_HOST_NAME_MALFORMED_CERTIFICATE = 3,
    // No host, no certificate, or neither subjectAltName nor a usable Common Name.
    SSL_HOST_NAME_ERROR = 4,
};

int ssl_check_host_name(const char *host, const x509_st *certificate);
// 1 when the certificate name `pattern` matches `host`, else 0.
int ssl_hostname_match(const char *pattern, const char *host);
// The result's name in the verification log: "MatchNotFound", "NoSANPresent",
// "MalformedCertificate", "Error" (and "MatchFound" for 0).
const char *ssl_host_name_result_name(int result);
