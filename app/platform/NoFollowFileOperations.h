#pragma once

#include <QString>

#include <string>

namespace platform {

// Removes the directory entry `name` of `folder` without following a link
// anywhere: the folder is opened with O_NOFOLLOW and the entry is removed
// itself, so a link's target is never touched. Throws std::system_error.
void unlinkEntryNoFollow(const QString& folder, const QString& name);

// Removes the entry `name` of the open folder `folderFd` when it is not a
// folder (a link goes itself); true when it went.
bool removeFileEntry(int folderFd, const std::string& name);

// Whether `folder/name` exists as any kind of entry, links included.
bool entryExists(const QString& folder, const QString& name);

// Creates (or replaces) the symbolic link `folder/name` pointing at `target`
// in one step: the link is made under a temporary name and renamed over.
// Throws std::system_error.
void replaceSymlinkAtomically(const QString& folder, const QString& name, const QString& target);

} // namespace platform
