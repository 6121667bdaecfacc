#pragma once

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
    // `configHome` is $XDG_CONFIG_HOME (~/.config); empty takes the current one.
    explicit XdgAutostartFolder(QString configHome = {});

    QString path() const;
    // The entries that start at login (not Hidden=true), sorted by file name.
    // An absent or unreadable folder gives none.
    std::vector<AutostartEntry> entries() const;
    // Deletes one entry of this folder (a link is removed, never followed).
    // Throws std::system_error; std::invalid_argument for a path outside it.
    void removeEntry(const QString& entryPath) const;

private:
    QString m_folder;
};

} // namespace platform
