#pragma once

#include "shared/model/FileUrl.h"
#include "shared/model/GroupedCleanupSnapshot.h"
#include "shared/model/JunkFileGroup.h"

#include <string>
#include <unordered_set>
#include <vector>

// What a cleanup fix takes out of the scan's findings once a step has acted,
// so that the payload it hands back lists only what is still there to clean,
// and which items of a user's selection the scan listed at all. Entries go
// once what they stand for is gone from the disk: a chosen item the fix left
// (changed since the scan, or no turn of the deletion lock) stays listed, to
// be counted as left and chosen again. Plain functions of their arguments.
namespace cleanuppruning {

using Group = GroupedCleanupSnapshot::Group;
using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

// The junk groups once the folders `emptied` are empty: a group with folder
// tallies loses the tallies of those folders, its totals become the sums of
// the tallies left, and it goes when none is left. A group without tallies
// is kept as it is, since nothing tells which folders it stood for.
std::vector<Group> junkGroupsWithout(const std::vector<Group>& junk, const std::vector<JunkFileGroup>& emptied);

// A junk folder whose emptying stopped part way (or never began), with
// what went from it.
struct UnfinishedJunkFolder {
    JunkFileGroup folder;
    std::int64_t removedFiles = 0;
    std::int64_t removedBytes = 0;
};

// The junk groups once the folders `unfinished` lost what went from them:
// each such folder's tally is lowered by it (never below 0) and stays, and
// its group is totalled again. Other groups are kept as they are.
std::vector<Group> junkGroupsLessRemoved(const std::vector<Group>& junk, const std::vector<UnfinishedJunkFolder>& unfinished);

// The large-and-old groups without the items at `removed` (paths compared in
// standardised form): each group is totalled again and goes when it has no
// item left.
std::vector<Group> largeOldGroupsWithout(const std::vector<Group>& groups, const std::vector<FileUrl>& removed);

// The duplicate sets without the copies at `removed`, the unlisted first copy
// too (a deletion in another review may take it). `count` becomes the copies
// left, a first copy the findings do not name counted as left; a set with no
// listed copy or fewer than two copies left holds no duplicate any more and goes.
std::vector<DuplicateGroup> duplicateGroupsWithout(const std::vector<DuplicateGroup>& groups,
                                                   const std::vector<FileUrl>& removed);

// The junk folders the scan listed with something in them, each once, in the
// order of the findings. A folder the scan found empty (or a group without
// folder tallies) is not listed: emptying it would remove what nobody was shown.
std::vector<JunkFileGroup> listedJunkFolders(const std::vector<Group>& junk);

// A selection checked against what the scan listed.
struct CheckedSelection {
    // The selected items the scan listed, each once, in the selection's order.
    std::vector<FileUrl> listed;
    // The selected items the scan did not list, which a fix never deletes.
    std::vector<FileUrl> unlisted;
};

CheckedSelection checkSelection(const std::vector<FileUrl>& selected, const std::vector<Group>& largeOldGroups);
// The chosen junk folders the scan listed (see listedJunkFolders), in the
// selection's order, each once; `refused` gets the others.
std::vector<JunkFileGroup> listedJunkFoldersOnly(const std::vector<JunkFileGroup>& chosen, const std::vector<Group>& junk,
                                                 std::vector<JunkFileGroup>& refused);
CheckedSelection checkSelection(const std::vector<FileUrl>& selected, const std::vector<DuplicateGroup>& duplicateGroups);

} // namespace cleanuppruning
