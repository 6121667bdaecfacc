/*
 * Answers the machine-identity questions of SystemIDProviding from a system information reader,
 * the stored user defaults and a time provider. The hardware UUID is an HMAC of the machine id
 * keyed by the configured bundle identifier, the first-launch date is stored on its first request,
 * and each text answer falls back to a fixed placeholder when the system lacks the value.
 */
#include "shared/identifiers/SystemIDService.h"

#include "platform/LinuxSystemInformationReader.h"
#include "shared/configuration/AppConfiguration.h"

#include <QUuid>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

const QString unknownHardwareUUID = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString anonymousComputer = QStringLiteral("anonymous");
const QString noMacAddress = QStringLiteral("00:00:00:00:00:00");

} // namespace

// A null system reader is replaced by the Linux one that reads the running machine; the other
// helpers are kept as given.
SystemIDService::SystemIDService(QString environment, std::shared_ptr<KeychainAbstracting> keychainHelper,
                                 std::shared_ptr<UserDefaultsAbstracting> userDefaultsHelper,
                                 std::shared_ptr<const TimeProviding> timeProvider,
                                 std::shared_ptr<const platform::SystemInformationReader> system)
    : m_environment(std::move(environment))
    , m_keychainHelper(std::move(keychainHelper))
    , m_userDefaultsHelper(std::move(userDefaultsHelper))
    , m_timeProvider(std::move(timeProvider))
    , m_system(system ? std::move(system) : std::make_shared<platform::LinuxSystemInformationReader>())
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("SystemIDService")))
{
}

QString SystemIDService::applicationSpecificId(const QByteArray& machineId, const QByteArray& applicationKey)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    HMAC(EVP_sha256(), applicationKey.constData(), static_cast<int>(applicationKey.size()),
         reinterpret_cast<const unsigned char*>(machineId.constData()), static_cast<size_t>(machineId.size()),
         digest, &digestLength);
    // SHA-256 gives 32 bytes; only the first 16 form the UUID.
    QByteArray bytes(reinterpret_cast<const char*>(digest), 16);
    // Mark it as a random (version 4, RFC 4122 variant) UUID, as application-
    // specific machine ids conventionally are.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    // Byte 6 has its high nibble set to 4 (0xA7 becomes 0x47); byte 8 keeps its low six bits and
    // gets top bits 10 (0xF2 becomes 0xB2).
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

QString SystemIDService::hardwareUUID() const
{
    const auto machineId = m_system->machineId();
    if (!machineId) {
        m_logger.error(QStringLiteral("No machine id; the hardware UUID is all zeros"));
        return unknownHardwareUUID;
    }
    // The key falls back to a fixed identifier when the configuration has none or an empty one;
    // the same machine gives a different UUID under a different configured bundle identifier.
    const QString key = AppConfiguration::main().bundleIdentifier().value_or(QStringLiteral("com.vuruvizid.Vuruvizid"));
    return applicationSpecificId(*machineId, key.toUtf8());
}

Date SystemIDService::firstLaunchDate() const
{
    if (const auto stored = m_userDefaultsHelper->storedData(UserDefaultsKey::firstLaunchDate)) {
        // Parsed without exceptions: malformed data yields a discarded value, which is not a
        // number, so it is replaced below just like missing data.
        const nlohmann::json json = nlohmann::json::parse(stored->toStdString(), nullptr, false);
        if (json.is_number())
            return Date(json.get<double>());
    }
    const Date now = m_timeProvider->now();
    // Storing the current time fixes the date: later calls read it back instead of taking the time
    // again.
    m_userDefaultsHelper->store(std::optional<Date>(now), UserDefaultsKey::firstLaunchDate);
    return now;
}

int SystemIDService::wholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    // Both ends are in local time so the calendar dates follow the local zone. Example: 23:00 to
    // 01:00 the next day has a date difference of 1, but 23:00 plus one day is after 01:00, so it
    // drops to 0.
    qint64 days = start.date().daysTo(end.date());
    // The calendar counts a day only once the same wall-clock time is reached.
    if (days > 0 && start.addDays(days) > end)
        --days;
    else if (days < 0 && start.addDays(days) < end)
        ++days;
    return static_cast<int>(days);
}

int SystemIDService::daysSinceFirstLaunch() const
{
    return wholeDaysBetween(firstLaunchDate().toQDateTime(), m_timeProvider->now().toQDateTime());
}

QString SystemIDService::computerName() const
{
    if (auto pretty = m_system->prettyHostName())
        return *pretty;
    if (auto host = m_system->hostName())
        return *host;
    return anonymousComputer;
}

QString SystemIDService::osVersion() const
{
    const QString name = m_system->osReleaseField(QStringLiteral("NAME")).value_or(QStringLiteral("Linux"));
    const auto version = m_system->osReleaseField(QStringLiteral("VERSION_ID"));
    return version ? name + QLatin1Char(' ') + *version : name;
}

QString SystemIDService::primaryMACAddress() const
{
    return m_system->primaryMacAddress().value_or(noMacAddress);
}

std::int64_t SystemIDService::osBuild() const
{
    // Linux distributions have no build number beside their version.
    return 0;
}
