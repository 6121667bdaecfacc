#pragma once

#include "shared/model/DecodingError.h"
#include "shared/model/RawValueEnum.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The JSON coding of stored records, one rule set for all of them:
// - a record is an object whose member names are its field names; members with
//   other names are ignored on reading;
// - a required member must be present, not null, and of the right kind;
//   integers must be whole numbers that fit their width (64-bit unsigned values
//   are kept exact), floating-point values must be finite;
// - an optional field is left out when empty, and a missing or null member
//   reads back as empty;
// - every failure throws DecodingError with the path to the bad value, and the
//   entry points below turn it into an error value.
namespace jsoncoding {

using Json = nlohmann::json;

std::string_view kindOf(const Json& json);

void readValue(const Json& json, bool& out);
void readValue(const Json& json, std::int32_t& out);
void readValue(const Json& json, std::uint32_t& out);
void readValue(const Json& json, std::int64_t& out);
void readValue(const Json& json, std::uint64_t& out);
void readValue(const Json& json, double& out);
void readValue(const Json& json, std::string& out);

template <typename T>
void readValue(const Json& json, std::vector<T>& out);

// Records and enumerations bring their own from_json, found through their type.
template <typename T>
    requires requires(const Json& json, T& value) { from_json(json, value); }
void readValue(const Json& json, T& out)
{
    from_json(json, out);
}

template <typename T>
void readValue(const Json& json, std::vector<T>& out)
{
    if (!json.is_array())
        throw DecodingError::typeMismatch("an array", kindOf(json));
    std::vector<T> elements;
    elements.reserve(json.size());
    std::size_t index = 0;
    for (const auto& element : json) {
        T value{};
        try {
            if (element.is_null())
                throw DecodingError::valueNotFound("a value");
            readValue(element, value);
        } catch (DecodingError& error) {
            error.prependPath("Index " + std::to_string(index));
            throw;
        }
        elements.push_back(std::move(value));
        ++index;
    }
    out = std::move(elements);
}

// Fails unless `json` is an object; every record reader starts with it.
void expectObject(const Json& json);

template <typename T>
T required(const Json& object, std::string_view key)
{
    const auto member = object.find(key);
    if (member == object.end())
        throw DecodingError::keyNotFound(key);
    T value{};
    try {
        if (member->is_null())
            throw DecodingError::valueNotFound("a value");
        readValue(*member, value);
    } catch (DecodingError& error) {
        error.prependPath(std::string(key));
        throw;
    }
    return value;
}

template <typename T>
std::optional<T> optional(const Json& object, std::string_view key)
{
    const auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return std::nullopt;
    T value{};
    try {
        readValue(*member, value);
    } catch (DecodingError& error) {
        error.prependPath(std::string(key));
        throw;
    }
    return value;
}

template <typename T>
void putOptional(Json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = *value;
}

template <RawValueEnum E>
E readRawValueEnum(const Json& json)
{
    if (!json.is_string())
        throw DecodingError::typeMismatch("a string", kindOf(json));
    const auto& text = json.get_ref<const std::string&>();
    if (const auto value = fromRawValue<E>(text))
        return *value;
    throw DecodingError::dataCorrupted("Cannot initialize " + std::string(RawValues<E>::typeName)
                                       + " from invalid String value " + text);
}

} // namespace jsoncoding

// The outcome of reading one stored value: the whole value, or why not.
template <typename T>
class DecodeResult {
public:
    DecodeResult(T value) : m_outcome(std::move(value)) {}
    DecodeResult(DecodingError error) : m_outcome(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_outcome); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_outcome); }
    T&& value() && { return std::get<T>(std::move(m_outcome)); }
    const DecodingError& error() const { return std::get<DecodingError>(m_outcome); }

private:
    std::variant<T, DecodingError> m_outcome;
};

namespace jsoncoding {
// Parses JSON text without building absurdly deep documents: no stored
// record nests deeper than a few levels, and a hostile file could otherwise
// exhaust the stack when the document is later walked or written.
Json parseText(std::string_view text);
inline constexpr int maximumNestingDepth = 128;
} // namespace jsoncoding

template <typename T>
DecodeResult<T> decodeJson(const nlohmann::json& json)
{
    try {
        T value{};
        jsoncoding::readValue(json, value);
        return value;
    } catch (const DecodingError& error) {
        return error;
    } catch (const std::exception& error) {
        return DecodingError::dataCorrupted(error.what());
    }
}

template <typename T>
DecodeResult<T> decodeJsonText(std::string_view text)
{
    try {
        return decodeJson<T>(jsoncoding::parseText(text));
    } catch (const DecodingError& error) {
        return error;
    } catch (const std::exception& error) {
        return DecodingError::dataCorrupted(error.what());
    }
}

// Compact JSON text. Text fields must be UTF-8 (paths that are not never reach
// a finding); otherwise nlohmann::json::type_error is thrown and nothing is written.
template <typename T>
std::string encodeJsonText(const T& value)
{
    return nlohmann::json(value).dump();
}
