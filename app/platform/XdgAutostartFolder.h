#pragma once

#include "platform/UnreadableFile.h"

#include <QString>

#include <vector>

namespace platform {

// One of the user's XDG autostart entries.
struct AutostartEntry {
    QString path;        // the desktop entry file
    QString displayName; // its Name=, else the file's base name
};

// The user's autostart folder, <config home>/autostart.
class XdgAutostartFolder {
public:
    struct Listing {
        std::vector<AutostartEntry> entries;
        std::vector<UnreadableFile> unreadable; // entries that could not be read
    };

    // `configHome` is $XDG_CONFIG_HOME (~/.config); empty takes the current one.
    explicit XdgAutostartFolder(QString configHome = {});

    QString path() const;
    // The entries that start at login (not Hidden=true), sorted by file name.
    // An absent or unreadable folder gives none.
    Listing list() const;
    std::vector<AutostartEntry> entries() const { return list().entries; }
    // Deletes one entry of this folder (a link is removed, never followed).
    // Throws std::system_error; std::invalid_argument for a path outside it.
    void removeEntry(const QString& entryPath) const;

private:
    QString m_folder;
};

} // namespace platform
