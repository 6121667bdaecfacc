#pragma once

#include "account/PartnerTrackingAPIServiceProviding.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/storage/UserDefaultsAbstracting.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Asks the partner-tracking service which campaign this installation came
// from, completes the answer with the defaults and this installation's
// identifiers, and posts the install-complete record to the maker's cloud.
// Both addresses come from the configuration ("PARTNERTRACKINGURL",
// "INSTALLCOMPLETEURL"): https only, plain http only to a loopback test server.
// The record names the installation, so it is logged at debug level only.
class ParterTrackingAPIService final : public PartnerTrackingAPIServiceProviding {
public:
    using BrowserLookup = std::function<std::optional<QString>()>;

    ParterTrackingAPIService(QNetworkAccessManager& network, QString baseURL, QString installCompleteURL,
                             std::shared_ptr<UserDefaultsAbstracting> userDefaults,
                             BrowserLookup defaultBrowser = {});

    QCoro::Task<TrackingResponse> fetchTrackingData(Date downloadedDate) override;
    QCoro::Task<void> sendInstallComplete(TrackingResponse record) override;

    // The attribution address for an install date: the query is replaced by
    // downloadedDate (ISO 8601, UTC, whole seconds) and loosematching=true.
    std::optional<QUrl> attributionURL(Date downloadedDate) const;
    // The code of the default browser ("SF" when it is unknown).
    QString defaultBrowserCode() const;
    // The record of a 204 answer: the defaults only.
    TrackingResponse defaultRecord();
    // Fills what a 200 answer left out and puts this installation's id in mkey2.
    void applyFillRule(TrackingResponse& record);

private:
    QString installId();

    QNetworkAccessManager& m_network;
    QString m_baseURL;
    QString m_installCompleteURL;
    std::shared_ptr<UserDefaultsAbstracting> m_userDefaults;
    BrowserLookup m_defaultBrowser;
    UnifiedLogger m_logger;
};

namespace trackingdefaults {
inline const std::string redirectTracking = "DEFAULT_REDIRECT_TRACKING";
inline const std::string source = "JXRDPE";
inline const std::string software = "vuruvizid";
} // namespace trackingdefaults
