#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// What the machine says about itself, read from files below `rootFolder`
// ("/" on a live system, a fixture folder in tests): the machine id, the
// host names, the operating system's release and the network interfaces.
class SystemInformationReader {
public:
    explicit SystemInformationReader(QString rootFolder = QStringLiteral("/"));

    // The 32 hexadecimal digits of etc/machine-id (or var/lib/dbus/machine-id).
    std::optional<QByteArray> machineId() const;
    // PRETTY_HOSTNAME of etc/machine-info, where hostnamed keeps it.
    std::optional<QString> prettyHostName() const;
    // The kernel's host name (proc/sys/kernel/hostname, else etc/hostname).
    std::optional<QString> hostName() const;
    // A field of the os-release file (etc/os-release, else usr/lib/os-release).
    std::optional<QString> osReleaseField(const QString& name) const;
    // The hardware address of the default route's interface, else of the first
    // interface that is not loopback and has a non-zero address, as
    // lower-case "aa:bb:cc:dd:ee:ff"; nothing when there is none.
    std::optional<QString> primaryMacAddress() const;

private:
    QString path(const QString& relative) const;
    std::optional<QString> defaultRouteInterface() const;
    std::optional<QString> usableMacAddress(const QString& interfaceName) const;

    QString m_root;
};

} // namespace platform
