#pragma once

#include "account/AccountDataResponse.h"
#include "account/ExtraTokenParamsCodeGrant.h"
#include "shared/async/TaskHandle.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/storage/UserDefaults.h"
#include "account/UserManagerConfiguration.h"
#include "account/UserManaging.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AccountsAPIServiceProviding;
class AnalyticsEventSending;
class KeychainAbstracting;
class PartnerTrackingAPIServiceProviding;
class SystemIDProviding;
class TimeProviding;
class UserDefaultsAbstracting;

// The one owner of the sign-in state: whether someone is signed in, who
// (the account profile, also kept under "accountData"), and this
// installation's partner-tracking record. Signs in and up through the
// browser (ExtraTokenParamsCodeGrant), signs out (ending the session on the
// accounts service first), refreshes the profile. Main thread.
//
// Each sign-in and sign-out begins a new session run: a profile request that
// answers after the session it was made in has ended is dropped, so a late
// answer cannot bring back a profile the user just signed out of.
class UserManager final : public QObject, public UserManaging {
    Q_OBJECT

    // The user is signed in: the client holds an unexpired access token.
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    // The sign-in or sign-up page is open in the browser, waiting for its redirect.
    Q_PROPERTY(bool isPresentingAuthenticationUI READ isPresentingAuthenticationUI NOTIFY isPresentingAuthenticationUIChanged)
    // An account data request is under way.
    Q_PROPERTY(bool isFetchingAccountData READ isFetchingAccountData NOTIFY isFetchingAccountDataChanged)

public:
    struct Services {
        std::shared_ptr<AccountsAPIServiceProviding> accountsAPIService;
        std::shared_ptr<PartnerTrackingAPIServiceProviding> partnerTrackingService;
        std::shared_ptr<UserDefaultsAbstracting> userDefaultsService;
        // The plain settings store ("hasAuthenticatedBefore").
        UserDefaults plainUserDefaults = UserDefaults::standard();
        std::shared_ptr<AnalyticsEventSending> analytics;
        // Hands the tracking record to the analytics manager, which sends it with every event.
        std::function<void(const std::optional<TrackingResponse>&)> shareTrackingResponse;
        std::shared_ptr<const SystemIDProviding> systemIDService;
        std::shared_ptr<KeychainAbstracting> keychain;
        std::shared_ptr<const TimeProviding> clock;
        ExtraTokenParamsCodeGrant::BrowserOpener openBrowser;
    };

    static inline const QString hasAuthenticatedBeforeKey = QStringLiteral("hasAuthenticatedBefore");

    UserManager(UserManagerConfiguration configuration, QString environment, Services services,
                QObject* parent = nullptr);
    ~UserManager() override;

    bool isAuthenticated() const override { return m_isAuthenticated; }
    bool isPresentingAuthenticationUI() const { return m_isPresentingAuthenticationUI; }
    bool isFetchingAccountData() const { return m_isFetchingAccountData; }
    const std::optional<AccountDataResponse>& accountDataResponse() const { return m_accountDataResponse; }
    bool hasAccountData() const override { return m_accountDataResponse.has_value(); }
    std::optional<TrackingResponse> trackingResponse() const override { return m_trackingResponse; }
    const UserManagerConfiguration& configuration() const { return m_configuration; }
    const QString& environment() const { return m_environment; }

    // Opens the sign-in page ({"action": "signup"} among the parameters makes
    // it the sign-up page); the outcome arrives through the published state.
    void authorize(const QVariantMap& additionalParameters = {});
    // Ends a sign-in still waiting for the browser, as cancelled.
    void cancelAuthorization();
    // A redirect the browser handed back; true when the waiting sign-in took it.
    bool handleRedirect(const QUrl& redirect);

    QCoro::Task<void> signOut() override;
    // True when a profile was fetched and published; false when the request
    // was skipped (one under way, no token) or its answer came too late.
    QCoro::Task<bool> fetchAccountData() override;
    QCoro::Task<void> loadPartnerTracking() override;
    QCoro::Task<void> sendInstallComplete(TrackingResponse record) override;

    ExtraTokenParamsCodeGrant& client() { return *m_oauth2; }

signals:
    void isAuthenticatedChanged();
    void isPresentingAuthenticationUIChanged();
    void isFetchingAccountDataChanged();
    void accountDataResponseChanged();
    // A sign-in ended without signing anyone in for another reason than the
    // user's (cancelled, refused in the browser, superseded): no browser could
    // be opened, the token exchange failed, or the tokens came already expired.
    void signInFailed();
    // Comes just before signInFailed when the failure was that no browser
    // took the sign-in address, so the page can say so.
    void browserNotOpened();

private:
    void completeAuthorization(const ExtraTokenParamsCodeGrant::Outcome& outcome, bool isSignUp);
    void sendSignInEvent(bool success, bool isSignUp, std::optional<bool> isFirstActivation);
    void clearSignedInState();
    std::optional<AccountDataResponse> storedAccountData() const;
    void setAuthenticated(bool value);
    void setPresentingAuthenticationUI(bool value);
    void setFetchingAccountData(bool value);
    void setAccountDataResponse(std::optional<AccountDataResponse> value);
    void setTrackingResponse(std::optional<TrackingResponse> value);

    bool m_isAuthenticated = false;
    bool m_isPresentingAuthenticationUI = false;
    bool m_isFetchingAccountData = false;
    std::optional<AccountDataResponse> m_accountDataResponse;
    std::optional<TrackingResponse> m_trackingResponse;
    UserManagerConfiguration m_configuration;
    QString m_environment;
    Services m_services;
    UnifiedLogger m_logger;
    std::unique_ptr<ExtraTokenParamsCodeGrant> m_oauth2;
    // Always holds the current session's run, from construction on.
    TaskHandle m_sessions;
};
