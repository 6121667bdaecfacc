/*
 * Validates an application configuration, then builds the application's shared services once and
 * keeps them for the object's lifetime. The constructor runs validate before reading any value, so
 * a bad configuration throws before any service exists. Services are made in dependency order: the
 * scan services' clock feeds the system ID service, the analytics manager and the user manager,
 * and both API services are given the one network manager. The sign-in configuration and the user
 * manager's services read members set earlier in the constructor, so moving those steps up would
 * read null pointers.
 */
#include "app/context/AppContext.h"

#include "app/context/ScanServices.h"

#include "account/AccountsAPIService.h"
#include "account/ParterTrackingAPIService.h"
#include "account/UserManager.h"
#include "engine/viewmodel/ElasticAnalyticsSender.h"
#include "performance/CPUOptimizingService.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "platform/BrowserLauncher.h"
#include "security/MalwareScannerService.h"
#include "shared/analytics/ElasticAnalyticsManager.h"
#include "shared/identifiers/InstallIdentifier.h"
#include "shared/identifiers/SystemIDService.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/storage/KeychainHelper.h"
#include "shared/storage/UserDefaultsHelper.h"
#include "shared/time/TimeProvider.h"
#include "shared/network/ServiceAddress.h"
#include "shared/configuration/StartupConfigurationError.h"
#include "notifications/LocalNotificationsManager.h"

#include <nlohmann/json.hpp>

#include <QNetworkAccessManager>


namespace {

// Returns the value untrimmed, but rejects one that is absent or only whitespace: a value of "  "
// throws "is missing".
QString requiredValue(const AppConfiguration& configuration, const QString& key)
{
    const auto value = configuration.value(key);
    if (!value || value->trimmed().isEmpty())
        throw StartupConfigurationError(key, QStringLiteral("is missing"));
    return *value;
}

// The address must be present first; problemWith yields a problem text for a bad address, and that
// text becomes the error.
void requireServiceAddress(const AppConfiguration& configuration, const QString& key)
{
    if (const auto problem = serviceaddress::problemWith(requiredValue(configuration, key)))
        throw StartupConfigurationError(key, *problem);
}

// An empty value means the service is not configured and passes; any other text, even whitespace,
// must pass the address check.
void checkOptionalServiceAddress(const AppConfiguration& configuration, const QString& key)
{
    const QString value = configuration.text(key);
    if (value.isEmpty())
        return;
    if (const auto problem = serviceaddress::problemWith(value))
        throw StartupConfigurationError(key, *problem);
}

} // namespace

// The checks run in this order and each throws at once, so the error names the first failing key;
// the environment is only checked for presence.
void AppContext::validate(const AppConfiguration& configuration)
{
    requiredValue(configuration, configurationkey::environment);
    requireServiceAddress(configuration, configurationkey::accountsUrl);
    requireServiceAddress(configuration, configurationkey::myAccountUrl);
    requireServiceAddress(configuration, configurationkey::authBaseUrl);
    checkOptionalServiceAddress(configuration, configurationkey::partnerTrackingUrl);
    checkOptionalServiceAddress(configuration, configurationkey::installCompleteUrl);
    checkOptionalServiceAddress(configuration, configurationkey::analyticsEventUrl);
    if (!configuration.bundleIdentifier())
        throw StartupConfigurationError(configurationkey::bundleIdentifier, QStringLiteral("is missing"));
}

AppContext::AppContext(const AppConfiguration& configuration,
                       std::shared_ptr<UserNotificationCenter> notificationCenter, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
{
    // The constructor validates by itself, so the reads below may assume the required keys are
    // present and non-empty.
    validate(configuration);
    m_environment = configuration.text(configurationkey::environment);
    m_accountsUrl = configuration.text(configurationkey::accountsUrl);
    m_myAccountUrl = configuration.text(configurationkey::myAccountUrl);

    // Made first: its clock is passed to the system ID service, the analytics manager and the user
    // manager below.
    m_scanServices = ScanServices::make();
    m_keychainHelper = std::make_shared<KeychainHelper>();
    m_userDefaultsService = std::make_shared<UserDefaultsHelper>(UserDefaults::standard());
    m_systemIDService =
        std::make_shared<SystemIDService>(m_environment, m_keychainHelper, m_userDefaultsService, m_scanServices.clock);
    m_network = std::make_unique<QNetworkAccessManager>();
    m_accountsAPIService = std::make_shared<AccountsAPIService>(
        *m_network, configuration.text(configurationkey::authBaseUrl), m_accountsUrl);
    // The partner tracking and install-complete addresses are optional and may be empty strings
    // here.
    m_partnerTrackingAPIService = std::make_shared<ParterTrackingAPIService>(
        *m_network, configuration.text(configurationkey::partnerTrackingUrl),
        configuration.text(configurationkey::installCompleteUrl), m_userDefaultsService);
    m_analyticsManager = std::make_shared<ElasticAnalyticsManager>(m_systemIDService, m_scanServices.clock, configuration,
                                                                   UserDefaults::standard(), m_keychainHelper);
    // Reads m_systemIDService and m_userDefaultsService, so it must follow their construction.
    m_signInConfiguration = makeSignInConfiguration();
    // makeUserManagerServices reads both API services and the analytics manager, all made above.
    m_accountUserManager = std::make_shared<UserManager>(m_signInConfiguration, m_environment, makeUserManagerServices());
    // One object, kept both as the concrete manager and behind the UserManaging interface.
    m_userManager = m_accountUserManager;
    // Seeds the analytics manager with the stored tracking response; later changes arrive through
    // the shareTrackingResponse callback.
    m_analyticsManager->setTrackingResponse(m_accountUserManager->trackingResponse());
    // Only the notices' thermal source: nothing else holds this CPU monitor.
    auto cpuOptimizingService = std::make_shared<CPUOptimizingService>();
    // The analytics manager is passed as a raw pointer; m_analyticsManager keeps ownership.
    m_localNotificationsManager = std::make_unique<LocalNotificationsManager>(
        std::move(notificationCenter), m_analyticsManager.get(), std::move(cpuOptimizingService));
}

// Defined here rather than in the header so the unique_ptr members are destroyed where their types
// are complete.
AppContext::~AppContext() = default;

std::shared_ptr<TimeProviding> AppContext::timeProvider() const
{
    return m_scanServices.clock;
}

std::shared_ptr<FileSystemServiceProviding> AppContext::fileSystemService() const
{
    return m_scanServices.fileSystem;
}

SharedServices AppContext::sharedServices() const
{
    // Each call builds a new analytics sender over the one analytics manager.
    return m_scanServices.shared(analyticsEventSender());
}

std::shared_ptr<AnalyticsEventSending> AppContext::analyticsEventSender() const
{
    return std::make_shared<ElasticAnalyticsSender>(m_analyticsManager);
}

UserManager::Services AppContext::makeUserManagerServices() const
{
    UserManager::Services services;
    services.accountsAPIService = m_accountsAPIService;
    services.partnerTrackingService = m_partnerTrackingAPIService;
    services.userDefaultsService = m_userDefaultsService;
    services.plainUserDefaults = UserDefaults::standard();
    services.analytics = analyticsEventSender();
    // The lambda holds its own shared_ptr to the manager, so the manager lives as long as the
    // callback does.
    services.shareTrackingResponse = [analytics = m_analyticsManager](const std::optional<TrackingResponse>& record) {
        analytics->setTrackingResponse(record);
    };
    services.systemIDService = m_systemIDService;
    // The Secret Service; without one the tokens last the session, never in a file.
    services.keychain = m_keychainHelper;
    services.clock = m_scanServices.clock;
    // Not QDesktopServices: its warning about a missing browser prints the whole sign-in address.
    services.openBrowser = BrowserLauncher().asUrlOpener();
    return services;
}

UserManagerConfiguration AppContext::makeSignInConfiguration()
{
    UserManagerConfiguration signIn;
    // Both endpoints extend the accounts address: "X" gives "X/connect/authorize" and
    // "X/connect/token".
    signIn.authorizationEndpoint = m_accountsUrl + QStringLiteral("/connect/authorize");
    signIn.tokenEndpoint = m_accountsUrl + QStringLiteral("/connect/token");
    signIn.issuerURL = m_accountsUrl;
    signIn.myAccountURL = m_myAccountUrl;
    signIn.clientID = clientID;
    signIn.redirectURI = redirectURI;
    signIn.scopes = scopes;
    QList<std::pair<QString, QString>> parameters;
    // The machine facts are sent as extra parameters with every token request.
    parameters.append({QStringLiteral("motherboardKey"), m_systemIDService->hardwareUUID()});
    parameters.append({QStringLiteral("machineKey"), installIdentifier(*m_userDefaultsService)});
    parameters.append({QStringLiteral("pcName"), m_systemIDService->computerName()});
    parameters.append({QStringLiteral("physicalMac"), m_systemIDService->primaryMACAddress()});
    signIn.tokenAdditionalParameters = parameters;
    return signIn;
}

QString AppContext::installIdentifier(UserDefaultsHelper& userDefaults)
{
    // The global qualifier calls the free function; without it the name would resolve to this
    // static member and recurse.
    return ::installIdentifier(userDefaults);
}
