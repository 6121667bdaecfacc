/*
 * Tracks whether the app is waiting for the user to grant disk access, and resumes once access is
 * granted. openFullDiskAccessSettings sets the waiting flag and watches the application's state.
 * Each activation queues recheckAccessAfterActivation, which runs the probe. On success it clears
 * both flags, drops the observer and runs the saved callback once. Both flags emit their change
 * signals only on a real change.
 */
#include "shared/permissions/AccessPermissionsManager.h"

#include "platform/HomeFolder.h"

#include <QGuiApplication>

#include <utility>

// An empty probe falls back to checking whether the home folder can be listed.
AccessPermissionsManager::AccessPermissionsManager(std::shared_ptr<DiskAccessAuthorizing> fileAccessPermissionsService,
                                                   Probe fullDiskAccessProbe, QObject* parent)
    : QObject(parent)
    , m_fileAccessPermissionsService(std::move(fileAccessPermissionsService))
    , m_probe(fullDiskAccessProbe ? std::move(fullDiskAccessProbe) : Probe(&homeFolderIsReadable))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("AccessPermissionsManager"), QStringLiteral("com.redivodivi")))
{
    m_logger.info(QStringLiteral("AccessPermissionsManager initialized"));
}

AccessPermissionsManager::~AccessPermissionsManager()
{
    removeFocusObserver();
}

bool AccessPermissionsManager::homeFolderIsReadable()
{
    return platform::homeFolderCanBeListed();
}

void AccessPermissionsManager::setAccessAlertPresented(bool presented)
{
    // With the same value no signal is sent, so bound screens are not refreshed for nothing.
    if (m_isAccessAlertPresented == presented)
        return;
    m_isAccessAlertPresented = presented;
    emit accessAlertPresentedChanged();
}

void AccessPermissionsManager::setWaitingForAccess(bool waiting)
{
    if (m_isWaitingForAccess == waiting)
        return;
    m_isWaitingForAccess = waiting;
    emit waitingForAccessChanged();
}

void AccessPermissionsManager::ensureHomeBookmark(const std::function<void()>& completion)
{
    // A failure is logged and not rethrown.
    try {
        m_fileAccessPermissionsService->ensureHomeBookmark();
        m_logger.info(QStringLiteral("✅ Home bookmark is ready (silent)"));
    } catch (const std::exception& error) {
        m_logger.error(QStringLiteral("Failed to create Home bookmark silently: %1").arg(QString::fromUtf8(error.what())));
    }
    // The caller goes on (the dashboard opens its scan page) either way.
    if (completion)
        completion();
}

void AccessPermissionsManager::openFullDiskAccessSettings(std::function<void()> onGranted)
{
    m_logger.info(QStringLiteral("🔓 Opening System Settings for Full Disk Access"));
    // Linux has no Full Disk Access page to open; the wait cycle stays so the
    // screens resume the same way once the home folder is readable.
    setWaitingForAccess(true);
    // Removing first clears m_didSetupFocusObserver, so a repeated call replaces the saved
    // callback and connection instead of being skipped.
    removeFocusObserver();
    setupFocusObserver(std::move(onGranted));
}

void AccessPermissionsManager::setupFocusObserver(std::function<void()> onGranted)
{
    if (m_didSetupFocusObserver) {
        m_logger.debug(QStringLiteral("👀 Focus observer already set up — skipping"));
        return;
    }
    m_logger.debug(QStringLiteral("📡 Setting up observer for app focus to re-check access"));
    m_didSetupFocusObserver = true;
    m_onAccessGrantedCallback = std::move(onGranted);
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application nothing is connected. The callback is saved and the flag set, but
    // no re-check will run.
    if (!application)
        return;
    // `this` as context: a manager that goes away is no longer re-checked.
    m_focusObserver = connect(application, &QGuiApplication::applicationStateChanged, this,
                              [this](Qt::ApplicationState state) {
                                  // Queued, so the probe runs after the state-change signal has
                                  // been handled rather than inside it.
                                  if (state == Qt::ApplicationActive)
                                      QMetaObject::invokeMethod(this, &AccessPermissionsManager::recheckAccessAfterActivation,
                                                                Qt::QueuedConnection);
                              });
}

void AccessPermissionsManager::removeFocusObserver()
{
    if (m_focusObserver) {
        disconnect(*m_focusObserver);
        m_focusObserver.reset();
    }
    // Cleared even when there was no connection, so a later setup is not skipped.
    m_didSetupFocusObserver = false;
}

void AccessPermissionsManager::recheckAccessAfterActivation()
{
    // Activations outside a wait are ignored, including those that follow a grant.
    if (!m_isWaitingForAccess) {
        m_logger.debug(QStringLiteral("📲 App focus received but not waiting for access — skipping"));
        return;
    }
    m_logger.debug(QStringLiteral("🔁 App became active — re-checking Full Disk Access..."));
    // Still refused: only the alert flag is cleared. The wait and the observer stay, so the next
    // activation probes again.
    if (!m_probe()) {
        m_logger.error(QStringLiteral("❌ Full Disk Access still not granted after app focus"));
        setAccessAlertPresented(false);
        return;
    }
    m_logger.info(QStringLiteral("✅ Full Disk Access granted after returning from Settings"));
    setAccessAlertPresented(false);
    setWaitingForAccess(false);
    removeFocusObserver();
    // Taken out first: the action may open the settings again.
    const auto callback = std::exchange(m_onAccessGrantedCallback, {});
    if (callback)
        callback();
}
