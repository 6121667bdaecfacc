/*
 * Implements ScanStepData's area lookup, the per-area empty data and its tagged JSON form. Writing
 * wraps the held summary as {caseName: {"_0": summary}}. Reading counts which case names appear as
 * members and requires exactly one. It then decodes that member's "_0" as the matching area
 * summary and puts the case name in front of the path of any decoding error.
 */
#include "shared/model/ScanStepData.h"

#include "shared/model/JsonCoding.h"

#include <string>

DashboardMainStep ScanStepData::step() const
{
    // Security is the fallback once the other two alternatives are ruled out.
    if (cleanup())
        return DashboardMainStep::cleanup;
    if (performance())
        return DashboardMainStep::performance;
    return DashboardMainStep::security;
}

ScanStepData ScanStepData::emptyData(DashboardMainStep step)
{
    switch (step) {
    case DashboardMainStep::cleanup: return CleanupScanData{};
    // This copies the shared static empty summary into the variant.
    case DashboardMainStep::performance: return PerformanceScanData::empty();
    case DashboardMainStep::security: return SecurityScanData{};
    }
    // Reached only for a value outside the enumeration's three cases.
    return CleanupScanData{};
}

void to_json(nlohmann::json& json, const ScanStepData& data)
{
    // The member name is the step's raw text, the same name from_json searches for.
    const auto caseName = std::string(rawValue(data.step()));
    std::visit([&](const auto& payload) { json = nlohmann::json{{caseName, nlohmann::json{{"_0", payload}}}}; },
               data.data());
}

namespace {

template <typename Payload>
ScanStepData readCase(const nlohmann::json& inner)
{
    jsoncoding::expectObject(inner);
    return ScanStepData(jsoncoding::required<Payload>(inner, "_0"));
}

ScanStepData readNamedCase(const nlohmann::json& json, DashboardMainStep step)
{
    const auto caseName = std::string(rawValue(step));
    // at() would throw on an absent member, but from_json has already confirmed that this one
    // exists.
    const auto& inner = json.at(caseName);
    try {
        switch (step) {
        case DashboardMainStep::cleanup: return readCase<CleanupScanData>(inner);
        case DashboardMainStep::performance: return readCase<PerformanceScanData>(inner);
        case DashboardMainStep::security: return readCase<SecurityScanData>(inner);
        }
    } catch (DecodingError& error) {
        // The case name goes in front of the error's path, so a failure deep in the payload
        // reports a path that starts at the case member; the same error object is then rethrown.
        error.prependPath(caseName);
        throw;
    }
    throw DecodingError::dataCorrupted("Unknown case.");
}

} // namespace

void from_json(const nlohmann::json& json, ScanStepData& data)
{
    jsoncoding::expectObject(json);
    // Members that name no case are ignored; exactly one case member must remain.
    std::optional<DashboardMainStep> found;
    int caseMembers = 0;
    // For example, {"cleanup": {...}, "note": 1} counts one and decodes cleanup, while {"cleanup":
    // {...}, "security": {...}} counts two and fails.
    for (const auto step : allCases<DashboardMainStep>()) {
        if (json.contains(std::string(rawValue(step)))) {
            found = step;
            ++caseMembers;
        }
    }
    if (caseMembers != 1)
        throw DecodingError(DecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    data = readNamedCase(json, *found);
}
