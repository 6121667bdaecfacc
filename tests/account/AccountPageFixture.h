/*
 * A gtest fixture that builds a real UserManager over in-memory and recording services and a clock
 * set by hand, then an AccountViewModel over that manager whose timers are ManualTimers kept in
 * the order it asks for them. A test calls makeManager first and passes the result to
 * makeViewModel. debounce() and timeout() are the first and second timers the view model made.
 * Both browser openers record the address, keep the not-opened callback and answer with
 * browserOpens. signedInWithStoredProfile seeds the keychain and defaults, so it has to run before
 * makeManager for the manager to find them.
 */
#pragma once

// The account page's view model over a real user manager whose accounts
// service is a stand-in and whose timers are fired by hand.
#include "account/UserManager.h"
#include "shell/account/AccountViewModel.h"
#include "shared/storage/UserDefaultsHelper.h"
#include "shared/time/ManualTimeProvider.h"

#include "AccountTestDoubles.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

class AccountPage : public testing::Test {
protected:
    std::unique_ptr<UserManager> makeManager()
    {
        UserManager::Services services;
        services.accountsAPIService = api;
        services.partnerTrackingService = std::make_shared<NoTracking>();
        services.userDefaultsService = userDefaults;
        services.plainUserDefaults = UserDefaults::standard();
        services.analytics = managerAnalytics;
        services.keychain = keychain;
        services.clock = clock;
        // The lambda captures this, so the fixture must outlive every manager it makes.
        services.openBrowser = [this](const QUrl& url, const std::function<void()>& whenNotOpened) {
            opened.push_back(url);
            lastWhenNotOpened = whenNotOpened;
            return browserOpens;
        };
        UserManagerConfiguration c;
        c.authorizationEndpoint = QStringLiteral("https://accounts.example.test/connect/authorize");
        c.tokenEndpoint = QStringLiteral("https://accounts.example.test/connect/token");
        c.myAccountURL = myAccountURL;
        c.clientID = QStringLiteral("wmfqtucik-roksnid-2");
        c.redirectURI = QStringLiteral("com.duvivevav.redi-vodivi:/oauth2redirect");
        c.scopes = QStringLiteral("openid");
        return std::make_unique<UserManager>(c, QStringLiteral("test"), std::move(services));
    }
    std::unique_ptr<AccountViewModel> makeViewModel(UserManager& manager)
    {
        // Clearing first keeps indices 0 and 1 on this view model's timers and drops pointers into
        // a view model that may be gone.
        timers.clear();
        auto viewModel = std::make_unique<AccountViewModel>(
            manager, pageAnalytics,
            [this](const QUrl& url, const std::function<void()>& whenNotOpened) {
                portalOpened.push_back(url);
                lastWhenNotOpened = whenNotOpened;
                return browserOpens;
            },
            [this] {
                auto timer = std::make_unique<ManualTimer>();
                // Only a raw pointer stays here while the view model owns the timer, so it dangles
                // once the view model is destroyed.
                timers.push_back(timer.get());
                return timer;
            });
        return viewModel;
    }
    // at() throws std::out_of_range when the view model has made fewer timers than asked for.
    ManualTimer& debounce() { return *timers.at(0); }
    ManualTimer& timeout() { return *timers.at(1); }
    void signedInWithStoredProfile()
    {
        // An access token with empty refresh and id tokens, stored under the keychain account the
        // code grant reads.
        keychain->items[ExtraTokenParamsCodeGrant::keychainAccount] =
            R"({"access_token":"at","refresh_token":"","id_token":"","token_type":"Bearer"})";
        userDefaults->store(std::optional<AccountDataResponse>(AccountDataResponse{{"1", "en", 1, true, "Kept", "Profile", "k@p.test"}}),
                            UserDefaultsKey::accountData);
    }

    // Declared first, so it is built before the other members and torn down after them.
    testsupport::TemporaryHome home;
    std::shared_ptr<StandInAccountsAPI> api = std::make_shared<StandInAccountsAPI>();
    std::shared_ptr<UserDefaultsHelper> userDefaults = std::make_shared<UserDefaultsHelper>(UserDefaults::standard());
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    // A fixed starting instant keeps every time the manager reads reproducible.
    std::shared_ptr<ManualTimeProvider> clock = std::make_shared<ManualTimeProvider>(Date::fromUnixSeconds(1'800'000'000));
    std::shared_ptr<RecordingAnalytics> managerAnalytics = std::make_shared<RecordingAnalytics>();
    // Separate from managerAnalytics, so a test can tell the page's events from the manager's.
    std::shared_ptr<RecordingAnalytics> pageAnalytics = std::make_shared<RecordingAnalytics>();
    QString myAccountURL = QStringLiteral("https://my.example.test/account");
    // Whether the stand-in browser takes the addresses it is handed.
    bool browserOpens = true;
    // What the last opener was told to call if no browser took the address after all.
    std::function<void()> lastWhenNotOpened;
    // The manager's openings go into opened, and the view model's into portalOpened.
    std::vector<QUrl> opened;
    std::vector<QUrl> portalOpened;
    std::vector<ManualTimer*> timers;
};

