#pragma once

#include "platform/SystemdUserUnitFolder.h"
#include "platform/XdgAutostartFolder.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/LaunchAgent.h"
#include "shared/model/LoginItem.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The user's startup items: the XDG autostart entries as login items and the
// user's own systemd service units as launch agents. Main thread.
class StartupManagementService {
public:
    // `configHome` is $XDG_CONFIG_HOME; empty takes the current one. The
    // system's autostart folders are those of $XDG_CONFIG_DIRS unless given.
    explicit StartupManagementService(QString configHome = {},
                                      std::optional<QStringList> systemAutostartFolders = std::nullopt);

    // Never fails: an absent or unreadable folder gives no items.
    std::vector<LoginItem> loginItems();
    // The entry's Name= as the latest loginItems() read it, else the file's
    // base name.
    std::string displayName(const LoginItem& item) const;
    // Takes a listed login item out of the session start, as
    // removeFromSessionStart does. Only an item from a listing (one with a
    // listItemRef) can be removed. Throws std::invalid_argument or
    // std::system_error.
    void removeLoginItem(const LoginItem& item) const;
    // Takes a login item out of the session start, working from its desktop
    // entry (the item's url), so an item of a stored scan can go too: the
    // user's own entry is deleted, a system entry hidden for this user
    // (XdgAutostartFolder::removeOrHide). False, with a log line, when
    // nothing changed: the path is no autostart entry, or the file system refused.
    bool removeFromSessionStart(const LoginItem& item) const;

    // Throws std::system_error when the unit folder cannot be listed.
    std::vector<LaunchAgent> launchAgents() const;
    // Enables or disables the unit for its targets; a unit without a target
    // is logged and left as it is. Throws std::system_error, and
    // std::invalid_argument for a file outside the user's unit folder.
    void setRunAtLoad(bool runAtLoad, const LaunchAgent& agent) const;

private:
    platform::XdgAutostartFolder m_autostart;
    platform::SystemdUserUnitFolder m_units;
    std::map<std::string, std::string> m_displayNames;
    UnifiedLogger m_logger;
};
