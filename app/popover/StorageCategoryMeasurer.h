#pragma once

#include "popover/MenuPopoverStorageModel.h"
#include "shared/async/CancellationToken.h"

#include <map>
#include <string>
#include <vector>

// Sizes the storage page's content categories from the folders that hold
// them: the user's Downloads, Documents and Desktop folders, and the
// installed applications outside the system's packages (/opt and the
// Flatpak installations). Walks as the cleanup's measurements do: never
// following a link, staying on each folder's own mount, and logging a folder
// it cannot read, which counts nothing. Any thread.
class StorageCategoryMeasurer {
public:
    std::map<StorageCategoryType, std::vector<std::string>> folders;

    // The current user's folders (XDG user folders, and the home of platform::homeFolderPath()).
    static StorageCategoryMeasurer forCurrentUser();

    // Bytes per category that has folders; stops early (with what it has)
    // once the token is cancelled.
    std::map<StorageCategoryType, int64_t> measure(const CancellationToken& token) const;
    static int64_t folderBytes(const std::string& folder, const CancellationToken& token);
};
