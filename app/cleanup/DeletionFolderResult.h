#pragma once

#include "cleanup/DeletedFileEntry.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// What emptying one folder removed, in the order of removal.
struct DeletionFolderResult {
    std::string folder;
    std::vector<DeletedFileEntry> deletedFiles;
    double elapsedSeconds = 0;
};

void to_json(nlohmann::json& json, const DeletionFolderResult& result);
