/*
 * Coordinates sign-in, sign-out, account data and partner tracking for the UI. It owns the code
 * grant that holds the tokens, reports each sign-in outcome to analytics, and publishes each state
 * change through its own signal. A session counter restarts on construction, on each successful
 * sign-in and on sign-out. This lets an account-data answer that arrives after the session changed
 * be dropped. Coroutines that use the manager after an await guard it with a QPointer.
 */
#include "account/UserManager.h"

#include "account/AccountsAPIError.h"
#include "account/AccountsAPIServiceProviding.h"
#include "account/NetworkTransportError.h"
#include "account/PartnerTrackingAPIServiceProviding.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "shared/identifiers/SystemIDProviding.h"
#include "shared/model/JsonCoding.h"
#include "shared/storage/UserDefaultsAbstracting.h"

#include <QPointer>

namespace {

ExtraTokenParamsCodeGrant::Settings clientSettings(const UserManagerConfiguration& configuration)
{
    // The endpoint and redirect texts are converted to QUrl here; the other fields pass through
    // unchanged.
    return {configuration.clientID,
            QUrl(configuration.authorizationEndpoint),
            QUrl(configuration.tokenEndpoint),
            QUrl(configuration.redirectURI),
            configuration.scopes,
            configuration.tokenAdditionalParameters};
}

// The code analytics receives: an accounts error's case number, a transport
// error's negative code, else -1.
int numericCode(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FetchAccountDataError& error) {
        return error.numericCode();
    } catch (const NetworkTransportError& error) {
        return error.numericCode();
    } catch (...) {
        return -1;
    }
}

QString describe(const std::exception_ptr& failure)
{
    // Uses what() of a std::exception, or else the fixed text "unknown error".
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

UserManager::UserManager(UserManagerConfiguration configuration, QString environment, Services services,
                         QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_environment(std::move(environment))
    , m_services(std::move(services))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("UserManager")))
{
    m_oauth2 = std::make_unique<ExtraTokenParamsCodeGrant>(clientSettings(m_configuration), m_services.keychain,
                                                           m_services.clock, m_services.openBrowser);
    // Starting a session here gives fetchAccountData a current session to capture from the very
    // first call.
    m_sessions.begin();
    // Only an unexpired stored access token counts as signed in, and only then is the stored
    // account data shown.
    m_isAuthenticated = m_oauth2->hasUnexpiredAccessToken();
    if (m_isAuthenticated)
        m_accountDataResponse = storedAccountData();
}

UserManager::~UserManager() = default;

void UserManager::authorize(const QVariantMap& additionalParameters)
{
    // The sign-in still waiting ends first, so its failure cannot lower the
    // flag that this one raises.
    if (m_oauth2->hasPendingAuthorization()) {
        m_logger.info(QStringLiteral("A new sign-in supersedes the one still waiting"));
        m_oauth2->cancelAuthorization(QStringLiteral("superseded by a new sign-in"));
    }
    setPresentingAuthenticationUI(true);
    // show_sessions=true is a default: a caller's parameter of the same name replaces it.
    QVariantMap parameters{{QStringLiteral("show_sessions"), QStringLiteral("true")}};
    for (auto it = additionalParameters.cbegin(); it != additionalParameters.cend(); ++it)
        parameters.insert(it.key(), it.value());
    // The sign-in counts as a sign-up only for action=signup, which decides the analytics Button.
    const bool isSignUp = parameters.value(QStringLiteral("action")).toString() == QLatin1String("signup");
    // The grant may call back after the manager is gone; the QPointer turns that call into
    // nothing.
    QPointer<UserManager> self(this);
    m_oauth2->authorize(parameters, [self, isSignUp](const ExtraTokenParamsCodeGrant::Outcome& outcome) {
        if (self)
            self->completeAuthorization(outcome, isSignUp);
    });
}

void UserManager::cancelAuthorization()
{
    m_oauth2->cancelAuthorization(QStringLiteral("cancelled by the user"));
}

bool UserManager::handleRedirect(const QUrl& redirect)
{
    return m_oauth2->handleRedirect(redirect);
}

void UserManager::completeAuthorization(const ExtraTokenParamsCodeGrant::Outcome& outcome, bool isSignUp)
{
    // The UI flag is lowered for every outcome, success or failure.
    setPresentingAuthenticationUI(false);
    if (!outcome.parameters) {
        m_logger.error(QStringLiteral("Sign-In Authorization failed: %1").arg(outcome.error));
        setAuthenticated(false);
        sendSignInEvent(false, isSignUp, std::nullopt);
        if (outcome.browserNotOpened)
            emit browserNotOpened();
        // A cancelled sign-in is reported as a failed event but raises no signInFailed.
        if (!outcome.cancelled)
            emit signInFailed();
        return;
    }
    // The token answer's other parameters, by name: their values may identify the user.
    m_logger.info(QStringLiteral("Sign-In successful with parameters: %1")
                      .arg(QStringList(outcome.parameters->keys()).join(QStringLiteral(", "))));
    // A new session makes any account fetch started before this sign-in drop its answer.
    m_sessions.begin();
    setAuthenticated(m_oauth2->hasUnexpiredAccessToken());
    const bool hadAuthenticatedBefore = m_services.plainUserDefaults.boolean(hasAuthenticatedBeforeKey);
    // Only the first successful sign-in recorded in these defaults reports IsFirstActivation true.
    // The key is set then, so later sign-ins report false.
    if (!hadAuthenticatedBefore)
        m_services.plainUserDefaults.setValue(hasAuthenticatedBeforeKey, true);
    // The event counts as a success even when the token turns out below to be expired.
    sendSignInEvent(true, isSignUp, !hadAuthenticatedBefore);
    if (!m_isAuthenticated) {
        m_logger.error(QStringLiteral("The sign-in's access token was expired on arrival"));
        emit signInFailed();
    }
}

void UserManager::sendSignInEvent(bool success, bool isSignUp, std::optional<bool> isFirstActivation)
{
    if (!m_services.analytics)
        return;
    // IsAnonymous is the opposite of Status, and a failed event leaves IsFirstActivation out.
    nlohmann::json event{{"Type", "UserManagement"},
                         {"EventVersion", 1},
                         {"ProductId", "redivodivi"},
                         {"Launch", m_services.analytics->launchKind().toStdString()},
                         {"Status", success ? "Success" : "Fail"},
                         {"Button", isSignUp ? "SignUp" : "SignIn"},
                         {"IsAnonymous", !success}};
    if (isFirstActivation)
        event["IsFirstActivation"] = *isFirstActivation;
    m_services.analytics->send(event);
}

QCoro::Task<void> UserManager::signOut()
{
    const auto token = m_oauth2->accessToken();
    // Without a token the server is not asked; only the local state is cleared.
    if (!token) {
        m_logger.error(QStringLiteral("Missing idToken, signOut aborted, clearing keychain tokens."));
        clearSignedInState();
        co_return;
    }
    QPointer<UserManager> self(this);
    // A failure of endSession propagates from here and leaves the signed-in state as it was.
    co_await m_services.accountsAPIService->endSession(*token);
    if (!self)
        co_return;
    clearSignedInState();
    m_logger.info(QStringLiteral("User signed out: tokens cleared and state reset"));
}

void UserManager::clearSignedInState()
{
    // A new session comes first, so an account fetch still in flight drops its answer.
    m_sessions.begin();
    m_oauth2->forgetTokens();
    setAuthenticated(false);
    setAccountDataResponse(std::nullopt);
    // The empty value is handed to the store under accountData, as well as being published.
    m_services.userDefaultsService->store(std::optional<AccountDataResponse>(), UserDefaultsKey::accountData);
}

QCoro::Task<bool> UserManager::fetchAccountData()
{
    // Only one fetch runs at a time: a call made during another returns false at once, as does a
    // call without a token.
    if (m_isFetchingAccountData)
        co_return false;
    const auto token = m_oauth2->accessToken();
    if (!token)
        co_return false;
    // The session is captured before the await so the answer can be matched against it afterwards.
    const CancellationToken session = *m_sessions.token();
    setFetchingAccountData(true);
    QPointer<UserManager> self(this);
    std::exception_ptr failure;
    std::optional<AccountDataResponse> reply;
    try {
        reply = co_await m_services.accountsAPIService->fetchAccountData(*token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    const bool isCurrent = m_sessions.isLatest(session);
    if (!failure) {
        // A successful answer from an earlier session is dropped and reported as false.
        if (!isCurrent) {
            m_logger.info(QStringLiteral("Dropped an account data answer of an earlier sign-in"));
            setFetchingAccountData(false);
            co_return false;
        }
        setAccountDataResponse(reply);
        m_services.userDefaultsService->store(reply, UserDefaultsKey::accountData);
        setFetchingAccountData(false);
        co_return true;
    }
    // Each failure reaches analytics with numericCode's value, before any session check.
    if (m_services.analytics)
        m_services.analytics->trackError(QStringLiteral("Network"), QString::number(numericCode(failure)),
                                         describe(failure), QStringLiteral("FetchAccountData"));
    // Stored data fills in only for the current session, and only when nothing is shown yet.
    if (isCurrent && !m_accountDataResponse)
        setAccountDataResponse(storedAccountData());
    setFetchingAccountData(false);
    // The flag is lowered before the original exception is rethrown to the caller.
    std::rethrow_exception(failure);
}

QCoro::Task<void> UserManager::loadPartnerTracking()
{
    // A stored record that decodes is used without asking the network; one that does not decode is
    // fetched again.
    if (const auto stored = m_services.userDefaultsService->storedData(UserDefaultsKey::partnerTracking)) {
        auto decoded = decodeJsonText<TrackingResponse>(std::string_view(stored->constData(), stored->size()));
        if (decoded) {
            setTrackingResponse(std::move(decoded).value());
            co_return;
        }
    }
    QPointer<UserManager> self(this);
    std::optional<TrackingResponse> record;
    try {
        // Reading the install date sits inside the try, so its failure is swallowed like a fetch
        // failure.
        const Date installDate = m_services.systemIDService->firstLaunchDate();
        record = co_await m_services.partnerTrackingService->fetchTrackingData(installDate);
    } catch (...) {
        // The next launch asks again.
    }
    if (!self)
        co_return;
    // On failure the record is empty, and that empty value is both published and handed to the
    // store.
    setTrackingResponse(record);
    m_services.userDefaultsService->store(record, UserDefaultsKey::partnerTracking);
}

QCoro::Task<void> UserManager::sendInstallComplete(TrackingResponse record)
{
    co_await m_services.partnerTrackingService->sendInstallComplete(std::move(record));
}

std::optional<AccountDataResponse> UserManager::storedAccountData() const
{
    const auto stored = m_services.userDefaultsService->storedData(UserDefaultsKey::accountData);
    if (!stored)
        return std::nullopt;
    // Stored data that no longer decodes is treated as absent.
    auto decoded = decodeJsonText<AccountDataResponse>(std::string_view(stored->constData(), stored->size()));
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

// Every assignment is published, also one that changes nothing.
void UserManager::setAuthenticated(bool value)
{
    m_isAuthenticated = value;
    emit isAuthenticatedChanged();
}

void UserManager::setPresentingAuthenticationUI(bool value)
{
    m_isPresentingAuthenticationUI = value;
    emit isPresentingAuthenticationUIChanged();
}

void UserManager::setFetchingAccountData(bool value)
{
    m_isFetchingAccountData = value;
    emit isFetchingAccountDataChanged();
}

void UserManager::setAccountDataResponse(std::optional<AccountDataResponse> value)
{
    m_accountDataResponse = std::move(value);
    emit accountDataResponseChanged();
}

void UserManager::setTrackingResponse(std::optional<TrackingResponse> value)
{
    m_trackingResponse = std::move(value);
    // No signal is emitted here: the record reaches others only through shareTrackingResponse,
    // when it is set.
    if (m_services.shareTrackingResponse)
        m_services.shareTrackingResponse(m_trackingResponse);
}
