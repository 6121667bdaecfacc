#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>

// One process and its share of the machine's processing capacity over the
// measured interval, in percent (100: every processor busy all the time).
// Identified by `pid`; equal when all four fields are.
struct ProcessCPUInfo {
    std::int32_t pid = 0;
    std::string name;
    // Account name of the process's user.
    std::string owner;
    double CPUUsage = 0.0;

    bool operator==(const ProcessCPUInfo&) const = default;
};

template <>
struct std::hash<ProcessCPUInfo> {
    std::size_t operator()(const ProcessCPUInfo& info) const noexcept
    {
        // -0.0 equals 0.0, so it must hash like it.
        const double usage = info.CPUUsage == 0.0 ? 0.0 : info.CPUUsage;
        std::size_t hash = std::hash<std::int32_t>()(info.pid);
        for (const auto part : {std::hash<std::string>()(info.name), std::hash<std::string>()(info.owner),
                                std::hash<double>()(usage)})
            hash ^= part + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
        return hash;
    }
};

void to_json(nlohmann::json& json, const ProcessCPUInfo& info);
void from_json(const nlohmann::json& json, ProcessCPUInfo& info);
