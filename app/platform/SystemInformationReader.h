#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// What the machine says about itself: the machine id, the host names, the
// operating system's release and the network interfaces.
class SystemInformationReader {
public:
    virtual ~SystemInformationReader() = default;

    // The machine id's 32 hexadecimal digits in lower case, or none.
    virtual std::optional<QByteArray> machineId() const = 0;
    // The name the user gave the machine, or none when there is none.
    virtual std::optional<QString> prettyHostName() const = 0;
    // The kernel's host name, or none.
    virtual std::optional<QString> hostName() const = 0;
    // A field of the operating system's release description; none when it is
    // absent or empty.
    virtual std::optional<QString> osReleaseField(const QString& name) const = 0;
    // The hardware address of the default route's interface, else of the first
    // interface that is not loopback and has a non-zero address, as
    // lower-case "aa:bb:cc:dd:ee:ff"; none when there is none.
    virtual std::optional<QString> primaryMacAddress() const = 0;
};

} // namespace platform
