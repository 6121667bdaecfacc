#include "platform/XdgAutostartFolder.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DesktopEntryFile.h"
#include "platform/NoFollowFileOperations.h"
#include "platform/StoredFolder.h"
#include "platform/XdgBaseFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace platform {
namespace {

QString currentConfigHome()
{
    return xdgBaseFolder(XdgBase::config);
}

bool isDirectlyIn(const QFileInfo& entry, const QString& folder)
{
    // Compared on the path as given, so ".." or a link cannot widen it.
    return QDir::cleanPath(entry.path()) == QDir::cleanPath(folder) && !entry.fileName().isEmpty()
           && !entry.fileName().startsWith(u'.');
}

// The ".desktop" files of one folder, sorted by name. FIFOs, devices and
// sockets are listed too (QDir::System), so that the reader can name them as
// unreadable instead of their vanishing silently.
QFileInfoList desktopFiles(const QString& folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::System, QDir::Name);
}

// Hidden=true takes an entry out of the session start (the autostart
// specification); GNOME's own switch does the same, and the desktops honour
// it in a user's override as well.
bool isSwitchedOn(const DesktopEntryFile& entry)
{
    return !entry.isTrue(QStringLiteral("Hidden"))
           && entry.value(QStringLiteral("X-GNOME-Autostart-enabled")).value_or(QString()).compare(
                  QLatin1String("false"), Qt::CaseInsensitive)
                  != 0;
}

// A list value of a desktop entry ("GNOME;KDE;").
QStringList listValue(const DesktopEntryFile& entry, const QString& key)
{
    return entry.value(key).value_or(QString()).split(u';', Qt::SkipEmptyParts);
}

// OnlyShowIn= and NotShowIn= against the session's desktops, the colon
// separated $XDG_CURRENT_DESKTOP: an entry that names only other desktops,
// or that is kept out of one of the session's, does not start here. Without
// the variable no desktop matches, so an OnlyShowIn= entry does not start.
bool isMeantForThisDesktop(const DesktopEntryFile& entry)
{
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    const auto namesOne = [&desktops](const QStringList& names) {
        return std::any_of(desktops.begin(), desktops.end(),
                           [&names](const QString& desktop) { return names.contains(desktop); });
    };
    if (entry.value(QStringLiteral("OnlyShowIn")) && !namesOne(listValue(entry, QStringLiteral("OnlyShowIn"))))
        return false;
    return !namesOne(listValue(entry, QStringLiteral("NotShowIn")));
}

// TryExec= names the program whose absence means the entry's application is
// not installed: a path, or a name looked up in $PATH; it must be executable.
bool isProgramInstalled(const DesktopEntryFile& entry)
{
    const QString program = entry.value(QStringLiteral("TryExec")).value_or(QString());
    if (program.isEmpty())
        return true;
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    return !found.isEmpty() && QFileInfo(found).isFile() && ::access(QFile::encodeName(found).constData(), X_OK) == 0;
}

// What the desktop starts at login, by the autostart rules.
bool startsAtLogin(const DesktopEntryFile& entry)
{
    return isSwitchedOn(entry) && isMeantForThisDesktop(entry) && isProgramInstalled(entry);
}

} // namespace

QStringList XdgAutostartFolder::systemFolders()
{
    QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (configDirs.isEmpty())
        configDirs = QStringLiteral("/etc/xdg");
    QStringList folders;
    for (const QString& dir : configDirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are invalid by the base-directory specification.
        if (dir.startsWith(u'/'))
            folders.append(QDir::cleanPath(dir) + QStringLiteral("/autostart"));
    }
    return folders;
}

XdgAutostartFolder::XdgAutostartFolder(QString configHome)
    : m_folder((configHome.isEmpty() ? currentConfigHome() : configHome) + QStringLiteral("/autostart"))
{
}

QString XdgAutostartFolder::path() const
{
    return m_folder;
}

XdgAutostartFolder::Listing XdgAutostartFolder::list() const
{
    // The autostart specification: an entry's name is its file name, and of
    // the files of one name only the one in the most important folder counts
    // (the user's, then each system folder in $XDG_CONFIG_DIRS order), even
    // when it switches the entry off.
    std::map<QString, QFileInfo> effective;
    for (const QString& folder : QStringList{m_folder} + m_systemFolders) {
        for (const QFileInfo& file : desktopFiles(folder))
            effective.try_emplace(file.fileName(), file);
    }
    Listing listing;
    for (const auto& [name, file] : effective) {
        QString error;
        const auto entry = DesktopEntryFile::read(file.filePath(), &error);
        if (!entry) {
            listing.unreadable.push_back({file.filePath(), error});
            continue;
        }
        if (!startsAtLogin(*entry))
            continue;
        const QString displayName = entry->value(QStringLiteral("Name")).value_or(QString());
        listing.entries.push_back({file.filePath(), displayName.isEmpty() ? file.completeBaseName() : displayName});
    }
    return listing;
}

void XdgAutostartFolder::removeEntry(const QString& entryPath) const
{
    const QFileInfo entry(entryPath);
    // Only a direct entry of this folder may go; the comparison is on the
    // path as given, so ".." or a link to elsewhere cannot widen it.
    if (QDir::cleanPath(entry.path()) != QDir::cleanPath(m_folder) || entry.fileName().isEmpty())
        throw std::invalid_argument("not an autostart entry: " + entryPath.toStdString());
    unlinkEntryNoFollow(m_folder, entry.fileName());
}

bool XdgAutostartFolder::hasSystemEntry(const QString& fileName) const
{
    return std::any_of(m_systemFolders.begin(), m_systemFolders.end(), [&](const QString& folder) {
        const QFileInfo entry(folder + u'/' + fileName);
        return entry.exists() || entry.isSymLink();
    });
}

XdgAutostartFolder::Removal XdgAutostartFolder::removeOrHide(const QString& entryPath) const
{
    const QFileInfo entry(entryPath);
    if (!entry.fileName().endsWith(QLatin1String(".desktop")))
        throw std::invalid_argument("not a desktop entry: " + entryPath.toStdString());
    const bool isUserEntry = isDirectlyIn(entry, m_folder);
    const bool isSystemEntry = std::any_of(m_systemFolders.begin(), m_systemFolders.end(),
                                           [&](const QString& folder) { return isDirectlyIn(entry, folder); });
    if (!isUserEntry && !isSystemEntry)
        throw std::invalid_argument("not an autostart entry: " + entryPath.toStdString());
    if (isUserEntry && !hasSystemEntry(entry.fileName())) {
        unlinkEntryNoFollow(m_folder, entry.fileName());
        return Removal::deleted;
    }
    // Without a user's entry of its name the system's entry starts: deleting
    // a user's file that shadows one would switch the program back on. The
    // user's entry becomes an override that says Hidden=true, which switches
    // it off for this user alone and leaves the installed file as the system
    // has it.
    createStoredFolder(m_folder);
    writeFileAtomically(m_folder + u'/' + entry.fileName(), QByteArrayLiteral("[Desktop Entry]\nHidden=true\n"));
    return Removal::hidden;
}

} // namespace platform
