/*
 * Turns an AnalyticsEventInfo into the JSON map sent as "EventInfo". The five fixed fields go in
 * directly, and each optional field goes through a put overload that adds its key only when the
 * optional holds a value.
 */
#include "shared/analytics/AnalyticsEventInfo.h"

namespace {

// The overload is picked by the field's optional type. An empty optional adds nothing, so an unset
// field leaves no key rather than a null.
void put(nlohmann::json& map, const char* key, const std::optional<QString>& value)
{
    if (value)
        map[key] = value->toStdString();
}

void put(nlohmann::json& map, const char* key, const std::optional<std::int64_t>& value)
{
    if (value)
        map[key] = *value;
}

void put(nlohmann::json& map, const char* key, const std::optional<bool>& value)
{
    if (value)
        map[key] = *value;
}

// A set list becomes a JSON array of strings in list order; a set but empty list still writes its
// key, with [].
void put(nlohmann::json& map, const char* key, const std::optional<QStringList>& value)
{
    if (!value)
        return;
    nlohmann::json names = nlohmann::json::array();
    for (const QString& name : *value)
        names.push_back(name.toStdString());
    map[key] = std::move(names);
}

} // namespace

// The parameters come as type, status, launch, but the fields are declared type, launch, status,
// and this list follows the declaration order.
AnalyticsEventInfo::AnalyticsEventInfo(QString type, QString status, QString launch)
    : type(std::move(type))
    , launch(std::move(launch))
    , status(std::move(status))
{
}

nlohmann::json AnalyticsEventInfo::dictionary() const
{
    // The order of the put calls does not decide the key order: the default nlohmann object keeps
    // its keys sorted.
    nlohmann::json map = {
        {"Type", type.toStdString()},
        {"EventVersion", eventVersion},
        {"ProductId", productId.toStdString()},
        {"Launch", launch.toStdString()},
        {"Status", status.toStdString()},
    };
    put(map, "Trigger", trigger);
    put(map, "Page", page);
    put(map, "ErrorType", errorType);
    put(map, "ErrorCode", errorCode);
    put(map, "ErrorMessage", errorMessage);
    put(map, "FeatureName", featureName);
    put(map, "Button", button);
    put(map, "DiskHealthStatus", diskHealthStatus);
    put(map, "BatteryHealthStatus", batteryHealthStatus);
    put(map, "DuplicatesFound", duplicatesFound);
    put(map, "RamReclaimable", ramReclaimable);
    put(map, "StartupItemsFound", startupItemsFound);
    put(map, "StartupItemsNames", startupItemsNames);
    put(map, "CpuHeavyAppsCount", cpuHeavyAppsCount);
    put(map, "CpuHeavyAppsNames", cpuHeavyAppsNames);
    put(map, "JunkFilesFoundCount", junkFilesFoundCount);
    put(map, "JunkFilesFoundGB", junkFilesFoundGB);
    put(map, "Duration", duration);
    put(map, "IsAnonymous", isAnonymous);
    put(map, "ProductName", productName);
    put(map, "IsFirstActivation", isFirstActivation);
    return map;
}
