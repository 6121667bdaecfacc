#include "platform/XdgAutostartFolder.h"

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

} // namespace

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

} // namespace platform
