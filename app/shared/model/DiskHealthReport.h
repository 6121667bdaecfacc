#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// Disk health: the temperature and the SMART status text exactly as read
// ("Verified", "Failing", "Not Supported").
struct DiskHealthReport {
    std::int64_t temperatureCelsius = 0;
    std::string SMARTStatus;

    bool operator==(const DiskHealthReport&) const = default;
};

void to_json(nlohmann::json& json, const DiskHealthReport& report);
void from_json(const nlohmann::json& json, DiskHealthReport& report);
