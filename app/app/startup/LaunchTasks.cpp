/*
 * Runs the application's start-up work. onAppear does the reminder step at once, then starts
 * runLaunchTasks as a detached coroutine. It loads partner tracking, reports launch and scanner
 * start, refreshes or signs out, reports daily activity, and once per installation sends
 * install-complete and a welcome event. Two user-defaults flags make the reminders and
 * first-launch steps run only until they succeed, and the chain copies its shared pointers so it
 * can outlive this object.
 */
#include "app/startup/LaunchTasks.h"

#include "security/MalwareScannerServiceError.h"
#include "security/area/MalwareScanning.h"
#include "shared/async/DetachedTask.h"
#include "account/UserManaging.h"
#include "notifications/LocalNotificationsProviding.h"
#include "app/startup/LaunchAnalytics.h"

#include <QPointer>

#include <exception>

namespace {

struct ReportedError {
    QString code;
    QString message;
};

// Rethrows to learn the type: a scanner error gives its case number as the code, any other failure
// gives code "1".
ReportedError describeInitializationError(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MalwareScannerServiceError& error) {
        // Its code as a platform error: the position of its case.
        return {QString::number(int(error.errorCase())), error.description()};
    } catch (const std::exception& error) {
        return {QStringLiteral("1"), QString::fromUtf8(error.what())};
    } catch (...) {
        return {QStringLiteral("1"), QStringLiteral("unknown error")};
    }
}

} // namespace

LaunchTasks::LaunchTasks(std::shared_ptr<UserManaging> userManager, std::shared_ptr<LaunchAnalytics> analytics,
                         std::shared_ptr<MalwareScanning> malwareScanner, LocalNotificationsProviding* notifications,
                         UserDefaults userDefaults, QObject* parent)
    : QObject(parent)
    , m_userManager(std::move(userManager))
    , m_analytics(std::move(analytics))
    , m_malwareScanner(std::move(malwareScanner))
    , m_notifications(notifications)
    , m_userDefaults(std::move(userDefaults))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("Vuruvizid")))
{
}

LaunchTasks::~LaunchTasks() = default;

void LaunchTasks::onAppear()
{
    scheduleGuestNotificationsIfNeeded();
    // The task starts only after this call returns, so the object may be gone by then; it is
    // checked before the chain and again after it.
    QPointer<LaunchTasks> self(this);
    startDetached(
        [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            co_await self->runLaunchTasks();
            if (self)
                emit self->launchTasksFinished();
        },
        DetachedStart::afterCallerReturns);
}

void LaunchTasks::onDidBecomeActive()
{
    // Captures a copy of the pointer so the refresh does not touch this object.
    const auto userManager = m_userManager;
    startDetached(
        [userManager]() -> QCoro::Task<void> {
            try {
                co_await userManager->fetchAccountData();
            } catch (...) {
                // The refresh's result and failure are of no interest here.
            }
        },
        DetachedStart::afterCallerReturns);
}

void LaunchTasks::onTermsAccepted()
{
    // The launch kind is computed when the click happens.
    m_analytics->send({{"Type", "Click"}, {"EventVersion", 1}, {"ProductId", "redivodivi"},
                       {"Launch", currentLaunchKind().toStdString()}, {"Page", "LegalTerms"}, {"Button", "Agree"}});
}

void LaunchTasks::scheduleGuestNotificationsIfNeeded()
{
    // Authorization is requested on every appearance; the answer is only logged.
    if (m_notifications) {
        const UnifiedLogger logger = m_logger;
        m_notifications->requestAuthorization([logger](bool granted) {
            logger.info(QStringLiteral("Local Notifications Permission: %1")
                            .arg(granted ? QStringLiteral("granted") : QStringLiteral("denied")));
        });
    }
    // Without account data the flag stays unset, so a later appearance tries again.
    if (m_userDefaults.boolean(didScheduleGuestNotificationsKey) || !m_userManager->hasAccountData())
        return;
    if (m_notifications) {
        m_notifications->removeAllNotifications();
        m_notifications->scheduleGuestNotifications();
    }
    // Set even when there is no notifications provider, so the step is not retried.
    m_userDefaults.setValue(didScheduleGuestNotificationsKey, true);
}

QString LaunchTasks::currentLaunchKind() const
{
    return launchKind(m_analytics->isFirstRun(), m_analytics->isUpdateFirstRun(), m_analytics->isReinstall());
}

QCoro::Task<void> LaunchTasks::runLaunchTasks()
{
    // Everything the chain uses is held here, so it may outlive this object.
    const auto userManager = m_userManager;
    const auto analytics = m_analytics;
    const auto malwareScanner = m_malwareScanner;
    UserDefaults userDefaults = m_userDefaults;

    co_await userManager->loadPartnerTracking();
    analytics->trackLaunch();

    // A scanner start failure is reported as an error event and the chain continues.
    std::exception_ptr initializationFailure;
    try {
        co_await malwareScanner->initialize();
    } catch (...) {
        initializationFailure = std::current_exception();
    }
    if (initializationFailure) {
        const ReportedError reported = describeInitializationError(initializationFailure);
        analytics->trackError(QStringLiteral("MalwareScanner"), reported.code, reported.message,
                              QStringLiteral("MalwareScannerInit"));
    }

    // A failed refresh returns before daily activity and the first-launch step, leaving the flag
    // unset so a later launch repeats them.
    if (userManager->isAuthenticated()) {
        bool refreshed = true;
        try {
            co_await userManager->fetchAccountData();
        } catch (...) {
            refreshed = false;
        }
        // A failed refresh ends this launch's chain; a later launch catches up.
        if (!refreshed)
            co_return;
    } else {
        // Failures of the sign-out are ignored and the chain continues.
        try {
            co_await userManager->signOut();
        } catch (...) {
        }
    }

    // Anonymity is read after the refresh or sign-out above has run.
    analytics->trackDailyActivity(!userManager->isAuthenticated(), std::nullopt);

    if (userDefaults.boolean(didTrackFirstLaunchKey))
        co_return;
    // Install-complete is sent only when a tracking response is stored; its failure does not stop
    // the welcome event.
    if (const auto record = userManager->trackingResponse()) {
        try {
            co_await userManager->sendInstallComplete(*record);
        } catch (...) {
        }
    }
    const QString kind = launchKind(analytics->isFirstRun(), analytics->isUpdateFirstRun(), analytics->isReinstall());
    analytics->send({{"Type", "ShowPage"}, {"EventVersion", 1}, {"ProductId", "redivodivi"},
                     {"Launch", kind.toStdString()}, {"Page", "Welcome"}});
    // Set last, so any earlier return leaves the first-launch step to a later launch.
    userDefaults.setValue(didTrackFirstLaunchKey, true);
}
