#pragma once

#include "shared/storage/UserDefaults.h"
#include "shell/context/UserManagerConfiguration.h"
#include "shell/context/UserManaging.h"

#include <stdexcept>

// The user manager until the account's own arrives: nobody is signed in, no
// account data is held and no partner record is fetched. Signing out clears
// stale account data from the settings.
class GuestUserManager final : public UserManaging {
public:
    struct NotSignedIn : std::runtime_error {
        NotSignedIn()
            : std::runtime_error("not signed in")
        {
        }
    };

    GuestUserManager(UserManagerConfiguration configuration, UserDefaults userDefaults = UserDefaults::standard());

    bool isAuthenticated() const override { return false; }
    bool hasAccountData() const override { return false; }
    std::optional<TrackingResponse> trackingResponse() const override { return std::nullopt; }

    QCoro::Task<void> loadPartnerTracking() override;
    QCoro::Task<bool> fetchAccountData() override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> sendInstallComplete(TrackingResponse record) override;

    const UserManagerConfiguration& configuration() const { return m_configuration; }

private:
    UserManagerConfiguration m_configuration;
    UserDefaults m_userDefaults;
};
