/*
 * Lists the user's service units in <config home>/systemd/user and switches them on or off. list
 * reads the folder with opendir so that failures throw, parses each .service file, and collects
 * unreadable files apart instead of failing the whole listing. describeUnit counts a unit as
 * enabled when a WantedBy= target's .wants folder holds an entry with the unit's name; setEnabled
 * creates or removes those entries. Target and unit names become path parts only when they hold no
 * slash and are not "." or "..".
 */
#include "platform/SystemdUserUnitFolder.h"

#include "platform/NoFollowFileOperations.h"
#include "platform/SystemdUnitFile.h"
#include "platform/XdgBaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <dirent.h>

namespace platform {
namespace {

QString wantsFolder(const QString& unitFolder, const QString& target)
{
    // Example: a target default.target gives <folder>/default.target.wants.
    return unitFolder + u'/' + target + QStringLiteral(".wants");
}

bool isPlainName(const QString& name)
{
    // Keeps a name such as "../x" from reaching outside the unit folder.
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

// QDir hides listing errors; opendir reports them.
QStringList listFolder(const QString& folder)
{
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    // Throws with opendir's errno before anything is read.
    if (directory == nullptr)
        throw std::system_error(errno, std::generic_category(), "list " + folder.toStdString());
    QStringList names;
    while (const dirent* entry = ::readdir(directory))
        names.append(QFile::decodeName(entry->d_name));
    ::closedir(directory);
    // readdir's order is unspecified; sorting gives the name order callers rely on. The "." and
    // ".." entries stay in the list and are dropped by list() because of their leading dot.
    names.sort();
    return names;
}

} // namespace

SystemdUserUnitFolder::SystemdUserUnitFolder(QString configHome)
    : m_folder((configHome.isEmpty() ? xdgBaseFolder(XdgBase::config)
                                     : configHome)
               + QStringLiteral("/systemd/user"))
{
}

QString SystemdUserUnitFolder::path() const
{
    return m_folder;
}

SystemdUserUnitFolder::Listing SystemdUserUnitFolder::list() const
{
    Listing listing;
    for (const QString& name : listFolder(m_folder)) {
        // The ".service" test is case-sensitive. A folder with such a name is still tried and ends
        // up among the unreadable files.
        if (name.startsWith(u'.') || !name.endsWith(QLatin1String(".service")))
            continue;
        const QString path = m_folder + u'/' + name;
        QString error;
        const auto parsed = SystemdUnitFile::read(path, &error);
        // One bad file does not stop the listing; its path and message are recorded.
        if (!parsed) {
            listing.unreadable.push_back({path, error});
            continue;
        }
        listing.units.push_back(describeUnit(path, *parsed));
    }
    return listing;
}

SystemdUserUnit SystemdUserUnitFolder::describeUnit(const QString& path, const SystemdUnitFile& parsed) const
{
    SystemdUserUnit unit;
    unit.path = path;
    unit.unitName = QFileInfo(path).fileName();
    // False when no ExecStart= was seen or the last one seen reset it; execStart is then empty.
    unit.hasExecStart = parsed.execStart.has_value();
    unit.execStart = parsed.execStart.value_or(QStringList());
    unit.wantedBy = parsed.wantedBy;
    for (const QString& target : unit.wantedBy) {
        // Only the entry's name is looked up, so whatever an entry of that name points to, the
        // unit counts as enabled.
        if (isPlainName(target) && entryExists(wantsFolder(m_folder, target), unit.unitName))
            unit.enabled = true;
    }
    return unit;
}

void SystemdUserUnitFolder::setEnabled(const SystemdUserUnit& unit, bool enabled) const
{
    QStringList targets;
    for (const QString& target : unit.wantedBy) {
        if (isPlainName(target))
            targets.append(target);
    }
    // Both checks run before any change, so invalid input changes nothing on disk.
    if (targets.isEmpty() || !isPlainName(unit.unitName))
        throw std::invalid_argument("no install target for " + unit.unitName.toStdString());
    for (const QString& target : targets) {
        const QString folder = wantsFolder(m_folder, target);
        if (enabled) {
            // mkpath also creates missing parents. Any failure is reported as EACCES, whatever its
            // cause.
            if (!QDir().mkpath(folder))
                throw std::system_error(EACCES, std::generic_category(), "create " + folder.toStdString());
            replaceSymlinkAtomically(folder, unit.unitName, unit.path);
            continue;
        }
        // lstat examines the entry itself, not what it points to, so a link to a missing file is
        // still removed. A missing entry fails lstat and is left alone, which makes disabling
        // twice harmless.
        struct stat info {};
        const QByteArray link = QFile::encodeName(folder + u'/' + unit.unitName);
        // Only the link goes; a real file someone put there is not ours to delete.
        if (::lstat(link.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            unlinkEntryNoFollow(folder, unit.unitName);
    }
}

} // namespace platform
