/*
 * Opens and creates the application's stored folders beneath a base folder, following no link
 * below that base. storedFolderBase() picks the deepest XDG base or home folder holding the
 * folder. openBeneathBase() opens the folder as named when there is no base. Otherwise it creates
 * the base with plain mkdir calls when asked, and then opens or creates the rest through the
 * FolderBeneath helpers. Each failure is thrown as std::system_error.
 */
#include "platform/StoredFolder.h"

#include "platform/FileTreeWalker.h"
#include "platform/FolderBeneath.h"
#include "platform/HomeFolder.h"
#include "platform/XdgBaseFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t storedFolderMode = 0700;

QString homeFolder()
{
    return QDir::cleanPath(QFile::decodeName(homeFolderPath().c_str()));
}

[[noreturn]] void failOpening(int error, const QString& folder, const QString& base)
{
    throw std::system_error(error, std::generic_category(),
                            "open the stored folder " + folder.toStdString() + " beneath " + base.toStdString()
                                + " (a link on the way is refused)");
}

// A folder outside the XDG folders is one the caller chose on purpose (a
// test's, a command-line tool's): it is opened as named.
int openAsNamed(const QString& clean, bool create)
{
    // Whether mkpath succeeded shows in the open below, which throws when the folder is still
    // missing.
    if (create)
        QDir().mkpath(clean);
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "open the folder " + clean.toStdString());
    return fd;
}

// The base, and any missing folder above it, made the user's own as the base
// directory specification asks: a new account may have no ~/.local/share yet.
// The base is trusted as named, so links on its way are followed.
void createBaseFolder(const QString& base)
{
    // For "/home/u/.local/share" the loop makes "/home", "/home/u", "/home/u/.local" and then the
    // base; an existing folder (EEXIST) is accepted and keeps its own mode.
    const QStringList parts = base.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += u'/' + part;
        if (::mkdir(QFile::encodeName(path).constData(), storedFolderMode) != 0 && errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "create the folder " + path.toStdString());
    }
}

int openBeneathBase(const QString& folder, const QString& base, bool create)
{
    const QString clean = QDir::cleanPath(folder);
    // An empty base means the folder lies outside every known base.
    if (base.isEmpty())
        return openAsNamed(clean, create);
    if (create)
        createBaseFolder(base);
    const std::string baseName = QFile::encodeName(base).toStdString();
    const std::string folderName = QFile::encodeName(clean).toStdString();
    const int fd = create ? openOrCreateFolderBeneath(baseName, folderName, storedFolderMode)
                          : openFolderBeneath(baseName, folderName);
    if (fd < 0)
        failOpening(errno, clean, base);
    return fd;
}

} // namespace

QString storedFolderBase(const QString& folder)
{
    const QStringList bases = {
        xdgBaseFolder(XdgBase::data), xdgBaseFolder(XdgBase::config), xdgBaseFolder(XdgBase::state),
        xdgBaseFolder(XdgBase::cache), homeFolder(),
    };
    const std::string path = QFile::encodeName(QDir::cleanPath(folder)).toStdString();
    QString deepest;
    for (const QString& base : bases) {
        // Relative or empty bases are skipped, and only a longer base can replace the current
        // pick, so the longest base that isPathInside accepts wins. With $HOME /home/u and config
        // /home/u/.config, /home/u/.config/app gets the config folder.
        if (!base.startsWith(u'/') || base.size() <= deepest.size())
            continue;
        if (isPathInside(path, QFile::encodeName(base).toStdString()))
            deepest = base;
    }
    return deepest;
}

int openStoredFolder(const QString& folder)
{
    return openBeneathBase(folder, storedFolderBase(folder), false);
}

int openStoredFolder(const QString& folder, const QString& base)
{
    return openBeneathBase(folder, base, false);
}

// The descriptor only proves that the folder exists, so it is closed at once; a failure throws
// before any descriptor exists.
void createStoredFolder(const QString& folder)
{
    ::close(openBeneathBase(folder, storedFolderBase(folder), true));
}

void createStoredFolder(const QString& folder, const QString& base)
{
    ::close(openBeneathBase(folder, base, true));
}

} // namespace platform
