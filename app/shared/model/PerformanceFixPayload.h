#pragma once

#include "shared/model/BatteryHealthReport.h"
#include "shared/model/CPUReport.h"
#include "shared/model/DiskHealthReport.h"
#include "shared/model/StartupEntry.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

// The Performance area's fix payload. "startupEntries" is required; the three
// reports are written only when present and read as absent when missing.
struct PerformanceFixPayload {
    std::vector<StartupEntry> startupEntries;
    std::optional<::CPUReport> CPUReport;
    std::optional<DiskHealthReport> diskHealthReport;
    std::optional<BatteryHealthReport> batteryHealthReport;

    bool operator==(const PerformanceFixPayload&) const = default;
};

void to_json(nlohmann::json& json, const PerformanceFixPayload& payload);
void from_json(const nlohmann::json& json, PerformanceFixPayload& payload);
