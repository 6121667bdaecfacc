#pragma once

#include "platform/UnreadableFile.h"

#include <QString>
#include <QStringList>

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
    // What taking an entry out of the session start did.
    enum class Removal {
        deleted, // the user's own entry file is gone
        hidden,  // a system entry stays; a Hidden=true entry of the same name in the user's folder masks it
    };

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
    // Takes an entry out of the session start. A ".desktop" file directly in
    // the user's folder is deleted (a link itself, never its target); an entry
    // of a system autostart folder (`systemFolders`) is never touched: the
    // user's folder gets an entry of the same name with Hidden=true, which the
    // desktop reads in its place. Throws std::invalid_argument for any other
    // path and std::system_error when the file system refuses.
    Removal removeOrHide(const QString& entryPath) const;

    // The system's autostart folders: each folder of $XDG_CONFIG_DIRS
    // (default /etc/xdg) with /autostart.
    static QStringList systemFolders();
    void setSystemFolders(QStringList folders) { m_systemFolders = std::move(folders); }

private:
    QString m_folder;
    QStringList m_systemFolders = systemFolders();
};

} // namespace platform
