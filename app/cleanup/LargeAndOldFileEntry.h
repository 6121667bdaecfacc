#pragma once

#include "shared/model/FileIdentity.h"
#include "shared/model/LargeAndOldFileCategory.h"
#include "shared/model/LargeOldFileType.h"

#include <cstdint>
#include <optional>
#include <string>

// One large or old finding.
struct LargeAndOldFileEntry {
    std::string path;
    // A file's logical size; for a package the allocated sizes inside it.
    std::int64_t sizeBytes = 0;
    LargeAndOldFileCategory category = LargeAndOldFileCategory::other;
    LargeOldFileType type = LargeOldFileType::old;
    // A file as the walk measured it; absent for a package.
    std::optional<FileIdentity> identity;

    bool operator==(const LargeAndOldFileEntry&) const = default;
};
