#pragma once

#include "platform/SystemInformationReader.h"

namespace platform {

// Reads the files below a root folder ("/" on a live system, a fixture folder
// in tests): etc/machine-id (or var/lib/dbus/machine-id), PRETTY_HOSTNAME of
// etc/machine-info where hostnamed keeps it, proc/sys/kernel/hostname (else
// etc/hostname), etc/os-release (else usr/lib/os-release), proc/net/route and
// sys/class/net.
class LinuxSystemInformationReader final : public SystemInformationReader {
public:
    explicit LinuxSystemInformationReader(QString rootFolder = QStringLiteral("/"));

    std::optional<QByteArray> machineId() const override;
    std::optional<QString> prettyHostName() const override;
    std::optional<QString> hostName() const override;
    std::optional<QString> osReleaseField(const QString& name) const override;
    std::optional<QString> primaryMacAddress() const override;

private:
    QString path(const QString& relative) const;
    std::optional<QString> defaultRouteInterface() const;
    std::optional<QString> usableMacAddress(const QString& interfaceName) const;

    QString m_root;
};

} // namespace platform
