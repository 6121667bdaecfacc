/*
 * Describes a dashboard step, which pairs an operation type with a main step, as text, as a
 * translated title and as JSON. The description joins the two raw values, each word-capitalised,
 * with an underscore. The title picks one of six fixed translated strings.
 */
#include "shared/model/DashboardStepId.h"

#include "shared/model/JsonCoding.h"

#include <QCoreApplication>

#include <cctype>

namespace {

// Word capitalisation: the first letter of each word upper case, every other letter lower case.
std::string capitalized(std::string_view text)
{
    std::string result(text);
    bool atWordStart = true;
    for (auto& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isspace(byte)) {
            atWordStart = true;
            continue;
        }
        c = static_cast<char>(atWordStart ? std::toupper(byte) : std::tolower(byte));
        atWordStart = false;
    }
    return result;
}

} // namespace

std::string stepDescription(DashboardOperationType type, std::string_view stepRawValue)
{
    // For example, scan with cleanup gives "Scan_Cleanup".
    return capitalized(rawValue(type)) + "_" + capitalized(stepRawValue);
}

std::string DashboardStepId::description() const
{
    return stepDescription(type, step);
}

QString title(const DashboardStepId& id)
{
    // A scan is titled "Scanning", and any other type "Optimizing".
    const bool scanning = id.type == DashboardOperationType::scan;
    switch (id.step) {
    case DashboardMainStep::cleanup:
        return scanning ? QCoreApplication::translate("DashboardStepId", "Scanning Cleanup")
                        : QCoreApplication::translate("DashboardStepId", "Optimizing Cleanup");
    case DashboardMainStep::performance:
        return scanning ? QCoreApplication::translate("DashboardStepId", "Scanning Performance")
                        : QCoreApplication::translate("DashboardStepId", "Optimizing Performance");
    case DashboardMainStep::security:
        return scanning ? QCoreApplication::translate("DashboardStepId", "Scanning Security")
                        : QCoreApplication::translate("DashboardStepId", "Optimizing Security");
    }
    // Reached only by a step outside the three areas.
    return {};
}

void to_json(nlohmann::json& json, const DashboardStepId& id)
{
    json = nlohmann::json{{"type", id.type}, {"step", id.step}};
}

void from_json(const nlohmann::json& json, DashboardStepId& id)
{
    jsoncoding::expectObject(json);
    DashboardStepId decoded;
    decoded.type = jsoncoding::required<DashboardOperationType>(json, "type");
    decoded.step = jsoncoding::required<DashboardMainStep>(json, "step");
    // Both keys are required, and the id is replaced only once both have decoded.
    id = decoded;
}
