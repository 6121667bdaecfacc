/*
 * Decides whether a byte range holds exactly one JSON text, in a single forward pass.
 * kwvc_json_check wraps the range in a checker, whose text() runs a state machine over `expect`.
 * An opening brace or bracket records a bit in m_levels, and each scalar goes to string, number or
 * literal. Each of these either moves m_at past what it accepts or returns false. Nothing reads
 * past m_end, so the text needs no terminating NUL. The first refusal ends the pass, and success
 * needs the outer container closed with only blanks after it.
 */
#include "json_check.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

using byte = unsigned char;

// Numbers up to this many decimal digits of magnitude cannot overflow a
// double (its largest is about 1.8e308); beyond it strtod decides.
constexpr long KWVC_SAFE_MAGNITUDE = 307;
// Both are exactly 19 digits long, so memcmp order on equal-length digit runs is numeric order;
// the second is the magnitude of the most negative 64-bit value.
constexpr const char KWVC_INT64_MAX[] = "9223372036854775807";
constexpr const char KWVC_INT64_MIN_DIGITS[] = "9223372036854775808";

bool is_blank(byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(byte c) { return c >= '0' && c <= '9'; }
bool is_alpha(byte c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// -1 marks any byte that is not a hexadecimal digit; read_unit rejects the escape on it.
int hex_value(byte c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class checker {
public:
    checker(const char *text, size_t length)
        : m_at(reinterpret_cast<const byte *>(text)), m_end(m_at + length)
    {
    }

    // Moves m_at as it goes, so a second call on the same checker starts at the end and fails.
    bool text();

private:
    enum class expect { value, value_or_close, key, key_or_close, colon, comma_or_close };

    void skip_blanks()
    {
        while (m_at < m_end && is_blank(*m_at))
            ++m_at;
    }
    bool open(bool object);
    bool string();
    bool escape();
    bool utf8();
    bool number();
    bool literal();
    // Reads the bit of level m_depth-1. It is only reached from comma_or_close, which follows a
    // value inside an open container, so m_depth is at least 1.
    bool top_is_object() const { return m_levels[(m_depth - 1) >> 3] & (1u << ((m_depth - 1) & 7)); }

    const byte *m_at;
    const byte *m_end;
    int m_depth = 0;
    uint8_t m_levels[KWVC_JSON_MAX_DEPTH / 8] = {}; // one bit per open level: object (1) or array (0)
};

bool checker::open(bool object)
{
    // With 2048 levels open every bit of the 256-byte map is in use, so a further level is refused
    // rather than written past the array.
    if (m_depth == KWVC_JSON_MAX_DEPTH)
        return false;
    uint8_t &bits = m_levels[m_depth >> 3];
    uint8_t bit = (uint8_t)(1u << (m_depth & 7));
    // The bit is cleared as well as set, because a closed sibling at the same depth leaves its bit
    // behind.
    bits = object ? (uint8_t)(bits | bit) : (uint8_t)(bits & ~bit);
    ++m_depth;
    ++m_at;
    return true;
}

bool checker::text()
{
    skip_blanks();
    // Empty input, blanks only, or a bare scalar at the top fail here.
    if (m_at == m_end || (*m_at != '{' && *m_at != '['))
        return false;
    expect state = expect::value;
    for (;;) {
        skip_blanks();
        // Input that ends while a container is still open is never a complete text.
        if (m_at == m_end)
            return false;
        byte c = *m_at;
        bool closed = false;
        switch (state) {
        case expect::key_or_close:
            if (c == '}') {
                closed = true;
                break;
            }
            [[fallthrough]];
        case expect::key:
            if (c != '"' || !string())
                return false;
            state = expect::colon;
            continue;
        case expect::colon:
            if (c != ':')
                return false;
            ++m_at;
            state = expect::value;
            continue;
        case expect::comma_or_close:
            if (c == ',') {
                ++m_at;
                // After a comma no closer is allowed: "[1,]" reaches ']' in state value, which
                // sends it to literal, and literal refuses it.
                state = top_is_object() ? expect::key : expect::value;
                continue;
            }
            // A closer must match the open level, so "[1}" fails here.
            if (c != (top_is_object() ? '}' : ']'))
                return false;
            closed = true;
            break;
        case expect::value_or_close:
            if (c == ']') {
                closed = true;
                break;
            }
            [[fallthrough]];
        case expect::value:
            if (c == '{' || c == '[') {
                if (!open(c == '{'))
                    return false;
                state = c == '{' ? expect::key_or_close : expect::value_or_close;
                continue;
            }
            // Any other byte goes to literal, which accepts no empty word. A stray ':', ',' or '}'
            // in value position therefore fails there.
            if (c == '"' ? !string() : c == '-' || is_digit(c) ? !number() : !literal())
                return false;
            state = expect::comma_or_close;
            continue;
        }
        if (closed) {
            ++m_at;
            // Closing the outermost level ends the text; only blanks may remain after it.
            if (--m_depth == 0) {
                skip_blanks();
                return m_at == m_end;
            }
            state = expect::comma_or_close;
        }
    }
}

// Eight bytes at a time while none of them is a quote, a backslash, a
// control character or a non-ASCII byte: long plain strings cost little.
bool plain_word(const byte *at)
{
    uint64_t word;
    // memcpy reads the eight bytes without an alignment requirement.
    memcpy(&word, at, sizeof word);
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    uint64_t quote = word ^ (ones * '"');
    uint64_t slash = word ^ (ones * '\\');
    // A byte's high bit ends up set when it is a quote, a backslash, below 0x20, or 0x80 and
    // above. A borrow starts only from a flagged byte, so a word is never passed with a special
    // byte in it. An extra flag only sends the loop to the byte-by-byte path.
    uint64_t special = ((quote - ones) & ~quote) | ((slash - ones) & ~slash) | (word - ones * 0x20) | word;
    return (special & highs) == 0;
}

bool checker::string()
{
    ++m_at; // the opening quote
    for (;;) {
        while (m_end - m_at >= 8 && plain_word(m_at))
            m_at += 8;
        if (m_at == m_end)
            return false;
        byte c = *m_at;
        if (c == '"') {
            ++m_at;
            return true;
        }
        if (c == '\\') {
            if (!escape())
                return false;
        } else if (c < 0x20) {
            return false;
        } else if (c >= 0x80) {
            if (!utf8())
                return false;
        } else {
            ++m_at;
        }
    }
}

bool checker::escape()
{
    // A backslash as the last byte has no escape letter to read.
    if (m_end - m_at < 2)
        return false;
    byte kind = m_at[1];
    // strchr also matches the string's own terminator, so a NUL escape letter would pass without
    // the test on kind.
    if (strchr("\"\\/bfnrt", kind) && kind) {
        m_at += 2;
        return true;
    }
    auto read_unit = [this](const byte *at, int &out) {
        if (m_end - at < 6 || at[0] != '\\' || at[1] != 'u')
            return false;
        out = 0;
        for (int i = 2; i < 6; ++i) {
            int digit = hex_value(at[i]);
            if (digit < 0)
                return false;
            out = out * 16 + digit;
        }
        return true;
    };
    int unit = 0;
    if (kind != 'u' || !read_unit(m_at, unit))
        return false;
    if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
        return false; // \u0000 is refused; a low surrogate needs a high one first
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        int low = 0;
        if (!read_unit(m_at + 6, low) || low < 0xDC00 || low > 0xDFFF)
            return false;
        m_at += 12;
        return true;
    }
    m_at += 6;
    return true;
}

// One UTF-8 sequence: no overlong forms, no surrogates, nothing above U+10FFFF.
bool checker::utf8()
{
    byte first = *m_at;
    int extra;
    uint32_t point;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they are left out here.
    if (first >= 0xC2 && first <= 0xDF) {
        extra = 1;
        point = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        extra = 2;
        point = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        extra = 3;
        point = first & 0x07;
    } else {
        return false;
    }
    // The lead byte and its extra continuation bytes must all lie before m_end.
    if (m_end - m_at <= extra)
        return false;
    for (int i = 1; i <= extra; ++i) {
        byte next = m_at[i];
        if ((next & 0xC0) != 0x80)
            return false;
        point = (point << 6) | (next & 0x3F);
    }
    // Example: E2 82 AC gives 0x2 << 12 | 0x02 << 6 | 0x2C = 0x20AC, which is at least 0x800 and
    // not a surrogate, so it is accepted.
    if ((extra == 2 && point < 0x800) || (extra == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
        (point >= 0xD800 && point <= 0xDFFF))
        return false;
    m_at += extra + 1;
    return true;
}

// A real whose magnitude may reach past a double: strtod in the C locale
// decides, as the JSON library does.
bool real_overflows(const byte *start, const byte *end)
{
    // The C locale is made once per process. If that fails, plain strtod in the current locale
    // decides instead.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    // strtod needs a NUL-terminated string, and the number sits inside unterminated text.
    std::string copy(reinterpret_cast<const char *>(start), (size_t)(end - start));
    double value = c_locale ? strtod_l(copy.c_str(), nullptr, c_locale) : strtod(copy.c_str(), nullptr);
    return std::isinf(value);
}

bool checker::number()
{
    const byte *start = m_at;
    bool negative = *m_at == '-';
    if (negative)
        ++m_at;
    if (m_at == m_end || !is_digit(*m_at))
        return false;
    const byte *digits = m_at;
    // A leading zero takes one digit only. In "01" the '1' is then met in state comma_or_close and
    // refused.
    if (*m_at == '0')
        ++m_at;
    else
        while (m_at < m_end && is_digit(*m_at))
            ++m_at;
    long integer_digits = m_at - digits;
    bool real = false;
    if (m_at < m_end && *m_at == '.') {
        real = true;
        ++m_at;
        if (m_at == m_end || !is_digit(*m_at))
            return false;
        while (m_at < m_end && is_digit(*m_at))
            ++m_at;
    }
    long exponent = 0;
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        real = true;
        ++m_at;
        bool down = false;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            down = *m_at++ == '-';
        if (m_at == m_end || !is_digit(*m_at))
            return false;
        while (m_at < m_end && is_digit(*m_at)) {
            // Exponent digits past this bound are still consumed but no longer added, so the long
            // cannot overflow. Any capped value still exceeds the safe magnitude.
            if (exponent < 1000000)
                exponent = exponent * 10 + (*m_at - '0');
            ++m_at;
        }
        if (down)
            exponent = -exponent;
    }
    if (!real) {
        // Integers are read into 64 signed bits.
        if (integer_digits < 19)
            return true;
        if (integer_digits > 19)
            return false;
        // Example: "9223372036854775808" compares above KWVC_INT64_MAX and fails, while
        // "-9223372036854775808" equals the second limit and passes.
        return memcmp(digits, negative ? KWVC_INT64_MIN_DIGITS : KWVC_INT64_MAX, 19) <= 0;
    }
    bool zero_integer = integer_digits == 1 && *digits == '0';
    // Example: "12e300" gives 2 + 300 = 302 and is accepted without strtod. "1e307" gives 308, so
    // strtod decides and finds it finite. Fraction digits never add to the magnitude, so underflow
    // never reaches strtod.
    long magnitude = (zero_integer ? 0 : integer_digits) + exponent;
    return magnitude <= KWVC_SAFE_MAGNITUDE || !real_overflows(start, m_at);
}

// The JSON library reads a run of letters as one word.
bool checker::literal()
{
    const byte *start = m_at;
    // The whole run of letters is taken as one word, so "truex" and "nul" both fail on length or
    // content.
    while (m_at < m_end && is_alpha(*m_at))
        ++m_at;
    size_t length = (size_t)(m_at - start);
    const char *word = reinterpret_cast<const char *>(start);
    return (length == 4 && (memcmp(word, "true", 4) == 0 || memcmp(word, "null", 4) == 0)) ||
           (length == 5 && memcmp(word, "false", 5) == 0);
}

} // namespace

bool kwvc_json_check(const char *text, size_t length)
{
    // A null pointer is refused whatever the length; a zero length then fails in text().
    if (!text)
        return false;
    checker check(text, length);
    return check.text();
}
