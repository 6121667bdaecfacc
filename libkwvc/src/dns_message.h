// DNS messages of the library's resolver (RFC 1035): the one query it sends
// (a single question, recursion desired) and the parts of a reply it uses.
// Pure functions over byte buffers; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>

constexpr uint16_t DNS_TYPE_A = 1;
constexpr uint16_t DNS_TYPE_CNAME = 5;
constexpr uint16_t DNS_CLASS_IN = 1;
// Without EDNS a server sends at most this much over UDP.
constexpr size_t DNS_UDP_MESSAGE_MAX = 512;
constexpr size_t DNS_NAME_WIRE_MAX = 255;
constexpr size_t DNS_LABEL_MAX = 63;
constexpr size_t DNS_HEADER_SIZE = 12;
// Addresses kept from one answer; more are ignored.
constexpr size_t DNS_ADDRESSES_MAX = 32;
// Aliases followed from the question's name; a longer chain is cut there.
// Content networks chain several; resolvers commonly follow 16.
constexpr size_t DNS_CNAME_CHAIN_MAX = 16;

// Response codes of the header (RFC 1035 4.1.1).
enum : int {
    DNS_RCODE_NOERROR = 0,
    DNS_RCODE_FORMERR = 1,
    DNS_RCODE_SERVFAIL = 2,
    DNS_RCODE_NXDOMAIN = 3,
    DNS_RCODE_NOTIMP = 4,
    DNS_RCODE_REFUSED = 5,
};

// `name` in wire form: length-prefixed labels ending with the root label.
// Returns its length, or 0 when the name cannot be encoded (empty, an empty
// label, a label over 63 bytes, over 255 bytes in all). A final "." is
// allowed; the name is always absolute (no search list).
size_t dns_name_to_wire(const char *name, uint8_t *out, size_t capacity);

// A query for (wire name, type, class IN) with the given id, recursion
// desired. Returns the message length, or 0 when it does not fit.
size_t dns_query_build(uint16_t id, const uint8_t *wire_name, size_t wire_length, uint16_t type, uint8_t *out,
                       size_t capacity);

struct dns_reply {
    uint16_t id;
    bool is_response;
    bool truncated;
    int rcode;
    uint16_t answer_records; // the header's answer count
    // The question as the server repeated it, in wire form (no compression).
    uint8_t question[DNS_NAME_WIRE_MAX];
    size_t question_length;
    uint16_t question_type;
    uint16_t question_class;
    // IPv4 addresses of the A records of class IN in the answer section owned
    // by the question's name or a name of its CNAME chain, and the smallest
    // time to live among them.
    in_addr addresses[DNS_ADDRESSES_MAX];
    uint32_t address_count;
    uint32_t ttl;
};

// Parses a reply; false when it is not a well-formed message with exactly one
// question. Answer records after a malformed one are not read.
bool dns_reply_parse(const uint8_t *message, size_t length, dns_reply *out);

// Two wire names are the same name: byte for byte when `exact_case`, else
// with ASCII letters folded.
bool dns_wire_names_equal(const uint8_t *a, size_t a_length, const uint8_t *b, size_t b_length, bool exact_case);
