#pragma once

#include "platform/NetworkInterfaceReader.h"

namespace platform {

// Reads /proc/net/route and /proc/net/dev below a proc root, so tests can
// point it at a small fixture tree.
class ProcNetworkInterfaceReader final : public NetworkInterfaceReader {
public:
    explicit ProcNetworkInterfaceReader(QString procRoot = QStringLiteral("/proc"));

    std::optional<QString> defaultRouteInterface() const override;
    std::optional<NetworkByteCounters> readByteCounters(const QString& interfaceName) const override;

private:
    QString m_procRoot;
};

} // namespace platform
