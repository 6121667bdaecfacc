#pragma once

#include "platform/SystemdUserUnit.h"
#include "platform/UnreadableFile.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

struct SystemdUnitFile;

// The user's own service units, <config home>/systemd/user/*.service. The
// system-wide unit folders are not read.
class SystemdUserUnitFolder {
public:
    struct Listing {
        std::vector<SystemdUserUnit> units;
        std::vector<UnreadableFile> unreadable; // unit files that could not be read
    };

    // `configHome` is $XDG_CONFIG_HOME (~/.config); empty takes the current one.
    explicit SystemdUserUnitFolder(QString configHome = {});

    QString path() const;
    // Direct, non-hidden entries whose name ends in ".service" (case-sensitive),
    // in name order. Throws std::system_error when the folder cannot be listed.
    Listing list() const;
    // Enabling links the unit into the .wants folder of every WantedBy=
    // target (each link made atomically); disabling removes those links
    // and nothing else. The unit file itself is never rewritten. Throws
    // std::system_error; std::invalid_argument when the unit names no
    // target, so there is nothing to switch.
    void setEnabled(const SystemdUserUnit& unit, bool enabled) const;

private:
    SystemdUserUnit describeUnit(const QString& path, const SystemdUnitFile& parsed) const;

    QString m_folder;
};

} // namespace platform
