/*
 * Guest tasks finish at once; fetching account data fails with NotSignedIn, and signing out
 * removes stored account data.
 */
#include "shell/context/GuestUserManager.h"

GuestUserManager::GuestUserManager(UserManagerConfiguration configuration, UserDefaults userDefaults)
    : m_configuration(std::move(configuration))
    , m_userDefaults(std::move(userDefaults))
{
}

QCoro::Task<void> GuestUserManager::loadPartnerTracking()
{
    co_return;
}

QCoro::Task<bool> GuestUserManager::fetchAccountData()
{
    // The co_return below makes this a coroutine, so the throw reaches the awaiting caller.
    throw NotSignedIn();
    co_return false;
}

QCoro::Task<void> GuestUserManager::signOut()
{
    m_userDefaults.remove(QStringLiteral("accountData"));
    co_return;
}

QCoro::Task<void> GuestUserManager::sendInstallComplete(TrackingResponse)
{
    co_return;
}
