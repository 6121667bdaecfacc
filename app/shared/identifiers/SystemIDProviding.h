#pragma once

#include "shared/model/Date.h"

#include <QString>

#include <cstdint>

// The machine's identifiers and the first-launch date, as analytics, sign-in
// and partner tracking send them.
class SystemIDProviding {
public:
    virtual ~SystemIDProviding() = default;

    virtual QString hardwareUUID() const = 0;
    virtual Date firstLaunchDate() const = 0;
    virtual int daysSinceFirstLaunch() const = 0;
    virtual QString computerName() const = 0;
    virtual QString osVersion() const = 0;
    virtual QString primaryMACAddress() const = 0;
    virtual std::int64_t osBuild() const = 0;
};
