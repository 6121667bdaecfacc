#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// The partner install-tracking record of this installation: which campaign it
// came from. Every field is optional text. JSON members are the field names
// except "utm_medium" and "HostBrowser"; absent fields are left out, a
// missing or null member reads as absent, a member of another kind than text
// fails the whole reading, unknown members are ignored.
struct TrackingResponse {
    std::optional<std::string> mkey5;
    std::optional<std::string> src;
    std::optional<std::string> mkey1;
    std::optional<std::string> key2;
    std::optional<std::string> uid;
    std::optional<std::string> cmp;
    std::optional<std::string> mkey2;
    std::optional<std::string> key1;
    std::optional<std::string> gclid;
    std::optional<std::string> keyword;
    std::optional<std::string> msclkid;
    std::optional<std::string> utmMedium;
    std::optional<std::string> ref;
    std::optional<std::string> mkey3;
    std::optional<std::string> mkey9;
    std::optional<std::string> hostBrowser;
    std::optional<std::string> software;
    std::optional<std::string> mkey4;
    std::optional<std::string> visitorid;
    std::optional<std::string> installdate;

    bool operator==(const TrackingResponse&) const = default;
};

void to_json(nlohmann::json& json, const TrackingResponse& response);
void from_json(const nlohmann::json& json, TrackingResponse& response);
