#pragma once

#include "platform/UnreadableFile.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// An XDG autostart entry that starts at login.
struct AutostartEntry {
    QString path;        // the desktop entry file
    QString displayName; // its Name=, else the file's base name
};

// The autostart entries of a session: the user's folder, <config home>/autostart,
// over the system's folders (systemFolders()).
class XdgAutostartFolder {
public:
    // What taking an entry out of the session start did.
    enum class Removal {
        deleted, // the user's own entry file is gone
        hidden,  // a system entry of the name stays; the user's folder has a Hidden=true entry of the name that masks it
    };

    struct Listing {
        std::vector<AutostartEntry> entries;
        std::vector<UnreadableFile> unreadable; // entries that could not be read
    };

    // `configHome` is $XDG_CONFIG_HOME (~/.config); empty takes the current one.
    explicit XdgAutostartFolder(QString configHome = {});

    QString path() const;
    // The entries that start at login, sorted by file name, as the autostart
    // specification sets them: of the files of one name, the user's one counts,
    // else the one of the first system folder that has it; an entry that says
    // Hidden=true or X-GNOME-Autostart-enabled=false, one whose OnlyShowIn= or
    // NotShowIn= keeps it from this session's desktops ($XDG_CURRENT_DESKTOP),
    // or one whose TryExec= program is not installed does not start, and is
    // no item. An absent or unreadable folder gives none.
    Listing list() const;
    std::vector<AutostartEntry> entries() const { return list().entries; }
    // Deletes one entry of this folder (a link is removed, never followed).
    // Throws std::system_error; std::invalid_argument for a path outside it.
    void removeEntry(const QString& entryPath) const;
    // Takes an entry out of the session start, so that it does not start any
    // more. A ".desktop" file directly in the user's folder is deleted (a link
    // itself, never its target) unless a system folder has an entry of its
    // name, which would then start; an entry of a system autostart folder is
    // never touched. In both those cases the user's folder gets an entry of
    // the name with Hidden=true, which the desktop reads in its place. Throws
    // std::invalid_argument for any other path and std::system_error when the
    // file system refuses.
    Removal removeOrHide(const QString& entryPath) const;

    // The system's autostart folders: each folder of $XDG_CONFIG_DIRS
    // (default /etc/xdg) with /autostart.
    static QStringList systemFolders();
    void setSystemFolders(QStringList folders) { m_systemFolders = std::move(folders); }

private:
    bool hasSystemEntry(const QString& fileName) const;

    QString m_folder;
    QStringList m_systemFolders = systemFolders();
};

} // namespace platform
