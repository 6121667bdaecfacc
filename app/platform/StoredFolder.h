#pragma once

#include <QString>

namespace platform {

// The folders of the application's stored files (settings, scan history,
// definitions, quarantine, schedules) lie below one of the user's XDG base
// folders. The base is trusted as it is named (it may well be a link, such as
// a ~/.config kept elsewhere); below it no link is followed, so a folder that
// is, or is swapped for, a link cannot send a stored file anywhere else: the
// open fails instead (ELOOP or ENOTDIR).

// The deepest of $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_STATE_HOME,
// $XDG_CACHE_HOME (xdgBaseFolder) and an absolute $HOME that holds `folder`, read when called; empty for a folder outside
// them, which is one a caller chose on purpose and is opened as named.
QString storedFolderBase(const QString& folder);

// Opens the folder (O_RDONLY | O_DIRECTORY | O_CLOEXEC) beneath its base
// without following a link; the caller closes it. Throws std::system_error
// naming the folder and saying a link is refused.
int openStoredFolder(const QString& folder);
// The same beneath a base the caller read before (storedFolderBase()), so that
// work done later, on another thread, never reads the environment again.
int openStoredFolder(const QString& folder, const QString& base);

// Creates the folder and any missing one above it, its base included (0700,
// the user's own); below the base never through a link. Throws
// std::system_error as above.
void createStoredFolder(const QString& folder);
void createStoredFolder(const QString& folder, const QString& base);

} // namespace platform
