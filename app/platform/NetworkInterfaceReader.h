#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// Bytes an interface has moved since it came up.
struct NetworkByteCounters {
    uint64_t received = 0;
    uint64_t sent = 0;
    bool operator==(const NetworkByteCounters&) const = default;
};

// The machine's network interfaces.
class NetworkInterfaceReader {
public:
    virtual ~NetworkInterfaceReader() = default;

    // The interface of the IPv4 default route with the lowest metric, or none
    // when there is no default route (offline) or the table cannot be read.
    virtual std::optional<QString> defaultRouteInterface() const = 0;
    // The interface's counters, or none when it is not listed.
    virtual std::optional<NetworkByteCounters> readByteCounters(const QString& interfaceName) const = 0;
};

} // namespace platform
