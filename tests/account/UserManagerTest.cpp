// The user manager over the real clients and sign-in, against the fake
// accounts service: the whole sign-in through a stand-in browser and the
// redirect socket, restore at start, sign-out, the profile fetch and its
// guards, the partner-tracking load, and the redirect checks.
#include "account/AccountsAPIService.h"
#include "account/ExtraTokenParamsCodeGrant.h"
#include "account/ParterTrackingAPIService.h"
#include "account/Pkce.h"
#include "account/TokenEndpointNetwork.h"
#include "account/SignInRedirectChannel.h"
#include "account/UserManager.h"
#include "shared/async/DetachedTask.h"
#include "shared/logging/LogCapture.h"
#include "shared/identifiers/SystemIDProviding.h"
#include "shared/storage/UserDefaultsHelper.h"
#include "shared/time/ManualTimeProvider.h"

#include "AccountTestDoubles.h"
#include "AccountsServer.h"
#include "support/ServerProcess.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// Returns fixed machine identifiers. The hardware UUID, computer name and MAC match the token
// parameters in configuration(), and the first test checks that each one reaches the token form
// intact.
class FixedSystemID final : public SystemIDProviding {
public:
    QString hardwareUUID() const override { return QStringLiteral("HW-UUID"); }
    Date firstLaunchDate() const override { return Date::fromUnixSeconds(1740816309); }
    int daysSinceFirstLaunch() const override { return 0; }
    // The space and the plus make this name sensitive to how the token form is encoded. The first
    // test decodes it fully and expects these exact characters back.
    QString computerName() const override { return QStringLiteral("desk top+1"); }
    QString osVersion() const override { return QStringLiteral("Debian 12"); }
    QString primaryMACAddress() const override { return QStringLiteral("00:11:22:33:44:55"); }
    std::int64_t osBuild() const override { return 0; }
};

// Used both as the configured redirect address and as the base of the redirects the tests hand to
// handleRedirect. The rejected variants in the redirect test differ from it only in path,
// authority form or scheme.
const QString redirectURI = QStringLiteral("com.duvivevav.redi-vodivi:/oauth2redirect");

// Members are built in declaration order, so home exists before server and channel, and
// socketPath() can use it in SetUp. The channel stays open for the whole test, while makeManager
// may be called several times.
class UserManagerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty problem means the accounts server could not be used. The test is then
        // skipped instead of failing.
        if (!server.problem().empty())
            GTEST_SKIP() << server.problem();
        // The socket is in the temporary home, so the forwarder launched for the browser reaches
        // this process. If another instance already kept the socket, SetUp fails here.
        ASSERT_TRUE(channel.listen(socketPath()));
    }

    QString socketPath() const { return home.filePath(QStringLiteral("run/sign-in-redirect")); }

    UserManagerConfiguration configuration() const
    {
        UserManagerConfiguration c;
        // Both endpoints and the issuer point at the same server, which records every request for
        // the checks below.
        c.authorizationEndpoint = server.url("/connect/authorize");
        c.tokenEndpoint = server.url("/connect/token");
        c.issuerURL = server.base();
        c.myAccountURL = QStringLiteral("https://my.example.test/account");
        c.clientID = QStringLiteral("wmfqtucik-roksnid-2");
        c.redirectURI = redirectURI;
        c.scopes = QStringLiteral("openid profile email offline_access IdentityServerApi pm-ms");
        // The same values as FixedSystemID, plus a machineKey that does not come from it.
        c.tokenAdditionalParameters = QList<std::pair<QString, QString>>{
            {"motherboardKey", "HW-UUID"}, {"machineKey", "INSTALL-ID"}, {"pcName", "desk top+1"},
            {"physicalMac", "00:11:22:33:44:55"}};
        return c;
    }

    // The browser: the stand-in follows the authorise address and hands the
    // redirect to the forwarder, as the desktop's scheme handler would.
    bool openInStandInBrowser(const QUrl& url)
    {
        // Every address is recorded first, even when opening is refused, so pendingState() and the
        // query checks can always read the last authorise address.
        openedAddresses.push_back(url);
        // With browserOpens false, the manager is told no browser opened and must end the sign-in
        // before authorize() returns.
        if (!browserOpens)
            return false;
        // With useBrowser false, opening reports success but nothing follows the address. The
        // sign-in stays waiting until the test cancels it, passes a redirect to handleRedirect, or
        // its pending lifetime runs out.
        if (!useBrowser)
            return true;
        // Runs the script detached with the fully encoded authorise address, then, after "--", the
        // forwarder and the socket path. The redirect reaches the channel, and the connection in
        // makeManager passes it to the manager. The returned bool only says whether the process
        // started.
        return QProcess::startDetached(
            QString::fromStdString(testsupport::pythonInterpreter()),
            {qEnvironmentVariable("TEST_SOURCE_DIR") + QStringLiteral("/tests/servers/standin_browser.py"),
             url.toString(QUrl::FullyEncoded), QStringLiteral("--"), QStringLiteral(ACCOUNT_REDIRECT_FORWARDER),
             socketPath()});
    }

    // Builds new services each time but shares the fixture's user defaults, keychain, clock and
    // analytics. A second manager therefore sees what an earlier one stored, which the restore,
    // lifetime and partner-tracking tests rely on.
    std::unique_ptr<UserManager> makeManager()
    {
        UserManager::Services services;
        services.accountsAPIService = std::make_shared<AccountsAPIService>(network, server.base(), server.base());
        // The last argument always yields an empty optional here.
        services.partnerTrackingService = std::make_shared<ParterTrackingAPIService>(
            network, server.url("/api/tracking/vuruvizid"), server.url("/desktop/install_complete"), userDefaults,
            [] { return std::optional<QString>(); });
        services.userDefaultsService = userDefaults;
        services.plainUserDefaults = UserDefaults::standard();
        services.analytics = analytics;
        // Keeps the last shared record so the partner-tracking test can compare it with the
        // manager's own.
        services.shareTrackingResponse = [this](const std::optional<TrackingResponse>& record) {
            sharedTracking = record;
            ++trackingShares;
        };
        services.systemIDService = std::make_shared<FixedSystemID>();
        services.keychain = keychain;
        services.clock = clock;
        // The second argument is ignored. The manager learns only whether opening succeeded.
        services.openBrowser = [this](const QUrl& url, const std::function<void()>&) {
            return openInStandInBrowser(url);
        };
        auto manager = std::make_unique<UserManager>(configuration(), QStringLiteral("test"), std::move(services));
        // The manager is the context object, so Qt drops this connection when that manager is
        // destroyed. Managers made earlier in a test then stop receiving the fixture channel's
        // redirects.
        QObject::connect(&channel, &SignInRedirectChannel::redirectReceived, manager.get(),
                         [manager = manager.get()](const QUrl& redirect) { manager->handleRedirect(redirect); });
        return manager;
    }

    // Signs in through the stand-in browser and waits for the outcome.
    void signIn(UserManager& manager, const QVariantMap& parameters = {})
    {
        // An ASSERT here returns only from this helper. The calling test continues and checks
        // isAuthenticated() itself, because the wait below ends on failure as well as on success.
        manager.authorize(parameters);
        ASSERT_TRUE(manager.isPresentingAuthenticationUI());
        // The sign-in runs asynchronously, so the event loop must turn until the presenting state
        // clears.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !manager.isPresentingAuthenticationUI(); }));
    }

    void keepTokens(const QString& accessToken, std::optional<Date> expiresAt)
    {
        OAuthTokens tokens{accessToken, "refresh", "id", "Bearer", expiresAt};
        // Writes tokens as JSON under the account the grant reads at start, so the next manager
        // restores them. An empty expiresAt means no expiry, which counts as unexpired.
        keychain->items[ExtraTokenParamsCodeGrant::keychainAccount] = QByteArray::fromStdString(nlohmann::json(tokens).dump());
    }
    void storeProfile(const std::string& firstName)
    {
        // Puts a profile with the given first name under accountData, where the manager reads its
        // stored profile.
        userDefaults->store(std::optional<AccountDataResponse>(AccountDataResponse{{"1", "en", 1, true, firstName, "L", "e@x.test"}}),
                            UserDefaultsKey::accountData);
    }
    QString pendingState() const
    {
        // The state the manager is waiting for, read from the last authorise address that was
        // opened.
        return QUrlQuery(openedAddresses.back()).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    }

    testsupport::TemporaryHome home;
    AccountsServer server;
    QNetworkAccessManager network;
    SignInRedirectChannel channel;
    std::shared_ptr<UserDefaultsHelper> userDefaults = std::make_shared<UserDefaultsHelper>(UserDefaults::standard());
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    // Manual time only moves on advance(). Lifetimes are therefore judged against a fixed now, and
    // a one-second token stays valid for the whole test.
    std::shared_ptr<ManualTimeProvider> clock = std::make_shared<ManualTimeProvider>(Date::fromUnixSeconds(1'800'000'000));
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::optional<TrackingResponse> sharedTracking;
    int trackingShares = 0;
    std::vector<QUrl> openedAddresses;
    bool useBrowser = true;
    bool browserOpens = true;
};

// Checks a fixed verifier against its expected S256 challenge. It also checks that the random text
// is 43 characters long and differs between two calls.
TEST(Pkce, KnownAnswerOfRfc7636)
{
    EXPECT_EQ(pkce::challengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QByteArray first = pkce::randomURLSafeText();
    EXPECT_EQ(first.size(), 43);
    EXPECT_NE(first, pkce::randomURLSafeText());
    EXPECT_EQ(QByteArray(first).replace('-', 'A').replace('_', 'A').toBase64().isEmpty(), false);
}

TEST_F(UserManagerFixture, SignsInThroughTheBrowserFetchesTheProfileAndSignsOut)
{
    // Collects every log record of the test. They are searched at the end for secrets and for the
    // token summary line.
    LogCapture capture;
    auto manager = makeManager();
    EXPECT_FALSE(manager->isAuthenticated());
    QSignalSpy authenticated(manager.get(), &UserManager::isAuthenticatedChanged);

    signIn(*manager);
    ASSERT_TRUE(manager->isAuthenticated());
    // At least one change, since the signal may be emitted more than once during a sign-in.
    EXPECT_GE(authenticated.count(), 1);

    // The authorise request: PKCE S256, a long random state, the redirect address.
    const QUrlQuery authorize(openedAddresses.at(0));
    EXPECT_EQ(authorize.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(authorize.queryItemValue("show_sessions"), "true");
    EXPECT_FALSE(authorize.hasQueryItem("action"));
    EXPECT_EQ(authorize.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirectURI);
    // The state must be at least as long as the 43-character random text.
    EXPECT_GE(authorize.queryItemValue("state").size(), 43);
    // The token request carried the machine's parameters, decoded as sent.
    const auto tokenRequests = server.requestsTo("/connect/token");
    // Exactly one exchange for one sign-in, which also shows the code was not retried.
    ASSERT_EQ(tokenRequests.size(), 1u);
    const QUrlQuery tokenForm(QString::fromStdString(tokenRequests[0]["body"].get<std::string>()));
    EXPECT_EQ(tokenForm.queryItemValue("motherboardKey"), "HW-UUID");
    EXPECT_EQ(tokenForm.queryItemValue("pcName", QUrl::FullyDecoded), "desk top+1");
    EXPECT_EQ(tokenForm.queryItemValue("physicalMac", QUrl::FullyDecoded), "00:11:22:33:44:55");
    EXPECT_EQ(tokenForm.queryItemValue("machineKey"), "INSTALL-ID");
    // The verifier and code are kept so the log check below can look for them.
    const QString verifier = tokenForm.queryItemValue("code_verifier");
    const QString code = tokenForm.queryItemValue("code", QUrl::FullyDecoded);

    // The tokens went to the keychain; the event says first activation.
    ASSERT_TRUE(keychain->items.contains(ExtraTokenParamsCodeGrant::keychainAccount));
    // One event for one sign-in. IsFirstActivation is true because hasAuthenticatedBeforeKey was
    // not yet set, and this sign-in sets it.
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0], nlohmann::json({{"Type", "UserManagement"}, {"EventVersion", 1},
                                                    {"ProductId", "redivodivi"}, {"Launch", "Launch"},
                                                    {"Status", "Success"}, {"Button", "SignIn"},
                                                    {"IsAnonymous", false}, {"IsFirstActivation", true}}));
    EXPECT_TRUE(UserDefaults::standard().boolean(UserManager::hasAuthenticatedBeforeKey));

    // runTask drives the coroutine to its end and returns its value.
    EXPECT_TRUE(testsupport::runTask(manager->fetchAccountData()));
    ASSERT_TRUE(manager->accountDataResponse());
    EXPECT_EQ(manager->accountDataResponse()->details.firstName, "Ada");
    EXPECT_TRUE(userDefaults->storedData(UserDefaultsKey::accountData));
    // Taken before sign-out clears it, so the log check can still look for it.
    const QString accessToken = *manager->client().accessToken();

    testsupport::runTask(manager->signOut());
    EXPECT_FALSE(manager->isAuthenticated());
    EXPECT_FALSE(manager->accountDataResponse());
    EXPECT_FALSE(userDefaults->storedData(UserDefaultsKey::accountData));
    EXPECT_FALSE(keychain->items.contains(ExtraTokenParamsCodeGrant::keychainAccount));
    // Sign-out ends the session at the server once, then clears the profile, the stored data and
    // the keychain entry.
    EXPECT_EQ(server.requestsTo("/api/account/sessions/current/finalize").size(), 1u);

    // Nothing secret reached a log line; the profile only a debug one.
    for (const LogRecord& record : capture.records()) {
        for (const QString& secret : {accessToken, verifier, code})
            EXPECT_FALSE(record.message.contains(secret)) << qPrintable(record.message);
        // Profile text from the server may appear only in debug records.
        if (record.type != LogType::debug)
            EXPECT_FALSE(record.message.contains(QStringLiteral("Lovelace"))) << qPrintable(record.message);
    }
    EXPECT_TRUE(capture.contains(QStringLiteral("token_type Bearer, expires_in 3600")));

    // A second sign-in is no longer the first activation.
    signIn(*manager);
    ASSERT_EQ(analytics->events.size(), 2u);
    // The flag set by the first success makes this one a repeat activation.
    EXPECT_EQ(analytics->events[1]["IsFirstActivation"], false);
}

TEST_F(UserManagerFixture, SignUpAndCallerParametersReachTheAuthoriseAddress)
{
    useBrowser = false;
    auto manager = makeManager();
    struct Case {
        QVariantMap parameters;
        QString showSessions;
        QString action;
        const char* button;
    };
    // The action passes through exactly as given, and only the exact "signup" turns the event's
    // button into SignUp. show_sessions defaults to "true" unless the caller overrides it.
    const Case cases[] = {
        {{}, "true", "", "SignIn"},
        {{{"action", "signup"}}, "true", "signup", "SignUp"},
        {{{"action", "SignUp"}}, "true", "SignUp", "SignIn"},
        {{{"show_sessions", "false"}}, "false", "", "SignIn"},
    };
    for (const Case& c : cases) {
        manager->authorize(c.parameters);
        const QUrlQuery query(openedAddresses.back());
        EXPECT_EQ(query.queryItemValue("show_sessions"), c.showSessions);
        EXPECT_EQ(query.queryItemValue("action"), c.action);
        // Cancelling ends the sign-in with a Fail event that carries no IsFirstActivation.
        manager->cancelAuthorization();
        ASSERT_FALSE(manager->isPresentingAuthenticationUI());
        EXPECT_EQ(analytics->events.back()["Button"], c.button);
        EXPECT_EQ(analytics->events.back()["Status"], "Fail");
        EXPECT_FALSE(analytics->events.back().contains("IsFirstActivation"));
    }
    // No case succeeded, so the first-activation flag was never set.
    EXPECT_FALSE(UserDefaults::standard().boolean(UserManager::hasAuthenticatedBeforeKey));
}

TEST_F(UserManagerFixture, RestoresAtStartOnlyAnUnexpiredToken)
{
    storeProfile("Stored");
    // The token expires 60 seconds after the fixed now.
    keepTokens("at-kept", clock->now().addingSeconds(60));
    {
        auto manager = makeManager();
        EXPECT_TRUE(manager->isAuthenticated());
        ASSERT_TRUE(manager->accountDataResponse());
        EXPECT_EQ(manager->accountDataResponse()->details.firstName, "Stored");
    }
    // At 61 seconds the expiry lies in the past. Even at exactly 60 the token would count as over,
    // because it must expire strictly later than now.
    clock->advance(61);
    auto manager = makeManager();
    EXPECT_FALSE(manager->isAuthenticated());
    EXPECT_FALSE(manager->accountDataResponse());
    // Restoring is local. Neither start sent anything to the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UserManagerFixture, SignOutWithoutTokenClearsLocallyAndAFailedOneChangesNothing)
{
    storeProfile("Stored");
    {
        auto manager = makeManager();
        // Without a token, sign-out clears only the local data and sends no request.
        testsupport::runTask(manager->signOut());
        EXPECT_FALSE(userDefaults->storedData(UserDefaultsKey::accountData));
        EXPECT_TRUE(server.requests().empty());
    }
    storeProfile("Stored");
    keepTokens("at-unknown-to-the-server", std::nullopt);
    auto manager = makeManager();
    ASSERT_TRUE(manager->isAuthenticated());
    // The server does not accept this token, so ending the session throws EndSessionError, and the
    // manager keeps every piece of state below.
    EXPECT_THROW(testsupport::runTask(manager->signOut()), EndSessionError);
    EXPECT_TRUE(manager->isAuthenticated());
    EXPECT_TRUE(manager->accountDataResponse());
    EXPECT_TRUE(userDefaults->storedData(UserDefaultsKey::accountData));
    EXPECT_TRUE(keychain->items.contains(ExtraTokenParamsCodeGrant::keychainAccount));
}

TEST_F(UserManagerFixture, FetchRunsOnceAtATimeAndFallsBackToTheStoredProfile)
{
    keepTokens("at-unknown", std::nullopt);
    auto manager = makeManager();
    server.script("/api/account/data", 401, "{}", 0.5);
    std::optional<bool> first;
    // startDetached runs the coroutine until it first waits. Any exception is turned into false.
    startDetached([&]() -> QCoro::Task<void> {
        try {
            first = co_await manager->fetchAccountData();
        } catch (...) {
            first = false;
        }
    });
    EXPECT_TRUE(manager->isFetchingAccountData());
    // While the first fetch is running, another returns false at once without a request. The
    // single request counted below confirms this.
    EXPECT_FALSE(testsupport::runTask(manager->fetchAccountData())) << "a second fetch returns at once";
    // Stored meanwhile: the failing fetch publishes it, since nothing was shown.
    storeProfile("Stored");
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.has_value(); }));
    EXPECT_FALSE(manager->isFetchingAccountData());
    EXPECT_EQ(server.requestsTo("/api/account/data").size(), 1u);
    ASSERT_TRUE(manager->accountDataResponse());
    EXPECT_EQ(manager->accountDataResponse()->details.firstName, "Stored");
    // The failed fetch reports exactly one error, with this code and feature name.
    ASSERT_EQ(analytics->errors.size(), 1u);
    EXPECT_EQ(analytics->errors[0]["ErrorCode"], "0");
    EXPECT_EQ(analytics->errors[0]["FeatureName"], "FetchAccountData");

    // While a profile is shown, a failing fetch keeps it.
    storeProfile("Other");
    server.script("/api/account/data", 500);
    // A profile is now shown, so the failing fetch throws and keeps "Stored" instead of loading
    // "Other".
    EXPECT_THROW(testsupport::runTask(manager->fetchAccountData()), FetchAccountDataError);
    EXPECT_EQ(manager->accountDataResponse()->details.firstName, "Stored");
}

TEST_F(UserManagerFixture, ALateProfileCannotUndoASignOut)
{
    auto manager = makeManager();
    signIn(*manager);
    ASSERT_TRUE(manager->isAuthenticated());
    server.script("/api/account/data", 200,
                  R"({"details":{"id":"1","language":"en","status":1,"optin":true,"firstName":"Late","lastName":"L","email":"e"}})",
                  0.6);
    std::optional<bool> fetched;
    // The scripted answer is delayed, so the sign-out below completes while this fetch still
    // waits.
    startDetached([&]() -> QCoro::Task<void> { fetched = co_await manager->fetchAccountData(); });
    testsupport::runTask(manager->signOut());
    ASSERT_FALSE(manager->isAuthenticated());
    ASSERT_TRUE(testsupport::waitUntil([&] { return fetched.has_value(); }));
    // The fetch reports false, publishes nothing and stores nothing, because the user signed out
    // meanwhile.
    EXPECT_FALSE(*fetched);
    EXPECT_FALSE(manager->accountDataResponse());
    EXPECT_FALSE(userDefaults->storedData(UserDefaultsKey::accountData));
    EXPECT_FALSE(manager->isFetchingAccountData());
}

TEST_F(UserManagerFixture, RedirectsAreTakenOnlyByTheirOwnWaitingSignIn)
{
    useBrowser = false;
    LogCapture capture;
    auto manager = makeManager();
    const QUrl fine(redirectURI + QStringLiteral("?code=c&state=s"));
    // No sign-in is waiting, so even a well-formed redirect is refused.
    EXPECT_FALSE(manager->handleRedirect(fine)) << "nothing is waiting";

    manager->authorize();
    const QString state = pendingState();
    // In order: wrong state, no state, another path, an address with an authority, and another
    // scheme. Each must be refused and leave the sign-in waiting.
    const QString wrong[] = {
        redirectURI + "?code=c&state=not-the-state",
        redirectURI + "?code=c",
        "com.duvivevav.redi-vodivi:/other?code=c&state=" + state,
        "com.duvivevav.redi-vodivi://host/oauth2redirect?code=c&state=" + state,
        "com.other.scheme:/oauth2redirect?code=c&state=" + state,
    };
    for (const QString& redirect : wrong)
        EXPECT_FALSE(manager->handleRedirect(QUrl(redirect))) << qPrintable(redirect);
    EXPECT_TRUE(manager->isPresentingAuthenticationUI()) << "a wrong redirect leaves the sign-in waiting";
    EXPECT_TRUE(capture.contains(QStringLiteral("Ignoring a sign-in redirect: its state does not match")));

    // The right one is taken once; the code is unknown, so the sign-in fails.
    EXPECT_TRUE(manager->handleRedirect(QUrl(redirectURI + "?code=c&state=" + state)));
    EXPECT_FALSE(manager->handleRedirect(QUrl(redirectURI + "?code=c&state=" + state)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !manager->isPresentingAuthenticationUI(); }));
    EXPECT_FALSE(manager->isAuthenticated());
    // An old flow's state is stale for the next one.
    manager->authorize();
    // A new authorise makes a new state, so the old flow's state no longer matches.
    EXPECT_FALSE(manager->handleRedirect(QUrl(redirectURI + "?code=c&state=" + state)));
    EXPECT_NE(pendingState(), state);
    // A refusal by the service ends the sign-in.
    EXPECT_TRUE(manager->handleRedirect(QUrl(redirectURI + "?error=access_denied&state=" + pendingState())));
    EXPECT_FALSE(manager->isPresentingAuthenticationUI());
}

TEST_F(UserManagerFixture, ANewSignInSupersedesAndAWaitingOneExpires)
{
    useBrowser = false;
    auto manager = makeManager();
    manager->authorize();
    const QString firstState = pendingState();
    // The second authorise ends the first as a failed SignIn event. Only the second flow's state
    // is accepted afterwards.
    manager->authorize({{"action", "signup"}});
    // The first ended as a failed sign-in; the second waits.
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0]["Status"], "Fail");
    EXPECT_EQ(analytics->events[0]["Button"], "SignIn");
    EXPECT_TRUE(manager->isPresentingAuthenticationUI());
    EXPECT_FALSE(manager->handleRedirect(QUrl(redirectURI + "?code=c&state=" + firstState)));

    // A 50 ms lifetime makes the next flow expire quickly. The third event comes from this flow
    // replacing the waiting signup flow or from its own expiry.
    manager->client().setPendingLifetime(std::chrono::milliseconds(50));
    manager->authorize();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !manager->isPresentingAuthenticationUI(); }));
    EXPECT_FALSE(manager->client().hasPendingAuthorization());
    EXPECT_EQ(analytics->events.size(), 3u);
    EXPECT_EQ(ExtraTokenParamsCodeGrant::defaultPendingLifetime, std::chrono::minutes(10));
}

TEST_F(UserManagerFixture, TheTokenRequestNeverFollowsARedirect)
{
    // The code, the verifier and the machine's identifiers must not follow a
    // 3xx anywhere, least of all over plain http to another host.
    QUrl elsewhere(server.url("/elsewhere/token"));
    // Only the host name changes, so the address names a different host than the server's.
    elsewhere.setHost(QStringLiteral("localhost"));
    auto manager = makeManager();
    QSignalSpy failures(manager.get(), &UserManager::signInFailed);
    for (const int status : {301, 302, 303, 307, 308}) {
        LogCapture capture;
        // Each redirect status comes with a Location header pointing elsewhere. The exchange must
        // fail instead of following it.
        server.script("/connect/token", status, "", 0, {{"Location", elsewhere.toString().toStdString()}});
        signIn(*manager);
        EXPECT_FALSE(manager->isAuthenticated()) << status;
        EXPECT_TRUE(capture.contains(QStringLiteral("the token endpoint answered with status %1").arg(status)))
            << status;
    }
    // Five statuses give five failures and five token requests, with none at the other address and
    // no tokens kept.
    EXPECT_EQ(failures.count(), 5);
    EXPECT_TRUE(server.requestsTo("/elsewhere/token").empty());
    EXPECT_EQ(server.requestsTo("/connect/token").size(), 5u);
    EXPECT_FALSE(keychain->items.contains(ExtraTokenParamsCodeGrant::keychainAccount));
}

TEST_F(UserManagerFixture, AnOversizeTokenAnswerIsStoppedAndTheSignInFails)
{
    // 64 MiB, that is 67,108,864 bytes, far above the network's answer limit.
    constexpr qint64 answerBytes = 64 * 1024 * 1024;
    LogCapture capture;
    auto manager = makeManager();
    QSignalSpy failures(manager.get(), &UserManager::signInFailed);
    server.scriptLargeAnswer("/connect/token", 200, answerBytes);
    signIn(*manager);
    EXPECT_FALSE(manager->isAuthenticated());
    EXPECT_EQ(failures.count(), 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("the token answer is larger than %1 bytes")
                                     .arg(TokenEndpointNetwork::maximumAnswerBytes)));
    // The application hung up instead of taking the whole answer in.
    const qint64 sent = server.bytesSentOfLargeAnswer();
    ASSERT_GE(sent, 0) << "the server wrote no record of the answer";
    EXPECT_LT(sent, answerBytes);

    // The next sign-in works as usual.
    signIn(*manager);
    EXPECT_TRUE(manager->isAuthenticated());
}

TEST_F(UserManagerFixture, EveryFailureOtherThanTheUsersOwnIsReportedAtOnce)
{
    auto manager = makeManager();
    QSignalSpy failures(manager.get(), &UserManager::signInFailed);
    // No browser could be opened: over before authorize() returns.
    browserOpens = false;
    manager->authorize();
    EXPECT_FALSE(manager->isPresentingAuthenticationUI());
    EXPECT_EQ(failures.count(), 1);
    browserOpens = true;
    // The token exchange failed.
    server.script("/connect/token", 500, R"({"error":"server_error"})");
    signIn(*manager);
    EXPECT_EQ(failures.count(), 2);
    // The user's own ending is no failure to report.
    useBrowser = false;
    manager->authorize();
    manager->cancelAuthorization();
    manager->authorize();
    EXPECT_TRUE(manager->handleRedirect(QUrl(redirectURI + "?error=access_denied&state=" + pendingState())));
    EXPECT_EQ(failures.count(), 2);
}

TEST_F(UserManagerFixture, ATokenLifetimeOfZeroOrLessIsOverOnArrival)
{
    struct Case {
        int expiresIn;
        bool signedIn;
    };
    // Under the manual clock, 1 second gives an expiry after now and counts as signed in. Zero or
    // less gives an expiry at now, which is already over.
    const Case cases[] = {{3600, true}, {1, true}, {0, false}, {-1, false}, {-86400, false}};
    auto manager = makeManager();
    QSignalSpy failures(manager.get(), &UserManager::signInFailed);
    int expectedFailures = 0;
    for (const Case& c : cases) {
        // Cases run in order on one manager, so a failing case follows a successful one.
        server.setExpiresIn(c.expiresIn);
        signIn(*manager);
        EXPECT_EQ(manager->isAuthenticated(), c.signedIn) << c.expiresIn;
        expectedFailures += c.signedIn ? 0 : 1;
        EXPECT_EQ(failures.count(), expectedFailures) << c.expiresIn;
        // Nor does it come back at the next start.
        EXPECT_EQ(makeManager()->isAuthenticated(), c.signedIn) << c.expiresIn;
    }
}

TEST(OAuthTokensExpiry, ALifetimeThatIsNotPositiveIsAlreadyOver)
{
    const Date now = Date::fromUnixSeconds(1'800'000'000);
    struct Case {
        QVariant expiresIn;
        std::optional<Date> expiresAt;
    };
    // An absent or null lifetime gives no expiry. Numbers and numeric strings give now plus that
    // many seconds. Zero, negatives and non-numeric text give now itself.
    const Case cases[] = {
        {QVariant(), std::nullopt},
        {QVariant::fromValue(nullptr), std::nullopt},
        {3600, now.addingSeconds(3600)},
        {QStringLiteral("60"), now.addingSeconds(60)},
        {0, now},
        {-5, now},
        {QStringLiteral("-5"), now},
        {QStringLiteral("soon"), now},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OAuthTokens::expiryFor(c.expiresIn, now), c.expiresAt) << qPrintable(c.expiresIn.toString());
        const OAuthTokens tokens{"at", "", "", "Bearer", OAuthTokens::expiryFor(c.expiresIn, now)};
        // Tokens count as unexpired with no expiry at all or with an expiry strictly after now.
        EXPECT_EQ(tokens.isUnexpired(now), !c.expiresAt || *c.expiresAt > now) << qPrintable(c.expiresIn.toString());
    }
}

TEST_F(UserManagerFixture, PartnerTrackingIsAskedForOnlyUntilARecordIsKept)
{
    auto manager = makeManager();
    // Failure: no record, no key, and the next launch asks again.
    server.script("/api/tracking/vuruvizid", 500);
    userDefaults->storeEncoded(QByteArray(R"({"src":"old"})"), UserDefaultsKey::partnerTracking);
    // Overwrites the readable record with one whose src is a number.
    userDefaults->storeEncoded(QByteArray(R"({"src":5})"), UserDefaultsKey::partnerTracking);  // damaged
    // The load fails at the server, so nothing is published or shared, the stored key is removed,
    // and the next load asks again.
    testsupport::runTask(manager->loadPartnerTracking());
    EXPECT_FALSE(manager->trackingResponse());
    EXPECT_FALSE(sharedTracking);
    EXPECT_FALSE(userDefaults->storedData(UserDefaultsKey::partnerTracking));
    EXPECT_EQ(server.requestsTo("/api/tracking/vuruvizid").size(), 1u);

    // Success: kept and shared with analytics.
    testsupport::runTask(manager->loadPartnerTracking());
    ASSERT_TRUE(manager->trackingResponse());
    EXPECT_EQ(manager->trackingResponse()->src, "JXRDPE");
    EXPECT_EQ(sharedTracking, manager->trackingResponse());
    EXPECT_TRUE(userDefaults->storedData(UserDefaultsKey::partnerTracking));

    // Stored: no request.
    auto next = makeManager();
    // The stored record is loaded without a request, so the count stays at two.
    testsupport::runTask(next->loadPartnerTracking());
    EXPECT_EQ(next->trackingResponse(), manager->trackingResponse());
    EXPECT_EQ(server.requestsTo("/api/tracking/vuruvizid").size(), 2u);
}

} // namespace
