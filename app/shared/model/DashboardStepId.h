#pragma once

#include "shared/model/DashboardMainStep.h"
#include "shared/model/DashboardOperationType.h"
#include "shared/model/DashboardStepIdentifiable.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <functional>
#include <string>
#include <string_view>

// Which step of which operation: the key of the engines' per-step progress and
// of the progress rows. JSON: {"type": "scan", "step": "cleanup"}.
struct DashboardStepId {
    DashboardOperationType type = DashboardOperationType::scan;
    DashboardMainStep step = DashboardMainStep::cleanup;

    bool operator==(const DashboardStepId&) const = default;

    // "Scan_Cleanup", "Fix_Performance": for log lines.
    std::string description() const;
};

// The text form of any step identifier: the operation and the step's raw text,
// each capitalised as a word (first letter upper, the rest lower), joined by "_".
// So "largeAndOldFiles" gives "Scan_Largeandoldfiles".
std::string stepDescription(DashboardOperationType type, std::string_view stepRawValue);

template <DashboardStepIdentifiable Step>
std::string stepDescription(DashboardOperationType type, Step step)
{
    return stepDescription(type, rawValue(step));
}

// The page title of the step being worked on: "Scanning Cleanup", "Optimizing Security".
QString title(const DashboardStepId& id);

template <>
struct std::hash<DashboardStepId> {
    std::size_t operator()(const DashboardStepId& id) const noexcept
    {
        const auto typeHash = std::hash<std::string_view>()(rawValue(id.type));
        const auto stepHash = std::hash<std::string_view>()(rawValue(id.step));
        return typeHash ^ (stepHash + 0x9e3779b97f4a7c15ull + (typeHash << 6) + (typeHash >> 2));
    }
};

void to_json(nlohmann::json& json, const DashboardStepId& id);
void from_json(const nlohmann::json& json, DashboardStepId& id);
