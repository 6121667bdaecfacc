#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <sys/types.h>

namespace platform {

// The disk tool exists but could not be started.
class SmartToolLaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SMART status of the disk that holds the start-up volume.
class SmartStatusReader {
public:
    virtual ~SmartStatusReader() = default;

    // "Verified", "Failing" or "Not Supported"; none when no source could
    // tell. Blocks: call it off the main thread. Throws SmartToolLaunchError.
    virtual std::optional<QString> readStartupDiskStatus() const = 0;
};

// UDisks2 over the system bus, else `smartctl -H` with a time limit.
class LinuxSmartStatusReader final : public SmartStatusReader {
public:
    struct Configuration {
        QString sysRoot = QStringLiteral("/sys");
        QString volumePath = QStringLiteral("/");
        // Empty: look for smartctl in the usual system folders.
        QString smartctlPath;
        std::chrono::milliseconds toolTimeLimit{10'000};
        std::chrono::milliseconds busTimeLimit{5'000};
        bool askUDisks = true;
    };

    LinuxSmartStatusReader();
    explicit LinuxSmartStatusReader(Configuration configuration);

    std::optional<QString> readStartupDiskStatus() const override;

    // Runs smartctl on one device node; public so a test can drive it with a
    // stand-in program.
    std::optional<QString> askSmartctl(const QString& deviceNode) const;

private:
    std::optional<QString> askUDisks(dev_t deviceNumber) const;
    QString smartctlProgram() const;

    Configuration m_configuration;
};

} // namespace platform
