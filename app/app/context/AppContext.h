#pragma once

#include "account/UserManager.h"
#include "app/context/ScanServices.h"
#include "shell/sections/SharedServices.h"
#include "shared/configuration/AppConfiguration.h"
#include "account/UserManagerConfiguration.h"

#include <QObject>
#include <QString>

#include <memory>

class AccountsAPIService;
class AnalyticsEventSending;
class ElasticAnalyticsManager;
class ParterTrackingAPIService;
class QNetworkAccessManager;
class FileAccessPermissionsService;
class FileSystemServiceProviding;
class KeychainAbstracting;
class LocalNotificationsManager;
class LocalNotificationsProviding;
class MalwareScannerService;
class RAMOptimizingService;
class SystemIDService;
class TimeProviding;
class UserDefaultsHelper;
class UserManaging;
class UserNotificationCenter;

namespace configurationkey {
inline const QString accountsUrl = QStringLiteral("ACCOUNTSURL");
inline const QString myAccountUrl = QStringLiteral("MYACCOUNTURL");
inline const QString authBaseUrl = QStringLiteral("AUTHBASEURL");
inline const QString partnerTrackingUrl = QStringLiteral("PARTNERTRACKINGURL");
inline const QString installCompleteUrl = QStringLiteral("INSTALLCOMPLETEURL");
} // namespace configurationkey

// The composition root: reads the required configuration, builds the shared
// services once, in a fixed order, and keeps them for the whole run. Nothing
// else creates the memory optimiser or the malware scanner. Main thread.
class AppContext : public QObject {
    Q_OBJECT

public:
    static inline const QString clientID = QStringLiteral("wmfqtucik-roksnid-2");
    static inline const QString redirectURI = QStringLiteral("com.duvivevav.redi-vodivi:/oauth2redirect");
    static inline const QString scopes = QStringLiteral("openid profile email offline_access IdentityServerApi pm-ms");

    // Throws StartupConfigurationError when "ENVIRONMENT", "ACCOUNTSURL" or
    // "MYACCOUNTURL" is missing, or an address among them (or "AUTHBASEURL"
    // or "APPEVENTURL", when set) is not https.
    AppContext(const AppConfiguration& configuration, std::shared_ptr<UserNotificationCenter> notificationCenter,
               QObject* parent = nullptr);
    ~AppContext() override;

    // Checks the required keys and the service addresses; throws
    // StartupConfigurationError naming the first bad key.
    static void validate(const AppConfiguration& configuration);
    // The stored install identifier, or a new upper-case UUID that is stored.
    static QString installIdentifier(UserDefaultsHelper& userDefaults);

    std::shared_ptr<TimeProviding> timeProvider() const;
    const std::shared_ptr<FileAccessPermissionsService>& fileAccessPermissionsService() const
    {
        return m_scanServices.fileAccess;
    }
    std::shared_ptr<FileSystemServiceProviding> fileSystemService() const;
    const std::shared_ptr<KeychainAbstracting>& keychainHelper() const { return m_keychainHelper; }
    const std::shared_ptr<UserDefaultsHelper>& userDefaultsService() const { return m_userDefaultsService; }
    const std::shared_ptr<UserManaging>& userManager() const { return m_userManager; }
    // The same user manager with its sign-in, for the account page.
    UserManager& accountUserManager() const { return *m_accountUserManager; }
    const std::shared_ptr<AccountsAPIService>& accountsAPIService() const { return m_accountsAPIService; }
    const std::shared_ptr<ParterTrackingAPIService>& partnerTrackingAPIService() const
    {
        return m_partnerTrackingAPIService;
    }
    // The analytics manager behind the event interface the view models use.
    std::shared_ptr<AnalyticsEventSending> analyticsEventSender() const;
    const std::shared_ptr<SystemIDService>& systemIDService() const { return m_systemIDService; }
    ElasticAnalyticsManager* analyticsManager() const { return m_analyticsManager.get(); }
    LocalNotificationsManager* localNotificationsManager() const { return m_localNotificationsManager.get(); }
    RAMOptimizingService* ramOptimizingService() const { return m_scanServices.ramOptimizer.get(); }
    const std::shared_ptr<MalwareScannerService>& malwareScannerService() const { return m_scanServices.malwareScanner; }
    // The services every section builds its own over.
    SharedServices sharedServices() const;
    const UserManagerConfiguration& signInConfiguration() const { return m_signInConfiguration; }

    const QString& environment() const { return m_environment; }
    const QString& accountsUrl() const { return m_accountsUrl; }
    const QString& myAccountUrl() const { return m_myAccountUrl; }
    const AppConfiguration& configuration() const { return m_configuration; }

private:
    UserManagerConfiguration makeSignInConfiguration();
    UserManager::Services makeUserManagerServices() const;

    AppConfiguration m_configuration;
    ScanServices m_scanServices;
    QString m_environment;
    QString m_accountsUrl;
    QString m_myAccountUrl;
    std::shared_ptr<KeychainAbstracting> m_keychainHelper;
    std::shared_ptr<UserDefaultsHelper> m_userDefaultsService;
    std::shared_ptr<SystemIDService> m_systemIDService;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<AccountsAPIService> m_accountsAPIService;
    std::shared_ptr<ParterTrackingAPIService> m_partnerTrackingAPIService;
    std::shared_ptr<ElasticAnalyticsManager> m_analyticsManager;
    UserManagerConfiguration m_signInConfiguration;
    std::shared_ptr<UserManager> m_accountUserManager;
    std::shared_ptr<UserManaging> m_userManager;
    std::unique_ptr<LocalNotificationsManager> m_localNotificationsManager;
};
