/*
 * Writes and reads a cleanup deletion selection as a JSON object. The three lists are always
 * written and always required. The list of duplicate sets losing every copy is optional in both
 * directions.
 */
#include "shared/model/CleanupDeletionSelection.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const CleanupDeletionSelection& selection)
{
    json = nlohmann::json{{"junkGroupsIds", selection.junkGroupsIds},
                          {"largeOldURLs", selection.largeOldURLs},
                          {"duplicateURLs", selection.duplicateURLs}};
    // An empty list is left out, and reading treats a missing key as empty, so both forms decode
    // to the same selection.
    if (!selection.duplicateSetsLosingEveryCopy.empty())
        json["duplicateSetsLosingEveryCopy"] = selection.duplicateSetsLosingEveryCopy;
}

void from_json(const nlohmann::json& json, CleanupDeletionSelection& selection)
{
    jsoncoding::expectObject(json);
    CleanupDeletionSelection decoded;
    decoded.junkGroupsIds = jsoncoding::required<std::vector<JunkFileGroup>>(json, "junkGroupsIds");
    decoded.largeOldURLs = jsoncoding::required<std::vector<FileUrl>>(json, "largeOldURLs");
    decoded.duplicateURLs = jsoncoding::required<std::vector<FileUrl>>(json, "duplicateURLs");
    decoded.duplicateSetsLosingEveryCopy =
        jsoncoding::optional<std::vector<std::string>>(json, "duplicateSetsLosingEveryCopy").value_or(std::vector<std::string>{});
    // Assigned only after every list has been read.
    selection = std::move(decoded);
}
