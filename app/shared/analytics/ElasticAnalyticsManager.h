#pragma once

#include "shared/analytics/TrackingResponse.h"
#include "shared/configuration/AppConfiguration.h"
#include "shared/identifiers/SystemIDProviding.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/storage/KeychainAbstracting.h"
#include "shared/storage/UserDefaults.h"
#include "shared/storage/UserDefaultsHelper.h"
#include "shared/time/TimeProviding.h"

#include <nlohmann/json.hpp>

#include <QLocale>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Sends usage events to the analytics collector named by APPEVENTURL: one
// POST per event, fire and forget (nothing is queued, stored or retried).
// At construction it settles whether this run is a fresh install, a
// reinstall, the first run of a new version or a plain launch; every event
// carries that. Lives on the main thread.
//
// Sending needs an https address (plain http only to a loopback collector),
// so the token and the machine's identifiers never cross a network in the
// clear; an empty address turns analytics off.
class ElasticAnalyticsManager final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* installMarkerAccount = "com.vuruvizid.installMarker";

    ElasticAnalyticsManager(std::shared_ptr<const SystemIDProviding> systemIDService,
                            std::shared_ptr<const TimeProviding> timeProvider,
                            const AppConfiguration& configuration = AppConfiguration::main(),
                            UserDefaults userDefaults = UserDefaults::standard(),
                            std::shared_ptr<KeychainAbstracting> keychainHelper = nullptr,
                            QObject* parent = nullptr);

    // Builds and encodes the body now; the POST runs on the event loop.
    void send(const nlohmann::json& eventInfo);
    void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const std::optional<QString>& featureName);
    void trackLaunch();
    void trackDailyActivity(bool isAnonymous, const std::optional<QString>& productName);

    const std::optional<TrackingResponse>& trackingResponse() const { return m_trackingResponse; }
    void setTrackingResponse(std::optional<TrackingResponse> response) { m_trackingResponse = std::move(response); }

    // "AlreadyInstalled", "InstallFirstRun", "UpdateFirstRun" or "Launch".
    QString launchKind() const;
    bool isFirstRun() const { return m_isFirstRun; }
    bool isUpdateFirstRun() const { return m_isUpdateFirstRun; }
    bool isReinstall() const { return m_isReinstall; }
    // Whether events are sent at all (a usable address is configured).
    bool isEnabled() const { return m_url.has_value(); }

    // The locale whose region is sent as "Country"; the user's by default.
    void setLocaleSource(std::function<QLocale()> source) { m_localeSource = std::move(source); }

    // The "Data" block of the next event.
    nlohmann::json makeDataBlock();
    // The body as sent, and as logged: identifiers replaced by "<redacted>".
    static QByteArray encodeBody(const nlohmann::json& data, const nlohmann::json& eventInfo);
    static nlohmann::json redactedData(nlohmann::json data);

signals:
    // Emitted when a POST ends, whatever the outcome (tests wait on it).
    void requestFinished();

private:
    std::optional<QUrl> usableEventUrl(const AppConfiguration& configuration) const;
    std::optional<QByteArray> makeAuthHeader(const AppConfiguration& configuration) const;
    bool computeIsUpdateFirstRun(const AppConfiguration& configuration);
    bool detectReinstall();
    QString installDateString() const;
    static QString timestampString(const Date& date);
    QString installId();
    void post(const QByteArray& body);

    std::optional<QUrl> m_url;
    std::optional<QByteArray> m_authHeader;
    UnifiedLogger m_logger;
    std::shared_ptr<const SystemIDProviding> m_systemIDService;
    std::shared_ptr<const TimeProviding> m_timeProvider;
    std::shared_ptr<KeychainAbstracting> m_keychainHelper;
    std::optional<TrackingResponse> m_trackingResponse;
    UserDefaults m_userDefaults;
    UserDefaultsHelper m_userDefaultsHelper;
    std::function<QLocale()> m_localeSource;
    QNetworkAccessManager m_network;
    bool m_isFirstRun = false;
    bool m_isUpdateFirstRun = false;
    bool m_isReinstall = false;
};
