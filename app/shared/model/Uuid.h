/*
 * Declares a value type for the 16 bytes of a UUID. All bytes are zero by default, and isNull
 * treats that value as null. The defaulted <=> compares and orders UUIDs byte by byte, and the
 * std::hash specialization lets them key unordered containers.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A random (version 4) UUID. Its text form is the upper-case standard form
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"; reading accepts either letter case.
// JSON: that text.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;
    constexpr explicit Uuid(const Bytes& bytes) : m_bytes(bytes) {}

    static Uuid random();
    static std::optional<Uuid> fromString(std::string_view text);

    std::string toString() const;
    const Bytes& bytes() const { return m_bytes; }
    bool isNull() const { return *this == Uuid(); }

    auto operator<=>(const Uuid&) const = default;

private:
    Bytes m_bytes{};
};

template <>
struct std::hash<Uuid> {
    std::size_t operator()(const Uuid& uuid) const noexcept
    {
        // FNV-1a over the 16 bytes: start from the 64-bit offset basis, then xor in each byte and
        // multiply by the 64-bit FNV prime.
        std::size_t hash = 1469598103934665603ull;
        for (const auto byte : uuid.bytes())
            hash = (hash ^ byte) * 1099511628211ull;
        return hash;
    }
};

void to_json(nlohmann::json& json, const Uuid& uuid);
void from_json(const nlohmann::json& json, Uuid& uuid);
