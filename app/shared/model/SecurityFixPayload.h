#pragma once

#include "shared/model/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The Security area's fix payload. JSON members are the field names; every one
// is required except "resolutionNotes", which is written only when present.
struct SecurityFixPayload {
    bool antivirusInstalled = true;
    // True when every threat the fix attempted was fixed.
    bool threatsResolved = false;
    std::int64_t fixedThreatsCount = 0;
    std::int64_t remainingThreatsCount = 0;
    // "Fixed F out of A threats" after a fix.
    std::optional<std::string> resolutionNotes;
    // When the payload was built.
    Date fixedAt;

    bool operator==(const SecurityFixPayload&) const = default;
};

void to_json(nlohmann::json& json, const SecurityFixPayload& payload);
void from_json(const nlohmann::json& json, SecurityFixPayload& payload);
