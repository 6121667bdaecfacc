/*
 * Lists and changes the user's startup items through two platform folders. The XDG autostart
 * folder gives login items and removes or hides their entries. The systemd user unit folder gives
 * launch agents and switches them on or off. loginItems() also refills the path-to-name map that
 * displayName() reads. Paths under the home folder are logged from "~", and listing errors are
 * logged per file and skipped.
 */
#include "performance/StartupManagementService.h"

#include "platform/HomeFolder.h"
#include "platform/SystemdUnitFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

// Paths below the home folder name the user; the log shows them from "~".
QString shownPath(const QString& path)
{
    const QString home = QFile::decodeName(platform::homeFolderPath().c_str());
    // An empty or "/" home is skipped, since it would match every path. The match needs an exact
    // path or a following "/", so home "/home/al" turns "/home/al/x" into "~/x" but leaves
    // "/home/alice" alone.
    if (!home.isEmpty() && home != QLatin1String("/") && (path == home || path.startsWith(home + u'/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// A flag as the system log's bool format prints it.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A message that names a path below the home folder, shown from "~".
QString shownText(QString text)
{
    const QString home = QFile::decodeName(platform::homeFolderPath().c_str());
    // Every occurrence of home + "/" inside free text is replaced; a bare home path with no slash
    // after it stays as written.
    if (!home.isEmpty() && home != QLatin1String("/"))
        text.replace(home + u'/', QStringLiteral("~/"));
    return text;
}

} // namespace

StartupManagementService::StartupManagementService(QString configHome,
                                                   std::optional<QStringList> systemAutostartFolders)
    : m_autostart(configHome)
    , m_units(configHome)
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("StartupManagementService")))
{
    if (systemAutostartFolders)
        m_autostart.setSystemFolders(std::move(*systemAutostartFolders));
}

std::vector<LoginItem> StartupManagementService::loginItems()
{
    std::vector<LoginItem> items;
    // Names from the previous listing are dropped first, so an entry gone since then falls back to
    // its base name in displayName().
    m_displayNames.clear();
    const platform::XdgAutostartFolder::Listing listing = m_autostart.list();
    // An unreadable file is only logged and left out; the rest of the listing goes on.
    for (const platform::UnreadableFile& file : listing.unreadable)
        m_logger.error(QStringLiteral("Could not read login item: %1").arg(shownText(file.reason)));
    for (const platform::AutostartEntry& entry : listing.entries) {
        const std::string path = entry.path.toStdString();
        LoginItem item;
        item.url = FileUrl::fromPath(path);
        // Setting listItemRef marks the item as listed, which removeLoginItem() requires. The same
        // path keys the name map that displayName() later looks up through the url's path.
        item.listItemRef = path;
        m_displayNames[path] = entry.displayName.toStdString();
        m_logger.info(QStringLiteral("Found login item: %1").arg(shownPath(entry.path)));
        items.push_back(std::move(item));
    }
    return items;
}

std::string StartupManagementService::displayName(const LoginItem& item) const
{
    const auto known = m_displayNames.find(item.url.path());
    if (known != m_displayNames.end())
        return known->second;
    // completeBaseName drops only the last suffix: "/x/foo.bar.desktop" gives "foo.bar".
    return QFileInfo(QString::fromStdString(item.url.path())).completeBaseName().toStdString();
}

void StartupManagementService::removeLoginItem(const LoginItem& item) const
{
    // Items without listItemRef are refused before the autostart folder is touched.
    if (!item.listItemRef)
        throw std::invalid_argument("a login item read from stored data cannot be removed");
    // Unlike removeFromSessionStart, errors from removeOrHide are not caught here and reach the
    // caller.
    m_autostart.removeOrHide(QString::fromStdString(*item.listItemRef));
}

bool StartupManagementService::removeFromSessionStart(const LoginItem& item) const
{
    const QString path = QString::fromStdString(item.url.path());
    try {
        // Any std::exception from removeOrHide becomes false with a logged reason. The returned
        // Removal only picks which success line is logged.
        const auto removal = m_autostart.removeOrHide(path);
        m_logger.info(removal == platform::XdgAutostartFolder::Removal::deleted
                          ? QStringLiteral("Removed login item: %1").arg(shownPath(path))
                          : QStringLiteral("Hid system login item: %1").arg(shownPath(path)));
        return true;
    } catch (const std::exception& error) {
        m_logger.error(QStringLiteral("Could not remove login item %1: %2")
                           .arg(shownPath(path), shownText(QString::fromLocal8Bit(error.what()))));
        return false;
    }
}

std::vector<LaunchAgent> StartupManagementService::launchAgents() const
{
    const platform::SystemdUserUnitFolder::Listing listing = m_units.list();
    // Each unreadable unit gives two error lines, where and then why, and is left out of the
    // result.
    for (const platform::UnreadableFile& file : listing.unreadable) {
        m_logger.error(QStringLiteral("Could not parse plist at %1").arg(shownPath(file.path)));
        m_logger.error(shownText(file.reason));
    }
    std::vector<LaunchAgent> agents;
    for (const platform::SystemdUserUnit& unit : listing.units) {
        LaunchAgent agent;
        agent.url = FileUrl::fromPath(unit.path.toStdString());
        agent.label = unit.unitName.toStdString();
        // Without ExecStart, programArguments stays empty, and launchAgentIcon then falls back to
        // the unit file's type.
        if (unit.hasExecStart) {
            std::vector<std::string> arguments;
            for (const QString& argument : unit.execStart)
                arguments.push_back(argument.toStdString());
            agent.programArguments = std::move(arguments);
        }
        // RunAtLoad mirrors whether the unit is currently enabled.
        agent.runAtLoad = unit.enabled;
        m_logger.info(QStringLiteral("Found launch agent: %1 RunAtLoad: %2")
                          .arg(unit.unitName, boolText(agent.runAtLoad)));
        agents.push_back(std::move(agent));
    }
    return agents;
}

void StartupManagementService::setRunAtLoad(bool runAtLoad, const LaunchAgent& agent) const
{
    const QString path = QString::fromStdString(agent.url.path());
    // An agent read back from stored data may name any file: only units of
    // the user's own folder are switched.
    if (QFileInfo(path).absolutePath() != QFileInfo(m_units.path()).absoluteFilePath())
        throw std::invalid_argument("not a unit of " + m_units.path().toStdString() + ": " + path.toStdString());
    QString error;
    const auto parsed = platform::SystemdUnitFile::read(path, &error);
    if (!parsed)
        throw std::system_error(QFileInfo::exists(path) ? EIO : ENOENT, std::generic_category(), error.toStdString());

    // The unit is rebuilt from the file just read, not from the agent, so its targets are the
    // file's current WantedBy.
    platform::SystemdUserUnit unit;
    unit.path = path;
    unit.unitName = QFileInfo(path).fileName();
    unit.wantedBy = parsed->wantedBy;
    try {
        m_units.setEnabled(unit, runAtLoad);
    } catch (const std::invalid_argument&) {
        m_logger.error(QStringLiteral("Could not parse plist to disable LaunchAgent: %1").arg(shownPath(path)));
        return;
    }
    m_logger.info(QStringLiteral("LauchAtLoad set to %1 for launch agent %2.")
                      .arg(boolText(runAtLoad), QString::fromStdString(agent.label)));
}
