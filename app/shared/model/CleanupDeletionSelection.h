#pragma once

#include "shared/model/FileUrl.h"
#include "shared/model/JunkFileGroup.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// What the user chose to delete in a manual cleanup fix. Each review screen
// fills one of the three lists and leaves the other two empty.
struct CleanupDeletionSelection {
    std::vector<JunkFileGroup> junkGroupsIds;
    std::vector<FileUrl> largeOldURLs;
    std::vector<FileUrl> duplicateURLs;
    // The ids of the duplicate sets whose every copy the user confirmed to
    // delete; any other set keeps its last copy on disk. Left out of the JSON
    // when empty.
    std::vector<std::string> duplicateSetsLosingEveryCopy;

    bool operator==(const CleanupDeletionSelection&) const = default;
};

void to_json(nlohmann::json& json, const CleanupDeletionSelection& selection);
void from_json(const nlohmann::json& json, CleanupDeletionSelection& selection);
