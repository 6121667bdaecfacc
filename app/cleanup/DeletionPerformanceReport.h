#pragma once

#include "cleanup/DeletionFolderResult.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The result of emptying a list of folders.
struct DeletionPerformanceReport {
    std::int64_t totalFilesDeleted = 0;
    std::uint64_t totalSizeDeleted = 0;
    double totalElapsedSeconds = 0;
    // One entry per given folder in which something was removed, in the given order.
    std::vector<DeletionFolderResult> folderResults;
    // The given folders (named as in `folderResults`) whose emptying the
    // deletion lock stopped or kept from starting, in the given order: they
    // may still hold all that was found in them.
    std::vector<std::string> unfinishedFolders;
};

void to_json(nlohmann::json& json, const DeletionPerformanceReport& report);
