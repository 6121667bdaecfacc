#pragma once

#include "shared/model/DiskSpace.h"
#include "shared/model/GroupedCleanupSnapshot.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a cleanup fix cleaned, per category; all zero after a scan.
struct CleanupCleanedAmounts {
    std::uint64_t junkBytes = 0;
    std::int64_t junkFiles = 0;
    std::uint64_t largeAndOldBytes = 0;
    std::int64_t largeAndOldFiles = 0;
    std::uint64_t duplicateBytes = 0;
    std::int64_t duplicateFiles = 0;
};

// The cleanup area's summary. Byte counts are unsigned, counts of files signed.
// All zero is the area's empty data.
struct CleanupScanData {
    using Cleaned = CleanupCleanedAmounts;

    std::uint64_t usedBytes = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t junkBytes = 0;
    std::int64_t junkFilesCount = 0;
    std::int64_t junkFilesCleaned = 0;
    std::uint64_t largeAndOldBytes = 0;
    std::int64_t largeAndOldFilesCount = 0;
    std::int64_t largeAndOldFilesCleaned = 0;
    std::uint64_t duplicateBytes = 0;
    // The sum of the duplicate groups' `count` fields, not the number of groups.
    std::int64_t duplicateGroups = 0;
    std::int64_t duplicateCleaned = 0;
    // What a full cleanup would free, each file counted once.
    std::uint64_t reclaimableBytes = 0;
    std::int64_t reclaimableItems = 0;
    std::uint64_t cleanedBytesTotal = 0;
    std::int64_t cleanedTotalFiles = 0;
    // Why a clean stopped before doing all it was asked (another clean held
    // the deletions for longer than it waits), one reason an entry: what it
    // could not do is still counted above. Empty when it did its work;
    // written only otherwise ("stoppedBecause"), so files written before read
    // as they did. A list rather than one string: built with g++ 12 at -O2, a
    // string held in place here was freed at an address on the stack once the
    // history's step update (a coroutine taking the StepResult by value) was
    // done with it; a list keeps its texts apart from itself.
    std::vector<std::string> stoppedBecause;

    // Whether the clean did all it was asked (always, for a scan).
    bool finishedItsWork() const { return stoppedBecause.empty(); }
    // The reasons it stopped, as one text ("; " between them).
    std::string whyItStopped() const;

    // The summary of the groups an area holds. A file that is both large and
    // old and a duplicate (compared by standardised path) counts once towards
    // the reclaimable totals, with the largest size recorded for it; junk totals
    // are added as they are. Negative group totals and sizes count as 0.
    static CleanupScanData fromGroups(const std::vector<GroupedCleanupSnapshot::Group>& junkGroups,
                                      const std::vector<GroupedCleanupSnapshot::Group>& largeOldGroups,
                                      const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& duplicateGroups,
                                      const Cleaned& cleaned = {},
                                      const std::optional<DiskSpace>& diskSpace = std::nullopt);

    bool operator==(const CleanupScanData&) const = default;
};

void to_json(nlohmann::json& json, const CleanupScanData& data);
void from_json(const nlohmann::json& json, CleanupScanData& data);
