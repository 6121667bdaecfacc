#pragma once

#include "platform/SmartStatusReader.h"

#include <chrono>
#include <sys/types.h>

namespace platform {

// Finds the disks beneath the start-up volume through <sysRoot> (so tests can
// point it at a small fixture tree) and asks UDisks2 over the system bus for
// each, else `smartctl -H` with a time limit.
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
