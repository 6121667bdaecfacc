#include "dns_message.h"

#include <cstring>

namespace {

constexpr uint16_t FLAG_QR = 0x8000;
constexpr uint16_t FLAG_TC = 0x0200;
constexpr uint16_t FLAG_RD = 0x0100;
constexpr uint16_t RCODE_MASK = 0x000F;
constexpr uint8_t POINTER_MASK = 0xC0;
// A compressed name can point back at most this often before it is a loop.
constexpr int POINTER_HOPS_MAX = 64;

uint16_t read16(const uint8_t *p) { return (uint16_t)(p[0] << 8 | p[1]); }
uint32_t read32(const uint8_t *p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

void write16(uint8_t *p, uint16_t value)
{
    p[0] = (uint8_t)(value >> 8);
    p[1] = (uint8_t)value;
}

// Reads the name at `*offset` (following compression pointers) into wire
// form, and moves `*offset` past the name as it is stored at that place.
bool read_name(const uint8_t *message, size_t length, size_t *offset, uint8_t *out, size_t *out_length)
{
    size_t at = *offset, written = 0;
    bool jumped = false;
    for (int hops = 0;;) {
        if (at >= length)
            return false;
        uint8_t label = message[at];
        if ((label & POINTER_MASK) == POINTER_MASK) {
            if (at + 1 >= length || ++hops > POINTER_HOPS_MAX)
                return false;
            if (!jumped)
                *offset = at + 2;
            jumped = true;
            at = (size_t)(label & ~POINTER_MASK) << 8 | message[at + 1];
            continue;
        }
        if (label & POINTER_MASK) // 0x40 and 0x80: reserved label types
            return false;
        if (at + 1 + label > length || written + 1 + label > DNS_NAME_WIRE_MAX)
            return false;
        memcpy(out + written, message + at, (size_t)label + 1);
        written += (size_t)label + 1;
        at += (size_t)label + 1;
        if (label == 0)
            break;
    }
    if (!jumped)
        *offset = at;
    *out_length = written;
    return true;
}

char fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : (char)c; }

struct answer_record {
    uint8_t owner[DNS_NAME_WIRE_MAX];
    size_t owner_length;
    uint16_t type;
    uint16_t record_class;
    uint32_t ttl;
    size_t data; // offset of the record's data in the message
    uint16_t data_length;
};

// Calls `visit` for each well-formed record of the answer section, which
// starts at `at`; a malformed record ends the section.
template <typename Visit>
void for_each_answer(const uint8_t *message, size_t length, size_t at, uint16_t count, Visit visit)
{
    answer_record record;
    for (uint16_t i = 0; i < count; ++i) {
        if (!read_name(message, length, &at, record.owner, &record.owner_length) || at + 10 > length)
            return;
        record.type = read16(message + at);
        record.record_class = read16(message + at + 2);
        record.ttl = read32(message + at + 4);
        record.data_length = read16(message + at + 8);
        at += 10;
        if (at + record.data_length > length)
            return;
        record.data = at;
        visit(record);
        at += record.data_length;
    }
}

// The question's name and the aliases reached from it (names compare
// without case, RFC 4343).
class answer_names {
public:
    void add(const uint8_t *name, size_t name_length)
    {
        if (m_count == DNS_CNAME_CHAIN_MAX + 1 || has(name, name_length))
            return;
        memcpy(m_names[m_count], name, name_length);
        m_lengths[m_count++] = name_length;
    }
    bool has(const uint8_t *name, size_t name_length) const
    {
        for (size_t i = 0; i < m_count; ++i)
            if (dns_wire_names_equal(m_names[i], m_lengths[i], name, name_length, false))
                return true;
        return false;
    }
    size_t count() const { return m_count; }
    // An alias counts when its owner is already one of ours.
    void follow(const uint8_t *message, size_t length, const answer_record &record)
    {
        size_t at = record.data;
        uint8_t target[DNS_NAME_WIRE_MAX];
        size_t target_length;
        if (!has(record.owner, record.owner_length) ||
            !read_name(message, length, &at, target, &target_length) || at != record.data + record.data_length)
            return;
        add(target, target_length);
    }

private:
    uint8_t m_names[DNS_CNAME_CHAIN_MAX + 1][DNS_NAME_WIRE_MAX];
    size_t m_lengths[DNS_CNAME_CHAIN_MAX + 1];
    size_t m_count = 0;
};

} // namespace

size_t dns_name_to_wire(const char *name, uint8_t *out, size_t capacity)
{
    if (!name || !*name)
        return 0;
    size_t name_length = strlen(name);
    if (name[name_length - 1] == '.')
        --name_length;
    size_t written = 0, start = 0;
    while (start <= name_length) {
        const char *dot = static_cast<const char *>(memchr(name + start, '.', name_length - start));
        size_t label = (dot ? (size_t)(dot - name) : name_length) - start;
        if (label == 0 || label > DNS_LABEL_MAX || written + 1 + label + 1 > capacity ||
            written + 1 + label + 1 > DNS_NAME_WIRE_MAX)
            return 0;
        out[written++] = (uint8_t)label;
        memcpy(out + written, name + start, label);
        written += label;
        start += label + 1;
    }
    out[written++] = 0;
    return written;
}

size_t dns_query_build(uint16_t id, const uint8_t *wire_name, size_t wire_length, uint16_t type, uint8_t *out,
                       size_t capacity)
{
    size_t total = DNS_HEADER_SIZE + wire_length + 4;
    if (total > capacity)
        return 0;
    memset(out, 0, DNS_HEADER_SIZE);
    write16(out, id);
    write16(out + 2, FLAG_RD);
    write16(out + 4, 1); // one question
    memcpy(out + DNS_HEADER_SIZE, wire_name, wire_length);
    write16(out + DNS_HEADER_SIZE + wire_length, type);
    write16(out + DNS_HEADER_SIZE + wire_length + 2, DNS_CLASS_IN);
    return total;
}

bool dns_reply_parse(const uint8_t *message, size_t length, dns_reply *out)
{
    if (!message || length < DNS_HEADER_SIZE)
        return false;
    memset(out, 0, sizeof *out);
    uint16_t flags = read16(message + 2);
    out->id = read16(message);
    out->is_response = (flags & FLAG_QR) != 0;
    out->truncated = (flags & FLAG_TC) != 0;
    out->rcode = flags & RCODE_MASK;
    out->answer_records = read16(message + 6);
    if (read16(message + 4) != 1)
        return false;
    size_t at = DNS_HEADER_SIZE;
    if (!read_name(message, length, &at, out->question, &out->question_length) || at + 4 > length)
        return false;
    out->question_type = read16(message + at);
    out->question_class = read16(message + at + 2);
    at += 4;
    out->ttl = UINT32_MAX;
    answer_names names;
    names.add(out->question, out->question_length);
    // Aliases first: a server may list the chain's records in any order, so
    // they are gone over again while the chain grows.
    for (size_t pass = 0; pass < DNS_CNAME_CHAIN_MAX; ++pass) {
        size_t known = names.count();
        for_each_answer(message, length, at, out->answer_records, [&](const answer_record &record) {
            if (record.type == DNS_TYPE_CNAME && record.record_class == DNS_CLASS_IN)
                names.follow(message, length, record);
        });
        if (names.count() == known)
            break;
    }
    for_each_answer(message, length, at, out->answer_records, [&](const answer_record &record) {
        // Only the asked name and its aliases: an address of any other owner
        // is no answer to our question, whatever the server adds.
        if (record.type != DNS_TYPE_A || record.record_class != DNS_CLASS_IN || record.data_length != 4 ||
            out->address_count >= DNS_ADDRESSES_MAX || !names.has(record.owner, record.owner_length))
            return;
        memcpy(&out->addresses[out->address_count++], message + record.data, 4);
        if (record.ttl < out->ttl)
            out->ttl = record.ttl;
    });
    if (out->address_count == 0)
        out->ttl = 0;
    return true;
}

bool dns_wire_names_equal(const uint8_t *a, size_t a_length, const uint8_t *b, size_t b_length, bool exact_case)
{
    if (a_length != b_length)
        return false;
    if (exact_case)
        return memcmp(a, b, a_length) == 0;
    for (size_t i = 0; i < a_length; ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}
