#pragma once

#include "cleanup/CleanupFileManager.h"
#include "shared/model/FileUrl.h"
#include "shared/model/GroupedCleanupSnapshot.h"

#include <set>
#include <string>
#include <vector>

// The deletions of a duplicates selection, such that no set loses its last copy
// on disk unless the user chose to lose the whole set, and no file goes that is
// no longer the copy the scan found.
//
// Before anything goes, the copies of each set that the selection leaves (its
// first copy included) are looked for on disk, as deletions reach files: from
// the home down, never through a link. When none is there, one selected copy
// (the one recommended to keep, else the first) stays and is reported as the
// set's last copy. Just before each removal, on the pool, the file must be as
// the scan measured it and equal in content to a copy that stays: another
// file than the one about to go (not the same one seen through a folder bound
// over another), still at its path once compared. A set the user chose to
// lose whole needs no copy that stays.
namespace duplicatedeletion {

using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

// `selected`: the selected copies the scan listed, each once. `setsLosingEveryCopy`:
// the ids of the sets the user confirmed losing whole. `home`: where the
// copies are reached from.
std::vector<CleanupFileManager::FileDeletion> plan(const std::vector<FileUrl>& selected,
                                                   const std::vector<DuplicateGroup>& groups,
                                                   const std::set<std::string>& setsLosingEveryCopy,
                                                   const std::string& home);

} // namespace duplicatedeletion
