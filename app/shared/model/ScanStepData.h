#pragma once

#include "shared/model/CleanupScanData.h"
#include "shared/model/DashboardMainStep.h"
#include "shared/model/PerformanceScanData.h"
#include "shared/model/SecurityScanData.h"

#include <nlohmann/json_fwd.hpp>

#include <variant>

// The per-area payload of a step result: one of the three area summaries.
// JSON: an object with one member named after the case, holding an object with
// the single member "_0": {"cleanup": {"_0": {...}}}.
class ScanStepData {
public:
    ScanStepData() = default;
    ScanStepData(CleanupScanData data) : m_data(std::move(data)) {}
    ScanStepData(PerformanceScanData data) : m_data(std::move(data)) {}
    ScanStepData(SecurityScanData data) : m_data(std::move(data)) {}

    // The area of the case.
    DashboardMainStep step() const;

    // The summary when it is of that area, else nothing.
    const CleanupScanData* cleanup() const { return std::get_if<CleanupScanData>(&m_data); }
    const PerformanceScanData* performance() const { return std::get_if<PerformanceScanData>(&m_data); }
    const SecurityScanData* security() const { return std::get_if<SecurityScanData>(&m_data); }
    PerformanceScanData* performance() { return std::get_if<PerformanceScanData>(&m_data); }
    SecurityScanData* security() { return std::get_if<SecurityScanData>(&m_data); }

    const std::variant<CleanupScanData, PerformanceScanData, SecurityScanData>& data() const { return m_data; }

    // The area's empty data, as the scan engine records it for a failed step.
    static ScanStepData emptyData(DashboardMainStep step);

    bool operator==(const ScanStepData&) const = default;

private:
    std::variant<CleanupScanData, PerformanceScanData, SecurityScanData> m_data;
};

void to_json(nlohmann::json& json, const ScanStepData& data);
void from_json(const nlohmann::json& json, ScanStepData& data);
