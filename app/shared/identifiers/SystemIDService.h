#pragma once

#include "platform/SystemInformationReader.h"
#include "shared/identifiers/SystemIDProviding.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/storage/KeychainAbstracting.h"
#include "shared/storage/UserDefaultsAbstracting.h"
#include "shared/time/TimeProviding.h"

#include <QDateTime>

#include <memory>

// Which machine this is, which system runs on it and since when the
// application is installed. The machine's own id never leaves it: the
// hardware UUID is derived from it for this application alone.
class SystemIDService final : public SystemIDProviding {
public:
    // Without a system reader, the running machine's files.
    SystemIDService(QString environment, std::shared_ptr<KeychainAbstracting> keychainHelper,
                    std::shared_ptr<UserDefaultsAbstracting> userDefaultsHelper,
                    std::shared_ptr<const TimeProviding> timeProvider,
                    std::shared_ptr<const platform::SystemInformationReader> system = nullptr);

    QString hardwareUUID() const override;
    Date firstLaunchDate() const override;
    int daysSinceFirstLaunch() const override;
    QString computerName() const override;
    QString osVersion() const override;
    QString primaryMACAddress() const override;
    std::int64_t osBuild() const override;

    const QString& environment() const { return m_environment; }

    // HMAC-SHA-256 of the machine id keyed with the application's identifier,
    // its first 16 bytes as an upper-case version-4 UUID.
    static QString applicationSpecificId(const QByteArray& machineId, const QByteArray& applicationKey);
    // Whole days from `from` to `to` by the local calendar: the day component
    // of their calendar difference, so 23:00 to 01:00 the next day is 0.
    static int wholeDaysBetween(const QDateTime& from, const QDateTime& to);

private:
    QString m_environment;
    std::shared_ptr<KeychainAbstracting> m_keychainHelper;
    std::shared_ptr<UserDefaultsAbstracting> m_userDefaultsHelper;
    std::shared_ptr<const TimeProviding> m_timeProvider;
    std::shared_ptr<const platform::SystemInformationReader> m_system;
    UnifiedLogger m_logger;
};
