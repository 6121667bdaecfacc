/*
 * Writes and reads the Cleanup fix payload as a JSON object with three required arrays: junk,
 * largeOld and duplicates. Each element is coded by the group types' own JSON functions.
 */
#include "shared/model/CleanupFixPayload.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const CleanupFixPayload& payload)
{
    json = nlohmann::json{
        {"junk", payload.junk}, {"largeOld", payload.largeOld}, {"duplicates", payload.duplicates}};
}

void from_json(const nlohmann::json& json, CleanupFixPayload& payload)
{
    using Group = GroupedCleanupSnapshot::Group;
    using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;
    jsoncoding::expectObject(json);
    CleanupFixPayload decoded;
    decoded.junk = jsoncoding::required<std::vector<Group>>(json, "junk");
    decoded.largeOld = jsoncoding::required<std::vector<Group>>(json, "largeOld");
    decoded.duplicates = jsoncoding::required<std::vector<DuplicateGroup>>(json, "duplicates");
    // Assigned only after all three arrays have been read.
    payload = std::move(decoded);
}
