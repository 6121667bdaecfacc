#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The parts of a systemd unit file the startup list needs (systemd.unit(5),
// systemd.service(5)).
struct SystemdUnitFile {
    // More than any real unit holds; systemd itself refuses lines past 1 MiB.
    static constexpr qint64 maximumFileBytes = 1 << 20;

    std::optional<QStringList> execStart;
    QStringList wantedBy;

    // Reads and parses the unit at `path` (a link is followed: units are often
    // links into a package's folder). Nothing, with `error` set, when it is
    // not a regular file, is larger than the cap or cannot be read.
    static std::optional<SystemdUnitFile> read(const QString& path, QString* error = nullptr);
    static SystemdUnitFile parse(const QByteArray& contents);
};

// Splits a command line by systemd's rules: words separated by blanks,
// single and double quotes, backslash escapes. Leading prefix characters of
// the executable ("-", "@", ":", "+", "!") are dropped.
QStringList splitSystemdCommandLine(const QString& commandLine);

} // namespace platform
