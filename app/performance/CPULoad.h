#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// One CPU-load reading: the ticks of each class since the previous reading,
// summed over all processors. JSON: "user", "system", "idle", "nice", "numOfCPUs".
struct CPULoad {
    uint32_t user = 0;
    uint32_t system = 0;
    uint32_t idle = 0;
    uint32_t nice = 0;
    uint32_t numOfCPUs = 0;

    bool operator==(const CPULoad&) const = default;
};

void to_json(nlohmann::json& json, const CPULoad& load);
void from_json(const nlohmann::json& json, CPULoad& load);
