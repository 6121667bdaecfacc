#pragma once

#include "shared/model/GroupedCleanupSnapshot.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

// What every cleanup scanner returns. A cancelled scanner returns 0, 0 and two
// empty (not absent) lists, never partial findings.
struct FileScannerScanResult {
    std::uint64_t totalSizeBytes = 0;
    std::int64_t count = 0;
    std::optional<std::vector<GroupedCleanupSnapshot::Group>> cleanupGroups;
    std::optional<std::vector<GroupedCleanupSnapshot::DuplicateGroup>> duplicateGroups;

    static FileScannerScanResult cancelled()
    {
        return {0, 0, std::vector<GroupedCleanupSnapshot::Group>{},
                std::vector<GroupedCleanupSnapshot::DuplicateGroup>{}};
    }

    bool operator==(const FileScannerScanResult&) const = default;
};

void to_json(nlohmann::json& json, const FileScannerScanResult& result);
void from_json(const nlohmann::json& json, FileScannerScanResult& result);
