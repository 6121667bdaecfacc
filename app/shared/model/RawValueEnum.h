#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// Enumerations whose stored form is their case name. Each one specialises
// RawValues<E> with its cases in declaration order; the helpers below give the
// raw text, the exact (case-sensitive) construction from text and the list of
// all cases from that one table, so the three can never disagree.
template <typename E>
struct RawValues;

template <typename E>
concept RawValueEnum = requires {
    RawValues<E>::table;
    RawValues<E>::typeName;
};

template <RawValueEnum E>
constexpr std::string_view rawValue(E value)
{
    for (const auto& [candidate, text] : RawValues<E>::table)
        if (candidate == value)
            return text;
    return {};
}

template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text)
{
    for (const auto& [candidate, raw] : RawValues<E>::table)
        if (raw == text)
            return candidate;
    return std::nullopt;
}

template <RawValueEnum E>
constexpr auto allCases()
{
    constexpr auto& table = RawValues<E>::table;
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].first;
    return cases;
}

// Declares the JSON coding of a raw-value enumeration: its raw text as a JSON
// string; any other string, or another kind of value, fails to read. Plain
// functions (not templates) so they win over the library's integer coding.
#define VURUVIZID_DECLARE_RAW_ENUM_JSON(E)                      \
    void to_json(nlohmann::json& json, const E& value);         \
    void from_json(const nlohmann::json& json, E& value)

#define VURUVIZID_DEFINE_RAW_ENUM_JSON(E)                                         \
    void to_json(nlohmann::json& json, const E& value) { json = rawValue(value); } \
    void from_json(const nlohmann::json& json, E& value)                          \
    {                                                                             \
        value = jsoncoding::readRawValueEnum<E>(json);                            \
    }
