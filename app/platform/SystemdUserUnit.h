#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// One service unit of the user's own systemd folder.
struct SystemdUserUnit {
    QString path;             // the unit file
    QString unitName;         // its file name, "backup.service"
    QStringList execStart;    // the first ExecStart= command, split into arguments
    bool hasExecStart = false;
    QStringList wantedBy;     // the [Install] section's WantedBy= targets
    bool enabled = false;     // linked into one of those targets' .wants folders
};

} // namespace platform
