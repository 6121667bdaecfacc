/*
 * Shrinks the scan's findings after a fix step, and checks a user's selection against those
 * findings. It works only on copies of its arguments. Paths are compared in the form
 * standardizedPath gives, gathered into hash sets so that each lookup is one set probe. Junk
 * groups are pruned by folder id through their optional subgroup tallies, while large-and-old and
 * duplicate groups are pruned by file path and totalled again from the files left. The two
 * checkSelection overloads differ only in how they gather the listed paths, and both hand the
 * shared check helper a path set and a selection to split.
 */
#include "cleanup/CleanupPayloadPruning.h"

#include <algorithm>

namespace cleanuppruning {

namespace {

using PathSet = std::unordered_set<std::string>;

// Standardised paths of the URLs, with duplicates collapsed into one entry.
PathSet standardizedPaths(const std::vector<FileUrl>& urls)
{
    PathSet paths;
    for (const FileUrl& url : urls)
        paths.insert(standardizedPath(url.path()));
    return paths;
}

// Splits the selection by whether its standardised path is in listedPaths. A listed path is kept
// only the first time it is seen, so selecting a twice yields one listed entry. An unlisted URL is
// pushed to unlisted every time it appears.
CheckedSelection check(const std::vector<FileUrl>& selected, const PathSet& listedPaths)
{
    CheckedSelection checked;
    PathSet seen;
    for (const FileUrl& url : selected) {
        const std::string path = standardizedPath(url.path());
        if (!listedPaths.count(path))
            checked.unlisted.push_back(url);
        else if (seen.insert(path).second)
            checked.listed.push_back(url);
    }
    return checked;
}

} // namespace

// Ids are compared as raw string values. For a group with subgroups a (count 3) and b (count 2)
// where b was emptied, the kept copy holds only a, with count 3 and a's bytes. The group's stored
// totals are discarded and rebuilt from the subgroups that remain.
std::vector<Group> junkGroupsWithout(const std::vector<Group>& junk, const std::vector<JunkFileGroup>& emptied)
{
    std::unordered_set<std::string_view> emptiedIds;
    for (const JunkFileGroup group : emptied)
        emptiedIds.insert(rawValue(group));

    std::vector<Group> remaining;
    for (const Group& group : junk) {
        if (!group.subgroups) {
            remaining.push_back(group);
            continue;
        }
        // Starts with zero totals and an engaged but empty subgroup list, so the push_back calls
        // below always have a vector to write into.
        Group kept{group.id, {}, 0, 0, std::vector<Group::Subgroup>{}};
        for (const Group::Subgroup& subgroup : *group.subgroups) {
            if (emptiedIds.count(subgroup.id))
                continue;
            kept.subgroups->push_back(subgroup);
            kept.count += subgroup.count;
            kept.totalSizeBytes += subgroup.totalSizeBytes;
        }
        if (!kept.subgroups->empty())
            remaining.push_back(std::move(kept));
    }
    return remaining;
}

// A subgroup is lowered once for every entry in unfinished whose folder id matches it, so two
// entries for one folder subtract twice.
std::vector<Group> junkGroupsLessRemoved(const std::vector<Group>& junk, const std::vector<UnfinishedJunkFolder>& unfinished)
{
    // Never below 0, and no overflow from a damaged tally.
    const auto less = [](std::int64_t tally, std::int64_t removed) { return tally > removed ? tally - removed : 0; };
    std::vector<Group> remaining = junk;
    for (Group& group : remaining) {
        if (!group.subgroups)
            continue;
        bool lowered = false;
        for (Group::Subgroup& subgroup : *group.subgroups) {
            for (const UnfinishedJunkFolder& folder : unfinished) {
                if (rawValue(folder.folder) != subgroup.id)
                    continue;
                // Example: a tally of 10 with 4 removed gives 6, and with 12 removed it gives 0.
                subgroup.count = less(subgroup.count, folder.removedFiles);
                subgroup.totalSizeBytes = less(subgroup.totalSizeBytes, folder.removedBytes);
                lowered = true;
            }
        }
        // A group with no matching subgroup keeps its stored totals untouched; only a lowered
        // group is summed again.
        if (!lowered)
            continue;
        group.count = 0;
        group.totalSizeBytes = 0;
        for (const Group::Subgroup& subgroup : *group.subgroups) {
            group.count += subgroup.count;
            group.totalSizeBytes += subgroup.totalSizeBytes;
        }
    }
    return remaining;
}

std::vector<JunkFileGroup> listedJunkFolders(const std::vector<Group>& junk)
{
    std::vector<JunkFileGroup> listed;
    for (const Group& group : junk) {
        if (!group.subgroups)
            continue;
        for (const Group::Subgroup& subgroup : *group.subgroups) {
            // Zero or negative tallies are skipped, so a folder the scan found empty is never
            // chosen.
            if (subgroup.count <= 0)
                continue;
            // Maps the subgroup id back to a JunkFileGroup by searching allCases for a matching
            // raw value. An id with no matching case adds nothing, and the find on listed keeps a
            // folder once even when several subgroups carry its id.
            for (const JunkFileGroup candidate : allCases<JunkFileGroup>()) {
                if (rawValue(candidate) == subgroup.id
                    && std::find(listed.begin(), listed.end(), candidate) == listed.end())
                    listed.push_back(candidate);
            }
        }
    }
    return listed;
}

std::vector<JunkFileGroup> listedJunkFoldersOnly(const std::vector<JunkFileGroup>& chosen, const std::vector<Group>& junk,
                                                 std::vector<JunkFileGroup>& refused)
{
    const std::vector<JunkFileGroup> listed = listedJunkFolders(junk);
    std::vector<JunkFileGroup> kept;
    for (const JunkFileGroup group : chosen) {
        const bool isListed = std::find(listed.begin(), listed.end(), group) != listed.end();
        // Each chosen folder lands in kept or in refused, and only once in either. Entries the
        // caller already put in refused also count when checking for duplicates.
        std::vector<JunkFileGroup>& into = isListed ? kept : refused;
        if (std::find(into.begin(), into.end(), group) == into.end())
            into.push_back(group);
    }
    return kept;
}

std::vector<Group> largeOldGroupsWithout(const std::vector<Group>& groups, const std::vector<FileUrl>& removed)
{
    const PathSet removedPaths = standardizedPaths(removed);
    std::vector<Group> remaining;
    for (const Group& group : groups) {
        // The copy drops subgroups (nullopt) and rebuilds count and bytes from the surviving files
        // alone.
        Group kept{group.id, {}, 0, 0, std::nullopt};
        for (const FileEntry& file : group.files) {
            if (removedPaths.count(standardizedPath(file.path)))
                continue;
            kept.files.push_back(file);
            kept.totalSizeBytes += file.sizeBytes;
        }
        kept.count = std::int64_t(kept.files.size());
        if (!kept.files.empty())
            remaining.push_back(std::move(kept));
    }
    return remaining;
}

std::vector<DuplicateGroup> duplicateGroupsWithout(const std::vector<DuplicateGroup>& groups,
                                                   const std::vector<FileUrl>& removed)
{
    const PathSet removedPaths = standardizedPaths(removed);
    std::vector<DuplicateGroup> remaining;
    for (const DuplicateGroup& group : groups) {
        // A first copy the findings do not name is taken to stay.
        const bool unnamedFirstCopy = !group.firstCopy && group.count > std::int64_t(group.files.size());
        DuplicateGroup kept{group.id, group.category, 0, 0, {}, group.firstCopy};
        // A named first copy that was itself removed no longer counts toward the set.
        if (kept.firstCopy && removedPaths.count(standardizedPath(kept.firstCopy->path.path())))
            kept.firstCopy.reset();
        for (const DuplicateFileEntry& file : group.files) {
            if (removedPaths.count(standardizedPath(file.path.path())))
                continue;
            kept.files.push_back(file);
            kept.totalSizeBytes += file.sizeBytes;
        }
        // Example: two listed files plus an unnamed first copy, with one file removed, gives 1
        // file and count 1+1=2, so the set stays. One listed file and no first copy gives count 1,
        // and the set goes.
        kept.count = std::int64_t(kept.files.size()) + (kept.firstCopy || unnamedFirstCopy ? 1 : 0);
        if (kept.files.empty() || kept.count < 2)
            continue;
        remaining.push_back(std::move(kept));
    }
    return remaining;
}

CheckedSelection checkSelection(const std::vector<FileUrl>& selected, const std::vector<Group>& largeOldGroups)
{
    // Only the groups' files count as listed; subgroup tallies play no part here.
    PathSet listed;
    for (const Group& group : largeOldGroups)
        for (const FileEntry& file : group.files)
            listed.insert(standardizedPath(file.path));
    return check(selected, listed);
}

CheckedSelection checkSelection(const std::vector<FileUrl>& selected, const std::vector<DuplicateGroup>& duplicateGroups)
{
    PathSet listed;
    for (const DuplicateGroup& group : duplicateGroups)
        for (const DuplicateFileEntry& file : group.files)
            listed.insert(standardizedPath(file.path.path()));
    return check(selected, listed);
}

} // namespace cleanuppruning
