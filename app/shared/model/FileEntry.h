#pragma once

#include "shared/model/FileIdentity.h"
#include "shared/model/LargeOldFileType.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

// One item of a large-and-old group: a file, or a package treated as one item.
struct FileEntry {
    // The absolute path as the scanner recorded it.
    std::string path;
    std::int64_t sizeBytes = 0;
    // Why it was listed; left out of the JSON when absent.
    std::optional<LargeOldFileType> type;
    // The file as the scan measured it; absent for a package and in findings
    // stored before it was recorded. Left out of the JSON when absent.
    std::optional<FileIdentity> identity;

    bool operator==(const FileEntry&) const = default;
};

void to_json(nlohmann::json& json, const FileEntry& entry);
void from_json(const nlohmann::json& json, FileEntry& entry);
