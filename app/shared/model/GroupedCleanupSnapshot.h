#pragma once

#include "shared/model/DuplicateFileCategory.h"
#include "shared/model/DuplicateFileEntry.h"
#include "shared/model/FileEntry.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The cleanup findings, grouped. Lists keep their producer's order and compare
// element by element, so the same findings in another order are unequal.
struct GroupedCleanupSnapshot {
    // One group of findings, in one of two shapes:
    // - a junk group: `id` is a JunkFileCategory raw value, `files` is empty and
    //   `subgroups` holds one tally per junk folder of the category;
    // - a large-and-old group: `id` is a LargeAndOldFileCategory raw value,
    //   `files` lists the items and `subgroups` is absent.
    struct Group {
        // One junk folder's tally; `id` is the folder's JunkFileGroup raw value.
        struct Subgroup {
            std::string id;
            std::int64_t count = 0;
            std::int64_t totalSizeBytes = 0;

            bool operator==(const Subgroup&) const = default;
        };

        std::string id;
        std::vector<FileEntry> files;
        // Number of files the group stands for.
        std::int64_t count = 0;
        // Bytes the group stands for.
        std::int64_t totalSizeBytes = 0;
        std::optional<std::vector<Subgroup>> subgroups;

        bool operator==(const Group&) const = default;
    };

    // One set of files with equal contents. The set's first file is never
    // listed (it is the copy that stays), so `count` is one more than
    // `files.size()` while it is on disk, and `totalSizeBytes` sums the
    // listed files only.
    struct DuplicateGroup {
        // The content hash the set's files share; distinct within a list.
        std::string id;
        DuplicateFileCategory category = DuplicateFileCategory::other;
        std::int64_t count = 0;
        std::int64_t totalSizeBytes = 0;
        std::vector<DuplicateFileEntry> files;
        // The unlisted first file, where the disk can be asked whether it is
        // still there. A deletion elsewhere (the large-and-old review) that takes
        // it drops it and counts it out of `count`. Absent too in findings
        // stored before it was recorded; `count` then still counts it.
        std::optional<DuplicateFileEntry> firstCopy;

        bool operator==(const DuplicateGroup&) const = default;
    };

    std::vector<Group> junk;
    std::vector<Group> large;
    std::vector<Group> old;
    std::vector<Group> duplicates;

    bool operator==(const GroupedCleanupSnapshot&) const = default;
};

void to_json(nlohmann::json& json, const GroupedCleanupSnapshot::Group::Subgroup& subgroup);
void from_json(const nlohmann::json& json, GroupedCleanupSnapshot::Group::Subgroup& subgroup);
void to_json(nlohmann::json& json, const GroupedCleanupSnapshot::Group& group);
void from_json(const nlohmann::json& json, GroupedCleanupSnapshot::Group& group);
void to_json(nlohmann::json& json, const GroupedCleanupSnapshot::DuplicateGroup& group);
void from_json(const nlohmann::json& json, GroupedCleanupSnapshot::DuplicateGroup& group);
void to_json(nlohmann::json& json, const GroupedCleanupSnapshot& snapshot);
void from_json(const nlohmann::json& json, GroupedCleanupSnapshot& snapshot);
