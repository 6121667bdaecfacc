/*
 * Creates, parses and prints the 16 bytes of a UUID, and codes them as JSON text. random fills the
 * bytes from a per-thread random_device and then sets the version and variant bits. fromString
 * reads the 36-character dashed form in either letter case, toString writes it in upper case, and
 * from_json throws a DecodingError when the text does not parse.
 */
#include "shared/model/Uuid.h"

#include "shared/model/JsonCoding.h"

#include <random>

Uuid Uuid::random()
{
    // random_device reads the kernel's random source on Linux.
    static thread_local std::random_device device;
    Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto word = device();
        // Four bytes come from each 32-bit word, low byte first: the word 0x11223344 gives 44 33
        // 22 11.
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // The top nibble of byte 6 becomes 4, the version: 0xA7 becomes 0x47.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become 10, the variant: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes{};
    std::size_t byteIndex = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Dashes must sit exactly at offsets 8, 13, 18 and 23. With 36 characters, the remaining
        // 32 hex digits fill all 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int value = 0;
        // Two hex digits make one byte, high digit first: "4a" gives 0x4A. The version bits are
        // not checked.
        for (int k = 0; k < 2; ++k) {
            const char c = text[i + k];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        bytes[byteIndex++] = static_cast<std::uint8_t>(value);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        // The high nibble is printed first, then the low one: 0x4A becomes "4A".
        text += digits[m_bytes[i] >> 4];
        text += digits[m_bytes[i] & 0xF];
    }
    return text;
}

void to_json(nlohmann::json& json, const Uuid& uuid)
{
    json = uuid.toString();
}

void from_json(const nlohmann::json& json, Uuid& uuid)
{
    std::string text;
    jsoncoding::readValue(json, text);
    const auto parsed = Uuid::fromString(text);
    if (!parsed)
        throw DecodingError::dataCorrupted("Attempted to decode UUID from invalid UUID string.");
    uuid = *parsed;
}
