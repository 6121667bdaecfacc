/*
 * Builds the scan folder lists from the home folder, the desktop's download location and the XDG
 * data folder, each looked up at call time.
 */
#include "security/area/SecurityScannerConfiguration.h"

#include "platform/HomeFolder.h"
#include "platform/XdgBaseFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString homeJoined(const QString& relative)
{
    // The home path is decoded with the local file-name encoding before the relative part, such as
    // "Downloads", is joined under it.
    return QDir(QFile::decodeName(platform::homeFolderPath().c_str())).filePath(relative);
}

// The XDG download folder (user-dirs.dirs), ~/Downloads when none is set.
QString downloadFolder()
{
    const QString configured = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty location means Qt found none configured.
    return configured.isEmpty() ? homeJoined(QStringLiteral("Downloads")) : configured;
}

QString dataHome()
{
    return platform::xdgBaseFolder(platform::XdgBase::data);
}

} // namespace

QStringList SecurityScannerConfiguration::downloadsOnlyPaths()
{
    return {downloadFolder()};
}

QStringList SecurityScannerConfiguration::fullScanPaths()
{
    return {
        homeJoined(QStringLiteral(".config/systemd/user")),
        QStringLiteral("/etc/systemd/user"),
        QStringLiteral("/etc/systemd/system"),
        downloadFolder(),
        QStringLiteral("/opt"),
        dataHome(),
    };
}
