/*
 * A plain record of CPU time shares and the heavy processes, compared field by field and read and
 * written as JSON by the two functions declared at the end.
 */
#pragma once

#include "shared/model/ProcessCPUInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <vector>

// CPU figures: time shares and the CPU-heavy processes.
struct CPUReport {
    double user = 0.0;
    double system = 0.0;
    double idle = 0.0;
    double nice = 0.0;
    double used = 0.0;
    std::int64_t heavyProcessCount = 0;
    std::vector<ProcessCPUInfo> heavyCPUProcesses;

    bool operator==(const CPUReport&) const = default;
};

void to_json(nlohmann::json& json, const CPUReport& report);
void from_json(const nlohmann::json& json, CPUReport& report);
