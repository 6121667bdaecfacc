/*
 * Backs the dashboard home page: the last-scan description line, and the path from "Check My
 * Computer" or the access alert to opening the scan page. Access callbacks and the history load
 * hold a QPointer to the model, so a model destroyed before they finish is left untouched. Each
 * setter emits its signal only on a real change, except setScanResult, which always emits. The
 * settings path sets the view state to waiting. When the manager calls back, it clears both alert
 * flags, returns to Initial and requests the scan page.
 */
#include "screens/dashboard/DashboardHomeViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/storage/DashboardStorageService.h"
#include "shared/async/DetachedTask.h"
#include "shared/permissions/AccessPermissionsManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <cmath>

namespace {

// 0001-01-01 and 9999-12-31 23:59:59 UTC in Unix seconds: a stored date
// outside them is no day the page could print in "MM/dd/yyyy".
constexpr double earliestShownUnixSeconds = -62135596800.0;
constexpr double latestShownUnixSeconds = 253402300799.0;

std::optional<QDateTime> shownDate(Date timestamp)
{
    const double seconds = timestamp.unixSeconds();
    // Non-finite or out-of-range seconds are rejected before any conversion. For example, a
    // damaged file holding 1e15 seconds shows the invitation instead of a date.
    if (!std::isfinite(seconds) || seconds < earliestShownUnixSeconds || seconds > latestShownUnixSeconds)
        return std::nullopt;
    const QDateTime date = timestamp.toQDateTime();
    if (!date.isValid())
        return std::nullopt;
    // The day is printed in the user's local time zone, not in UTC.
    return date.toLocalTime();
}

} // namespace

DashboardHomeViewModel::DashboardHomeViewModel(std::shared_ptr<DashboardStorageService> storageService,
                                               std::shared_ptr<AccessPermissionsManager> accessManager,
                                               QObject* parent)
    : QObject(parent)
    , m_storageService(std::move(storageService))
    , m_accessManager(std::move(accessManager))
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("DashboardHomeViewModel initialized"));
}

DashboardHomeViewModel::~DashboardHomeViewModel() = default;

void DashboardHomeViewModel::checkAccessBeforeScan()
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("🔍 checkAccessBeforeScan called"));
    const QPointer<DashboardHomeViewModel> self(this);
    // If the model is gone when the manager calls back, the QPointer check drops the callback.
    m_accessManager->ensureHomeBookmark([self] {
        DashboardLogger::sharedViewModel().info(QStringLiteral("✅ FDA + bookmark ready — opening scan view"));
        if (self)
            self->openScanWhenAccessReady();
    });
}

void DashboardHomeViewModel::openScanWhenAccessReady()
{
    setShouldShowScanView(true);
}

QCoro::Task<void> DashboardHomeViewModel::loadLastScan()
{
    const QPointer<DashboardHomeViewModel> self(this);
    const std::shared_ptr<DashboardStorageService> storage = m_storageService;
    // The storage is copied into a local shared_ptr, so it stays alive across the await even if
    // this model is destroyed meanwhile.
    auto loading = storage->scanHistoryStorage().load();
    std::optional<ScanResult> result = co_await loading;
    // The load is never cancelled: a late answer still updates a live model.
    if (self)
        self->setScanResult(std::move(result));
}

void DashboardHomeViewModel::refreshLastScan()
{
    // QML cannot await a coroutine, so the task is started without waiting. Its result arrives
    // later through scanResultChanged.
    startDetached(loadLastScan());
}

void DashboardHomeViewModel::openSettingsTapped()
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("User tapped 'Open Settings' in alert"));
    // The waiting overlay shows while the user is in the system settings.
    setViewState(ViewState::WaitingForFullDiskAccess);
    const QPointer<DashboardHomeViewModel> self(this);
    m_accessManager->openFullDiskAccessSettings([self] {
        // The manager's callback is posted through the event loop to the application object.
        // accessGrantedAfterSettings therefore runs on that object's thread, after the current
        // event, whichever thread the callback came from.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->accessGrantedAfterSettings();
            },
            Qt::QueuedConnection);
    });
}

void DashboardHomeViewModel::accessGrantedAfterSettings()
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("✅ Access granted after Settings"));
    setAccessAlertPresented(false);
    // Both the page's flag and the manager's flag are cleared, so the two agree.
    m_accessManager->setAccessAlertPresented(false);
    setViewState(ViewState::Initial);
    setShouldShowScanView(true);
}

void DashboardHomeViewModel::cancelAccessAlert()
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("User tapped 'Cancel' in access alert"));
    setAccessAlertPresented(false);
    m_accessManager->setAccessAlertPresented(false);
    setViewState(ViewState::Initial);
}

void DashboardHomeViewModel::cancelWaitingForAccess()
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("User tapped Cancel on waiting overlay"));
    setViewState(ViewState::Initial);
    // Unlike cancelAccessAlert, this leaves the manager's alert flag as it was.
    setAccessAlertPresented(false);
}

void DashboardHomeViewModel::setViewState(ViewState state)
{
    // Writing the same value returns early, so bindings see no signal for a write that changes
    // nothing.
    if (m_viewState == state)
        return;
    m_viewState = state;
    emit viewStateChanged();
}

void DashboardHomeViewModel::setAccessAlertPresented(bool presented)
{
    if (m_isAccessAlertPresented == presented)
        return;
    m_isAccessAlertPresented = presented;
    emit accessAlertPresentedChanged();
}

void DashboardHomeViewModel::setScanResult(std::optional<ScanResult> result)
{
    m_scanResult = std::move(result);
    // Always emits, even when the same result is loaded again, because the old and new results are
    // never compared.
    emit scanResultChanged();
}

void DashboardHomeViewModel::setShouldShowScanView(bool shown)
{
    if (m_shouldShowScanView == shown)
        return;
    m_shouldShowScanView = shown;
    emit shouldShowScanViewChanged();
}

QString DashboardHomeViewModel::lastScanDescription(const std::optional<ScanResult>& result)
{
    // No result, or a date that shownDate rejects, gives the invitation text.
    const std::optional<QDateTime> date = result ? shownDate(result->timestamp) : std::nullopt;
    if (!date)
        return QCoreApplication::translate("DashboardHomeView", "Let’s find out what’s holding it back");
    // A fixed pattern, not the locale's: the same digits in every language.
    const QString day = QLocale::c().toString(*date, QStringLiteral("MM/dd/yyyy"));
    // Example: a local date of 7 March 2025 prints "Last Scan Date: 03/07/2025".
    return QCoreApplication::translate("DashboardHomeView", "Last Scan Date: %1").arg(day);
}
