#pragma once

#include "shared/model/BatteryHealthReport.h"
#include "shared/model/CPUReport.h"
#include "shared/model/DiskHealthReport.h"
#include "shared/model/RAMReport.h"
#include "shared/model/StartupEntry.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

// The performance area's summary. JSON members: "startupItems", "CPUReport",
// "ramLoad", "diskHealth", "batteryHealth" (left out when absent).
struct PerformanceScanData {
    std::vector<StartupEntry> startupItems;
    ::CPUReport CPUReport;
    RAMReport ramLoad;
    DiskHealthReport diskHealth;
    // Nothing on a machine without battery readings.
    std::optional<BatteryHealthReport> batteryHealth;

    // The area's empty data: no startup items, idle 100, RAMReport::empty(),
    // SMART status "SMARTStatus__empty", no battery.
    static const PerformanceScanData& empty();

    bool operator==(const PerformanceScanData&) const = default;
};

void to_json(nlohmann::json& json, const PerformanceScanData& data);
void from_json(const nlohmann::json& json, PerformanceScanData& data);
