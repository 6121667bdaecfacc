/*
 * Converts scan results to and from JSON objects.
 */
#include "cleanup/FileScannerScanResult.h"

#include "shared/model/JsonCoding.h"

#include <nlohmann/json.hpp>

// Counts are always written, and each group list only when it is present. The empty lists of
// cancelled() are therefore written as empty arrays, which stay distinct from an absent key.
void to_json(nlohmann::json& json, const FileScannerScanResult& result)
{
    json = nlohmann::json::object();
    json["totalSizeBytes"] = result.totalSizeBytes;
    json["count"] = result.count;
    if (result.cleanupGroups)
        json["cleanupGroups"] = *result.cleanupGroups;
    if (result.duplicateGroups)
        json["duplicateGroups"] = *result.duplicateGroups;
}

void from_json(const nlohmann::json& json, FileScannerScanResult& result)
{
    // Both counts are required. A missing group list reads back as nullopt, not as an empty list.
    jsoncoding::expectObject(json);
    result.totalSizeBytes = jsoncoding::required<std::uint64_t>(json, "totalSizeBytes");
    result.count = jsoncoding::required<std::int64_t>(json, "count");
    result.cleanupGroups = jsoncoding::optional<std::vector<GroupedCleanupSnapshot::Group>>(json, "cleanupGroups");
    result.duplicateGroups =
        jsoncoding::optional<std::vector<GroupedCleanupSnapshot::DuplicateGroup>>(json, "duplicateGroups");
}
