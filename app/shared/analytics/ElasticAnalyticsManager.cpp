/*
 * Builds and posts analytics events. The constructor settles the collector address, the auth
 * header and the launch flags from the configuration, the defaults and a keychain install marker;
 * launchKind reads those flags for every event. Each track method fills an AnalyticsEventInfo and
 * calls send. send joins that event info with a fresh Data block, encodes it, logs a redacted copy
 * and hands the body to post. post logs the reply's outcome and then emits requestFinished.
 */
#include "shared/analytics/ElasticAnalyticsManager.h"

#include "platform/HomeFolder.h"
#include "shared/analytics/AnalyticsErrorText.h"
#include "shared/analytics/AnalyticsEventInfo.h"
#include "shared/analytics/AnalyticsJsonWriter.h"
#include "shared/network/IdentifiedRequest.h"
#include "shared/storage/KeychainHelper.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace {

constexpr double secondsPerDay = 86'400;

const QString didCompleteFirstRunKey = QStringLiteral("didCompleteFirstRun");
const QString lastKnownAppVersionKey = QStringLiteral("lastKnownAppVersion");
const QString installMarkerKey = QStringLiteral("installMarker");
const QString lastDailyActivityKey = QStringLiteral("lastDailyActivityTrackDate");
const std::string redacted = "<redacted>";

// Uppercase text without braces, used for the install marker, the install id and each event's
// session id.
QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

ElasticAnalyticsManager::ElasticAnalyticsManager(std::shared_ptr<const SystemIDProviding> systemIDService,
                                                 std::shared_ptr<const TimeProviding> timeProvider,
                                                 const AppConfiguration& configuration, UserDefaults userDefaults,
                                                 std::shared_ptr<KeychainAbstracting> keychainHelper, QObject* parent)
    : QObject(parent)
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("ElasticAnalyticsManager")))
    , m_systemIDService(std::move(systemIDService))
    , m_timeProvider(std::move(timeProvider))
    , m_keychainHelper(keychainHelper ? std::move(keychainHelper)
                                      : std::make_shared<KeychainHelper>(KeychainHelper::forNonSecrets()))
    , m_userDefaults(std::move(userDefaults))
    , m_userDefaultsHelper(m_userDefaults)
    , m_localeSource([] { return QLocale::system(); })
{
    // The address is settled once; when it is unusable m_url stays empty and every later send
    // returns at once.
    m_url = usableEventUrl(configuration);
    m_authHeader = makeAuthHeader(configuration);
    // The flag is read before it is written below, so only a run whose defaults lack it reports a
    // first run.
    m_isFirstRun = !m_userDefaults.boolean(didCompleteFirstRunKey);
    m_isUpdateFirstRun = computeIsUpdateFirstRun(configuration);
    m_isReinstall = detectReinstall();
    if (m_isFirstRun)
        m_userDefaults.setValue(didCompleteFirstRunKey, true);
}

std::optional<QUrl> ElasticAnalyticsManager::usableEventUrl(const AppConfiguration& configuration) const
{
    const QString text = configuration.text(configurationkey::analyticsEventUrl).trimmed();
    if (text.isEmpty()) {
        m_logger.info(QStringLiteral("Analytics is off: APPEVENTURL is empty"));
        return std::nullopt;
    }
    // StrictMode makes a malformed address invalid instead of repairing it leniently, and the
    // check below then rejects it.
    const QUrl url(text, QUrl::StrictMode);
    const bool secure = url.scheme() == QLatin1String("https");
    const bool localTest = url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
    if (!url.isValid() || url.host().isEmpty() || (!secure && !localTest)) {
        m_logger.error(QStringLiteral("Analytics is off: APPEVENTURL must be an https address"));
        return std::nullopt;
    }
    return url;
}

std::optional<QByteArray> ElasticAnalyticsManager::makeAuthHeader(const AppConfiguration& configuration) const
{
    const QString token = configuration.text(configurationkey::analyticsEventToken);
    // Without a token no Authorization header is set.
    if (token.isEmpty())
        return std::nullopt;
    // Sent exactly as configured: the collector expects the stored form.
    return "Basic " + token.toUtf8();
}

bool ElasticAnalyticsManager::computeIsUpdateFirstRun(const AppConfiguration& configuration)
{
    // Example: stored "1.2" and current "1.3" give true; a fresh install has no stored version and
    // gives false; a stored version with no current one also gives true. The current version is
    // written first, so the next launch compares against it.
    const auto current = configuration.value(configurationkey::shortVersion);
    const auto last = m_userDefaults.string(lastKnownAppVersionKey);
    if (current)
        m_userDefaults.setValue(lastKnownAppVersionKey, *current);
    if (!last)
        return false;
    return !current || *last != *current;
}

bool ElasticAnalyticsManager::detectReinstall()
{
    const QString account = QLatin1String(installMarkerAccount);
    std::optional<QString> marker;
    // A keychain entry that does not survive a UTF-8 round trip is treated as missing, so a fresh
    // marker replaces it below.
    if (const auto bytes = m_keychainHelper->load(account)) {
        QString decoded = QString::fromUtf8(*bytes);
        // Bytes that are not UTF-8 count as no marker.
        if (decoded.toUtf8() == *bytes)
            marker = std::move(decoded);
    }
    const auto stored = m_userDefaults.string(installMarkerKey);
    // A keychain marker that the defaults do not hold counts as a reinstall, as when the defaults
    // were cleared but the keychain kept its entry. Copying the marker into the defaults makes the
    // next launch an ordinary one.
    if (marker) {
        if (stored == marker)
            return false;
        m_userDefaults.setValue(installMarkerKey, *marker);
        return true;
    }
    // With no marker, a new one goes into both stores and this run is not a reinstall.
    const QString fresh = newUuidText();
    m_keychainHelper->save(account, fresh);
    m_userDefaults.setValue(installMarkerKey, fresh);
    return false;
}

QString ElasticAnalyticsManager::launchKind() const
{
    // m_isReinstall changes the result only on a first run.
    if (m_isFirstRun)
        return m_isReinstall ? QStringLiteral("AlreadyInstalled") : QStringLiteral("InstallFirstRun");
    return m_isUpdateFirstRun ? QStringLiteral("UpdateFirstRun") : QStringLiteral("Launch");
}

QString ElasticAnalyticsManager::installDateString() const
{
    return m_systemIDService->firstLaunchDate().toQDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString ElasticAnalyticsManager::timestampString(const Date& date)
{
    // Milliseconds, padded to seven fraction digits as the collector expects.
    return date.toQDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("0000");
}

QString ElasticAnalyticsManager::installId()
{
    // The id is made once and stored, so later events repeat it.
    if (auto stored = m_userDefaultsHelper.storedString(UserDefaultsKey::installId))
        return *stored;
    const QString fresh = newUuidText();
    m_userDefaultsHelper.store(std::optional<std::string>(fresh.toStdString()), UserDefaultsKey::installId);
    return fresh;
}

nlohmann::json ElasticAnalyticsManager::makeDataBlock()
{
    // When the locale gives no territory code, "ZZ" is sent instead.
    const QString region = QLocale::territoryToCode(m_localeSource().territory());
    // Each call reads the clock and draws a new SessionID.
    nlohmann::json data = {
        {"InstallDate", installDateString().toStdString()},
        {"Timestamp", timestampString(m_timeProvider->now()).toStdString()},
        {"InstallId", installId().toStdString()},
        {"Age", m_systemIDService->daysSinceFirstLaunch()},
        {"MachineId", m_systemIDService->hardwareUUID().toStdString()},
        {"Country", region.isEmpty() ? std::string("ZZ") : region.toStdString()},
        {"PhysicalMAC", m_systemIDService->primaryMACAddress().toStdString()},
        {"Platform", "prod"},
        {"SessionID", newUuidText().toStdString()},
        {"OsBit", "64bit"},
        {"OsVersion", m_systemIDService->osVersion().toStdString()},
        {"OsBuild", m_systemIDService->osBuild()},
    };
    // The tracking record is converted through its to_json, which writes only the fields that are
    // set.
    if (m_trackingResponse)
        data["Tracking"] = *m_trackingResponse;
    return data;
}

QByteArray ElasticAnalyticsManager::encodeBody(const nlohmann::json& data, const nlohmann::json& eventInfo)
{
    // A part that is not an object is replaced by an empty object, which the writer prints as
    // "{\n\n}".
    const nlohmann::json payload = {
        {"Data", data.is_object() ? data : nlohmann::json::object()},
        {"EventInfo", eventInfo.is_object() ? eventInfo : nlohmann::json::object()},
    };
    return writeAnalyticsJson(payload);
}

// The block is taken by value, so the caller's copy, which is the one posted, keeps the real
// identifiers. Only keys that are present are overwritten, so no key is added.
nlohmann::json ElasticAnalyticsManager::redactedData(nlohmann::json data)
{
    for (const char* key : {"InstallId", "MachineId", "PhysicalMAC"}) {
        if (data.contains(key))
            data[key] = redacted;
    }
    if (data.contains("Tracking") && data["Tracking"].is_object()) {
        for (const char* key : {"mkey2", "uid", "visitorid", "gclid", "msclkid"}) {
            if (data["Tracking"].contains(key))
                data["Tracking"][key] = redacted;
        }
    }
    return data;
}

void ElasticAnalyticsManager::send(const nlohmann::json& eventInfo)
{
    if (!m_url)
        return;
    // One block serves both the posted body and the redacted log copy, so both carry the same
    // timestamp and session id.
    const nlohmann::json data = makeDataBlock();
    QByteArray body;
    // Any std::exception thrown while encoding is logged and the event is dropped.
    try {
        body = encodeBody(data, eventInfo);
    } catch (const std::exception& error) {
        m_logger.error(QStringLiteral("Failed to encode analytics payload: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    // The machine's and the person's identifiers stay out of the log.
    // The payload is JSON printed over several lines; a newline inside one of
    // its strings is already escaped, so its lines are its own.
    m_logger.logLines(LogType::info, QStringList{QStringLiteral("Analytics payload:")}
                                         + QString::fromUtf8(encodeBody(redactedData(data), eventInfo))
                                               .split(QLatin1Char('\n')));
    post(body);
}

void ElasticAnalyticsManager::post(const QByteArray& body)
{
    QNetworkRequest request(*m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (m_authHeader)
        request.setRawHeader("Authorization", *m_authHeader);

    QNetworkReply* reply = identifiedrequest::send(m_network, request, "POST", body);
    const QString endpoint = m_url->toString();
    // this is the connection's context, so Qt drops the connection if the manager is destroyed
    // before the reply finishes.
    connect(reply, &QNetworkReply::finished, this, [this, reply, endpoint] {
        // deleteLater frees the reply only after this slot returns, so reading it below is still
        // valid.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status code means no HTTP answer arrived; the failure is logged only when the reply
        // reports an error.
        if (!status.isValid()) {
            if (reply->error() != QNetworkReply::NoError)
                m_logger.error(QStringLiteral("Analytics POST failed: %1").arg(reply->errorString()));
        } else if (identifiedrequest::wasStoppedAsOversize(*reply)) {
            m_logger.logLines(LogType::error, {endpoint, QStringLiteral("Analytics POST answer dropped: larger than %1 bytes")
                                                             .arg(identifiedrequest::maximumAnswerBytes)});
        } else if (const int code = status.toInt(); code >= 200 && code <= 299) {
            m_logger.logLines(LogType::debug,
                              {endpoint, QStringLiteral("Analytics POST succeeded: status %1").arg(code)});
        } else {
            const QByteArray answer = reply->readAll();
            // An answer that is not valid UTF-8, found by re-encoding it and comparing bytes, is
            // logged as empty text.
            const QString text = QString::fromUtf8(answer);
            m_logger.logLines(LogType::error, {endpoint, QStringLiteral("Analytics POST non-2xx: status %1 body: %2")
                                                             .arg(code)
                                                             .arg(text.toUtf8() == answer ? text : QString())});
        }
        // Emitted on every branch above, including failures.
        emit requestFinished();
    });
}

void ElasticAnalyticsManager::trackError(const QString& errorType, const std::optional<QString>& errorCode,
                                         const std::optional<QString>& errorMessage,
                                         const std::optional<QString>& featureName)
{
    AnalyticsEventInfo info(QStringLiteral("Error"), QStringLiteral("Fail"), launchKind());
    info.errorType = errorType;
    info.errorCode = errorCode;
    // The kind of failure, not the files it named.
    if (errorMessage)
        info.errorMessage = analyticserrortext::withoutPaths(*errorMessage, QString::fromStdString(platform::homeFolderPath()));
    info.featureName = featureName;
    send(info.dictionary());
}

void ElasticAnalyticsManager::trackLaunch()
{
    AnalyticsEventInfo info(QStringLiteral("Launch"), QStringLiteral("Success"), launchKind());
    // The installer is named as trigger on a fresh install, a reinstall or the first run after an
    // update.
    info.trigger = m_isFirstRun || m_isUpdateFirstRun ? QStringLiteral("Installer") : QStringLiteral("User");
    send(info.dictionary());
}

void ElasticAnalyticsManager::trackDailyActivity(bool isAnonymous, const std::optional<QString>& productName)
{
    const Date now = m_timeProvider->now();
    // Example: a last event stamped day 1 at 10:00 and now at day 2 09:59 give 86,340 seconds,
    // less than a day, so nothing is sent; from 10:00 on the event is sent.
    if (const auto last = m_userDefaults.date(lastDailyActivityKey)) {
        // A date in the future holds the event back too: the difference is negative.
        if (now.secondsSince(Date::fromQDateTime(*last)) < secondsPerDay)
            return;
    }
    // The stamp is saved before sending, even when analytics is off, so a skipped or failed POST
    // still uses up the day.
    m_userDefaults.setValue(lastDailyActivityKey, now.toQDateTime());
    AnalyticsEventInfo info(QStringLiteral("DailyActivity"), QStringLiteral("Success"), launchKind());
    info.isAnonymous = isAnonymous;
    info.productName = productName;
    send(info.dictionary());
}
