#pragma once

#include "shared/model/FileIdentity.h"
#include "shared/model/FileUrl.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

// One listed item (a file or a package) of a duplicate set.
struct DuplicateFileEntry {
    // The item's URL in standardised form.
    FileUrl path;
    std::int64_t sizeBytes = 0;
    // True on the listed file that the keep recommender chose to keep.
    bool keep = false;
    // The file as the scan measured it; absent for a package and in findings
    // stored before it was recorded. Left out of the JSON when absent.
    std::optional<FileIdentity> identity;

    bool operator==(const DuplicateFileEntry&) const = default;
};

void to_json(nlohmann::json& json, const DuplicateFileEntry& entry);
void from_json(const nlohmann::json& json, DuplicateFileEntry& entry);
