/*
 * Converts popover routes to and from their case names and their stored JSON form, a one-key
 * object whose value is an empty object. Decoding counts the keys that name a known case and
 * requires exactly one of them. Anything else raises a decoding error carrying the same message.
 */
#include "popover/MenuPopoverRoute.h"

#include <nlohmann/json.hpp>

#include <array>

namespace {

// One table drives both directions, so a new page needs one row here to encode and decode.
constexpr std::array<std::pair<MenuPopoverRoute::Value, const char*>, 6> caseNames{{
    {MenuPopoverRoute::Dashboard, "dashboard"},
    {MenuPopoverRoute::CpuDetails, "cpuDetails"},
    {MenuPopoverRoute::MemoryDetails, "memoryDetails"},
    {MenuPopoverRoute::BatteryDetails, "batteryDetails"},
    {MenuPopoverRoute::StorageDetails, "storageDetails"},
    {MenuPopoverRoute::NetworkDetails, "networkDetails"},
}};

const char* const wrongKeyCount = "Invalid number of keys found, expected one.";

} // namespace

QString MenuPopoverRoute::caseName(Value route)
{
    for (const auto& [value, name] : caseNames) {
        if (value == route)
            return QString::fromLatin1(name);
    }
    // A value not in the table encodes as "dashboard".
    return QStringLiteral("dashboard");
}

std::optional<MenuPopoverRoute::Value> MenuPopoverRoute::fromCaseName(const QString& name)
{
    for (const auto& [value, caseName] : caseNames) {
        // The match is exact and case-sensitive.
        if (name == QLatin1String(caseName))
            return value;
    }
    return std::nullopt;
}

MenuPopoverRoute::Value MenuPopoverRoute::shownPage(Value route)
{
    switch (route) {
    // Only these three routes have pages of their own.
    case CpuDetails:
    case MemoryDetails:
    case StorageDetails:
        return route;
    case Dashboard:
    case BatteryDetails:
    case NetworkDetails:
        return Dashboard;
    }
    return Dashboard;
}

nlohmann::json toJson(MenuPopoverRoute::Value route)
{
    return nlohmann::json{{MenuPopoverRoute::caseName(route).toStdString(), nlohmann::json::object()}};
}

MenuPopoverRoute::Value routeFromJson(const nlohmann::json& json)
{
    // Arrays, strings, null and other non-objects fail with the same message.
    if (!json.is_object())
        throw MenuPopoverRouteDecodingError(wrongKeyCount);
    // Keys that name no case are not looked at; exactly one must name one.
    std::optional<MenuPopoverRoute::Value> found;
    int recognised = 0;
    for (const auto& [key, value] : json.items()) {
        if (const auto route = MenuPopoverRoute::fromCaseName(QString::fromStdString(key))) {
            ++recognised;
            found = route;
        }
    }
    // The values under the keys are ignored. For example, {"dashboard":{},"extra":1} decodes to
    // Dashboard, while {} and {"dashboard":{},"cpuDetails":{}} both throw.
    if (recognised != 1)
        throw MenuPopoverRouteDecodingError(wrongKeyCount);
    return *found;
}
