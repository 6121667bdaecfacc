#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The SMART status source of the performance scan.
class DiskHealthProviding {
public:
    virtual ~DiskHealthProviding() = default;

    // The status text ("Verified", "Failing", "Not Supported"), or none when
    // no source could tell. Throws when the disk tool cannot be launched.
    virtual QCoro::Task<std::optional<QString>> getSMARTStatus(QString deviceName) const = 0;
};
