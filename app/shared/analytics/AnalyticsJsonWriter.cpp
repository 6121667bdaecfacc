/*
 * Prints a nlohmann JSON value in the fixed layout the collector expects, by recursive descent.
 * writeValue switches on the value's type, passes strings to writeString and numbers to
 * writeNumber, and recurses into objects and arrays one nesting level deeper. writeIndent turns
 * each level into two spaces.
 */
#include "shared/analytics/AnalyticsJsonWriter.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int indentWidth = 2;

void writeIndent(QByteArray& out, int level)
{
    out.append(QByteArray(level * indentWidth, ' '));
}

void writeString(QByteArray& out, const std::string& text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    out.append('"');
    for (const char raw : text) {
        // The byte is read unsigned so UTF-8 bytes from 0x80 up are not taken as negative and
        // escaped as control characters; they are copied through unchanged.
        const auto c = static_cast<unsigned char>(raw);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '/': out.append("\\/"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hexDigits[c >> 4]);
                out.append(hexDigits[c & 0xF]);
            } else {
                out.append(raw);
            }
        }
    }
    out.append('"');
}

void writeNumber(QByteArray& out, const nlohmann::json& value)
{
    std::array<char, 64> buffer{};
    std::to_chars_result result{};
    // Unsigned is tested first because nlohmann also reports unsigned numbers as integers, and
    // reading a large one as int64 would wrap it.
    if (value.is_number_unsigned())
        result = std::to_chars(buffer.begin(), buffer.end(), value.get<std::uint64_t>());
    else if (value.is_number_integer())
        result = std::to_chars(buffer.begin(), buffer.end(), value.get<std::int64_t>());
    else {
        const double number = value.get<double>();
        // NaN and infinities have no JSON form, so they are written as null.
        if (!std::isfinite(number)) {
            out.append("null");
            return;
        }
        // Shortest text that reads back the same; whole values without ".0".
        result = std::to_chars(buffer.begin(), buffer.end(), number);
    }
    // Only the characters to_chars wrote are appended, from the buffer start up to result.ptr; 64
    // characters hold any int64, any uint64 or the shortest double text.
    out.append(buffer.data(), static_cast<qsizetype>(result.ptr - buffer.data()));
}

void writeValue(QByteArray& out, const nlohmann::json& value, int level)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        // One member at level 0, {"a":1}, comes out as "{\n  \"a\" : 1\n}". With no members the
        // loop adds nothing, which gives "{\n\n}".
        out.append("{\n");
        bool first = true;
        // nlohmann keeps object members ordered by key.
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out.append(",\n");
            first = false;
            writeIndent(out, level + 1);
            writeString(out, it.key());
            out.append(" : ");
            writeValue(out, it.value(), level + 1);
        }
        out.append('\n');
        writeIndent(out, level);
        out.append('}');
        break;
    }
    case nlohmann::json::value_t::array: {
        out.append("[\n");
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out.append(",\n");
            first = false;
            writeIndent(out, level + 1);
            writeValue(out, element, level + 1);
        }
        out.append('\n');
        writeIndent(out, level);
        out.append(']');
        break;
    }
    case nlohmann::json::value_t::string:
        writeString(out, value.get_ref<const std::string&>());
        break;
    case nlohmann::json::value_t::boolean:
        out.append(value.get<bool>() ? "true" : "false");
        break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        writeNumber(out, value);
        break;
    // Null, and any other kind such as binary or discarded values, is written as null.
    default:
        out.append("null");
    }
}

} // namespace

QByteArray writeAnalyticsJson(const nlohmann::json& value)
{
    QByteArray out;
    writeValue(out, value, 0);
    return out;
}
