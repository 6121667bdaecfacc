/*
 * Converts a junk folder tally to and from a JSON object with the keys count and totalSizeBytes,
 * both read back as 64-bit integers.
 */
#include "cleanup/JunkStepScanSummary.h"

#include "shared/model/JsonCoding.h"

#include <nlohmann/json.hpp>

void to_json(nlohmann::json& json, const JunkStepScanSummary& summary)
{
    json = {{"count", summary.count}, {"totalSizeBytes", summary.totalSizeBytes}};
}

void from_json(const nlohmann::json& json, JunkStepScanSummary& summary)
{
    jsoncoding::expectObject(json);
    summary.count = jsoncoding::required<std::int64_t>(json, "count");
    summary.totalSizeBytes = jsoncoding::required<std::int64_t>(json, "totalSizeBytes");
}
