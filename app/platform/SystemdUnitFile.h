#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The parts of a systemd unit file the startup list needs (systemd.unit(5),
// systemd.service(5)).
struct SystemdUnitFile {
    std::optional<QStringList> execStart;
    QStringList wantedBy;

    static SystemdUnitFile parse(const QByteArray& contents);
};

// Splits a command line by systemd's rules: words separated by blanks,
// single and double quotes, backslash escapes. Leading prefix characters of
// the executable ("-", "@", ":", "+", "!") are dropped.
QStringList splitSystemdCommandLine(const QString& commandLine);

} // namespace platform
