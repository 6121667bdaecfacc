/*
 * Gives the user's XDG base folders from their variables, ignoring relative values, with defaults
 * below an absolute home.
 */
#include "platform/XdgBaseFolder.h"

#include "platform/HomeFolder.h"

#include <QDir>
#include <QFile>

namespace platform {
namespace {

QString absoluteHome()
{
    const std::string home = homeFolderPath();
    // A relative $HOME falls back to the account's home folder from the user database.
    return QDir::cleanPath(QFile::decodeName(home.front() == '/' ? home.c_str() : accountHomeFolderPath().c_str()));
}

} // namespace

QString xdgBaseFolder(XdgBase base)
{
    const auto folder = [](const char* variable, const QString& defaultBelowHome) {
        const QString value = qEnvironmentVariable(variable);
        // An empty or relative value is ignored: XDG_CONFIG_HOME=conf gives <home>/.config.
        if (value.startsWith(u'/'))
            return QDir::cleanPath(value);
        return QDir::cleanPath(absoluteHome() + u'/' + defaultBelowHome);
    };
    switch (base) {
    case XdgBase::data: return folder("XDG_DATA_HOME", QStringLiteral(".local/share"));
    case XdgBase::config: return folder("XDG_CONFIG_HOME", QStringLiteral(".config"));
    case XdgBase::state: return folder("XDG_STATE_HOME", QStringLiteral(".local/state"));
    case XdgBase::cache: return folder("XDG_CACHE_HOME", QStringLiteral(".cache"));
    }
    return absoluteHome();
}

} // namespace platform
