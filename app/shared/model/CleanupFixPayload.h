#pragma once

#include "shared/model/GroupedCleanupSnapshot.h"

#include <nlohmann/json_fwd.hpp>

#include <vector>

// The Cleanup area's fix payload: what the three scanners found.
struct CleanupFixPayload {
    std::vector<GroupedCleanupSnapshot::Group> junk;
    std::vector<GroupedCleanupSnapshot::Group> largeOld;
    std::vector<GroupedCleanupSnapshot::DuplicateGroup> duplicates;

    // All three lists empty: the fix engine then skips the Cleanup fix.
    bool isEmpty() const { return junk.empty() && largeOld.empty() && duplicates.empty(); }

    bool operator==(const CleanupFixPayload&) const = default;
};

void to_json(nlohmann::json& json, const CleanupFixPayload& payload);
void from_json(const nlohmann::json& json, CleanupFixPayload& payload);
