#include "platform/XdgAutostartFolder.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DesktopEntryFile.h"
#include "platform/NoFollowFileOperations.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace platform {
namespace {

QString currentConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

bool isDirectlyIn(const QFileInfo& entry, const QString& folder)
{
    // Compared on the path as given, so ".." or a link cannot widen it.
    return QDir::cleanPath(entry.path()) == QDir::cleanPath(folder) && !entry.fileName().isEmpty()
           && !entry.fileName().startsWith(u'.');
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
    Listing listing;
    const QDir folder(m_folder);
    // FIFOs, devices and sockets are listed too (QDir::System), so that the
    // reader can name them as unreadable instead of their vanishing silently.
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo& file : files) {
        QString error;
        const auto entry = DesktopEntryFile::read(file.filePath(), &error);
        if (!entry) {
            listing.unreadable.push_back({file.filePath(), error});
            continue;
        }
        if (entry->isTrue(QStringLiteral("Hidden")))
            continue;
        const QString name = entry->value(QStringLiteral("Name")).value_or(QString());
        listing.entries.push_back({file.filePath(), name.isEmpty() ? file.completeBaseName() : name});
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

XdgAutostartFolder::Removal XdgAutostartFolder::removeOrHide(const QString& entryPath) const
{
    const QFileInfo entry(entryPath);
    if (!entry.fileName().endsWith(QLatin1String(".desktop")))
        throw std::invalid_argument("not a desktop entry: " + entryPath.toStdString());
    if (isDirectlyIn(entry, m_folder)) {
        unlinkEntryNoFollow(m_folder, entry.fileName());
        return Removal::deleted;
    }
    for (const QString& systemFolder : m_systemFolders) {
        if (!isDirectlyIn(entry, systemFolder))
            continue;
        // The desktop reads the user's entry of a name instead of the
        // system's; an override that says Hidden=true switches it off for
        // this user alone and leaves the installed file as the system has it.
        QDir().mkpath(m_folder);
        writeFileAtomically(m_folder + u'/' + entry.fileName(), QByteArrayLiteral("[Desktop Entry]\nHidden=true\n"));
        return Removal::hidden;
    }
    throw std::invalid_argument("not an autostart entry: " + entryPath.toStdString());
}

} // namespace platform
