#include "shared/model/JsonCoding.h"

#include <cmath>
#include <limits>

namespace jsoncoding {

std::string_view kindOf(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

void expectObject(const Json& json)
{
    if (!json.is_object())
        throw DecodingError::typeMismatch("an object", kindOf(json));
}

void readValue(const Json& json, bool& out)
{
    if (!json.is_boolean())
        throw DecodingError::typeMismatch("a boolean", kindOf(json));
    out = json.get<bool>();
}

namespace {

std::string numberText(const Json& json)
{
    return json.dump();
}

// Reads any JSON number into an integer of type I, exactly or not at all.
template <typename I>
I readInteger(const Json& json, std::string_view typeName)
{
    const auto doesNotFit = [&] {
        return DecodingError::dataCorrupted("Parsed JSON number <" + numberText(json) + "> does not fit in "
                                            + std::string(typeName) + ".");
    };
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            throw doesNotFit();
        return static_cast<I>(value);
    }
    if (json.is_number_integer()) {
        const auto value = json.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<I>) {
            if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<I>::max())
                throw doesNotFit();
        } else {
            if (value < std::numeric_limits<I>::min() || value > std::numeric_limits<I>::max())
                throw doesNotFit();
        }
        return static_cast<I>(value);
    }
    if (json.is_number_float()) {
        // A whole number written with a fraction or exponent (3.0, 1e3) is accepted when it fits.
        const double value = json.get<double>();
        if (!std::isfinite(value) || std::trunc(value) != value)
            throw doesNotFit();
        // 2^63 and 2^64 are exactly representable; anything at or past the bound does not fit.
        const double upperBound = std::is_same_v<I, std::uint64_t> ? 18446744073709551616.0
                                  : std::is_same_v<I, std::int64_t>
                                      ? 9223372036854775808.0
                                      : static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
        const double lowerBound = static_cast<double>(std::numeric_limits<I>::min());
        if (value >= upperBound || value < lowerBound)
            throw doesNotFit();
        return static_cast<I>(value);
    }
    throw DecodingError::typeMismatch(typeName, kindOf(json));
}

} // namespace

void readValue(const Json& json, std::int32_t& out) { out = readInteger<std::int32_t>(json, "Int32"); }
void readValue(const Json& json, std::uint32_t& out) { out = readInteger<std::uint32_t>(json, "UInt32"); }
void readValue(const Json& json, std::int64_t& out) { out = readInteger<std::int64_t>(json, "Int64"); }
void readValue(const Json& json, std::uint64_t& out) { out = readInteger<std::uint64_t>(json, "UInt64"); }

void readValue(const Json& json, double& out)
{
    if (!json.is_number())
        throw DecodingError::typeMismatch("Double", kindOf(json));
    const double value = json.get<double>();
    if (!std::isfinite(value))
        throw DecodingError::dataCorrupted("Parsed JSON number <" + numberText(json) + "> does not fit in Double.");
    out = value;
}

void readValue(const Json& json, std::string& out)
{
    if (!json.is_string())
        throw DecodingError::typeMismatch("String", kindOf(json));
    out = json.get<std::string>();
}

namespace {

// The deepest nesting of arrays and objects in JSON text, found in one pass
// over the bytes; it stops as soon as `limit` is passed. Brackets inside
// strings do not count. The text's syntax is the parser's business: this only
// has to count right for text the parser would accept.
bool nestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char byte = text[index];
        if (inString) {
            if (byte == '\\')
                ++index; // the escaped character cannot end the string
            else if (byte == '"')
                inString = false;
            continue;
        }
        switch (byte) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

Json parseText(std::string_view text)
{
    // The depth is checked before parsing rather than with a parser callback:
    // a callback puts the parser into a mode that is many times slower and
    // holds far more memory on large documents.
    if (nestsDeeperThan(text, maximumNestingDepth))
        throw DecodingError::dataCorrupted("The given data nests deeper than " + std::to_string(maximumNestingDepth)
                                           + " levels.");
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        // Syntax errors and numbers beyond the double range alike.
        throw DecodingError::dataCorrupted(std::string("The given data was not valid JSON. ") + error.what());
    }
}

} // namespace jsoncoding
