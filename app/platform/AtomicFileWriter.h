#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace platform {

// Replaces the file at `path` with `contents` in one step, the way every
// stored file of the application is written: the bytes go to a new file in
// the same folder (created with O_EXCL and O_NOFOLLOW, so nothing that
// already exists is opened), reach the disk (fsync), and the new file is
// renamed over the name. Whatever the name held before, a link included, is
// replaced and never written through: a link's target is left untouched.
// A reader sees the old file or the new one, never a part.
//
// `mode` sets the new file's permission bits exactly (0600 for private
// files); without it a regular file that is replaced passes its bits on, and
// any other new file is created 0666 less the process umask.
// The folder is opened beneath its XDG base without following a link
// (openStoredFolder): a link in place of the folder, or of one above it below
// the base, refuses the write. Folders above the name are not created
// (createStoredFolder does that). Throws std::system_error naming
// the path; on failure the old file stays and no temporary file is left.
// A caller that fixed its folder's XDG base earlier (storedFolderBase()) passes
// it as `base`: the write then reads no environment.
void writeFileAtomically(const QString& path, const QByteArray& contents, std::optional<mode_t> mode = std::nullopt,
                         const std::optional<QString>& base = std::nullopt);

// Removes the temporary files that writes of `path` left behind when their
// process was killed before the rename (".<name>.<random>.tmp" beside it);
// nothing else is touched, and a link of that name is removed, never
// followed. Only for a caller that holds the lock every writer of `path`
// takes, so no write in progress loses its file. Returns how many it removed;
// a folder that cannot be opened or listed counts as none.
int removeLeftoverTemporaryFiles(const QString& path, const std::optional<QString>& base = std::nullopt);

} // namespace platform
