/*
 * Holds the Security section's state over one security service. The service's published progress,
 * threat lists and initialization error reach it on a later turn of the event loop, and every
 * change emits stateChanged. Scans run one at a time behind an async mutex, and a run token lets
 * only the latest scan write its outcome. viewState turns the flags and lists into one screen
 * state, and leaveGuardMessage tells the section whether leaving should ask first.
 */
#include "screens/security/SecurityViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "security/MalwareScannerServiceError.h"
#include "shared/analytics/AnalyticsEventInfo.h"
#include "shared/async/DetachedTask.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace {

const QString securityPage = QStringLiteral("SecurityPage");

void log(const QString& line)
{
    DashboardLogger::viewModel().info(line);
}

// Threats in the new_ state, the ones no action has handled yet.
int newThreatCount(const ThreatsUIModel& threats)
{
    return static_cast<int>(std::count_if(threats.threats.begin(), threats.threats.end(),
                                          [](const Threat& threat) { return threat.state == ThreatState::new_; }));
}

} // namespace

SecurityViewModel::SecurityViewModel(SecurityContext context, std::optional<SecurityScanData> securityData,
                                     std::shared_ptr<SecurityService> securityService, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_securityService(securityService ? std::move(securityService)
                                        : SecurityService::make(m_context.malwareScannerService))
    , m_securityData(securityData)
{
    subscribeToService();
    // Subscriptions deliver later, so this read gives the lists their current values at once.
    syncThreatsFromService();
}

SecurityViewModel::~SecurityViewModel() = default;

template<typename Apply>
void SecurityViewModel::deliverLater(Apply apply)
{
    // Like a subscription on the main queue: even a value published on the
    // main thread arrives on a later turn of the loop.
    QMetaObject::invokeMethod(this, std::move(apply), Qt::QueuedConnection);
}

void SecurityViewModel::subscribeToService()
{
    // Each callback captures this; the subscription handles are kept in m_cancellables.
    m_cancellables.push_back(m_securityService->progressPublisher().subscribe([this](double progress) {
        deliverLater([this, progress] {
            m_scanProgress = progress;
            emit stateChanged();
        });
    }));
    m_cancellables.push_back(m_securityService->allThreats().subscribe([this](const ThreatsUIModel& threats) {
        deliverLater([this, threats] { setAllThreats(threats); });
    }));
    m_cancellables.push_back(m_securityService->quarantinedThreats().subscribe([this](const QuarantineUIModel& threats) {
        deliverLater([this, threats] { setQuarantinedThreats(threats); });
    }));
    m_cancellables.push_back(m_securityService->initializationError().subscribe([this](const std::optional<QString>& text) {
        deliverLater([this, text] {
            setInitializationError(text);
            // The error goes to analytics only when there is a text; a cleared error only updates
            // the state.
            if (text && m_context.analyticsManager)
                m_context.analyticsManager->trackError(QStringLiteral("MalwareScanner"), std::nullopt, *text,
                                                        QStringLiteral("SecurityServiceInit"));
        });
    }));
}

void SecurityViewModel::syncThreatsFromService()
{
    setAllThreats(m_securityService->allThreats().value());
    setQuarantinedThreats(m_securityService->quarantinedThreats().value());
}

void SecurityViewModel::setAllThreats(ThreatsUIModel threats)
{
    // An equal list emits nothing, so a republished but unchanged value does not redraw the pages.
    if (threats == m_allThreats)
        return;
    m_allThreats = std::move(threats);
    emit allThreatsChanged();
    emit stateChanged();
}

void SecurityViewModel::setQuarantinedThreats(QuarantineUIModel threats)
{
    if (threats == m_quarantinedThreats)
        return;
    m_quarantinedThreats = std::move(threats);
    emit quarantinedThreatsChanged();
    emit stateChanged();
}

void SecurityViewModel::setInitializationError(std::optional<QString> text)
{
    // Unlike the threat lists, the error is set and stateChanged emitted even when the value has
    // not changed.
    m_initializationError = std::move(text);
    emit stateChanged();
}

void SecurityViewModel::trackClick(const QString& page, const QString& button) const
{
    if (!m_context.analyticsManager)
        return;
    // A click is a ClickButton event with a Success result, tagged with the page and button names.
    AnalyticsEventInfo event(QStringLiteral("ClickButton"), QStringLiteral("Success"),
                             m_context.analyticsManager->launchKind());
    event.page = page;
    event.button = button;
    m_context.analyticsManager->send(event.dictionary());
}

void SecurityViewModel::startScan()
{
    trackClick(securityPage, QStringLiteral("StartScan"));
    // Clears both the scan error and the initialization error, so the screen leaves its error
    // state while scanning.
    m_isScanning = true;
    m_hasScanError = false;
    m_scanErrorMessage.reset();
    m_initializationError.reset();
    emit stateChanged();
    log(QStringLiteral("🔍 Starting security scan from SecurityViewModel"));

    // A new run: the scan before it (cancelled or not) may still be winding
    // down; it keeps running but no longer writes anything here.
    startDetached(runScan(m_scanRun.restart()));
}

QCoro::Task<void> SecurityViewModel::runScan(CancellationToken token)
{
    const QPointer<SecurityViewModel> self(this);
    // Two scans never run over one service at once: the newer one starts
    // after the older one's end.
    AsyncMutex::Lock turn = co_await m_scanTurns.lock();
    // The view model may have been destroyed while this run waited its turn.
    if (!self)
        co_return;
    try {
        auto scanning = m_securityService->scan();
        const SecurityService::Outcome outcome = co_await scanning;
        if (!self)
            co_return;
        // An older run, replaced by a newer startScan, still finishes its token but writes
        // nothing.
        if (m_scanRun.isLatest(token)) {
            const auto summary = outcome.result.data.security();
            // A result without security data still counts as a completed scan: an empty
            // SecurityScanData is stored, so hasSecurityData becomes true.
            m_securityData = summary ? *summary : SecurityScanData{};
            m_scanCompletedAt = Date::now();
            m_isScanning = false;
            m_hasScanError = false;
            m_scanErrorMessage.reset();
            syncThreatsFromService();
            emit stateChanged();
            log(QStringLiteral("✅ Security scan completed: ") + QString::number(m_securityData->detectedThreats)
                + QStringLiteral(" threats"));
        }
        // Both the success and the failure path finish the token, whether or not the run is the
        // latest.
        m_scanRun.finish(token);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        if (m_scanRun.isLatest(token)) {
            m_isScanning = false;
            m_hasScanError = true;
            m_scanErrorMessage = errorMessage(error);
            emit stateChanged();
            if (m_context.analyticsManager) {
                const auto* scannerError = dynamic_cast<const MalwareScannerServiceError*>(&error);
                // Errors that are not scanner errors are reported with code 0.
                const int code = scannerError ? static_cast<int>(scannerError->errorCase()) : 0;
                m_context.analyticsManager->trackError(QStringLiteral("Scan"), QString::number(code),
                                                        QString::fromUtf8(error.what()),
                                                        QStringLiteral("SecurityScan"));
            }
            log(QStringLiteral("❌ Security scan failed: ") + QString::fromUtf8(error.what()));
        }
        m_scanRun.finish(token);
    }
}

void SecurityViewModel::cancelScan()
{
    // Does nothing, and records no click, unless a scan is running.
    if (!m_isScanning)
        return;
    trackClick(securityPage, QStringLiteral("CancelScan"));
    log(QStringLiteral("🛑 Cancelling Security Scan"));
    // The service aborts the engine's pass and writes the cancellation line
    // ("🛑 Scan Cancelled — User cancelled scan") on the security scan logger.
    m_securityService->cancelScan();
    // The flag drops at once, not when the scan task ends. The lists are re-read so the pages show
    // what the service holds after the abort.
    m_isScanning = false;
    syncThreatsFromService();
    emit stateChanged();
}

void SecurityViewModel::refreshQuarantine()
{
    // The task holds its own copy of the service pointer and never touches this view model.
    startDetached([service = m_securityService]() -> QCoro::Task<void> {
        auto refreshing = service->refreshQuarantinedThreats();
        co_await refreshing;
    });
}

// Checks in a fixed order, and the first match wins: error, scanning, unhandled threats,
// incomplete scan, quarantined items, then clean or initial. When not scanning, two new threats
// and one unscanned path give warning(2); with no new threats, the same scan gives error.
SecurityViewState SecurityViewModel::viewStateOf(bool hasScanError, bool hasInitializationError, bool isScanning,
                                                 const ThreatsUIModel& threats, const QuarantineUIModel& quarantine,
                                                 bool hasSecurityData, bool scanIncomplete)
{
    if (hasScanError || hasInitializationError)
        return SecurityViewState::error();
    if (isScanning)
        return SecurityViewState::scanning();
    if (const int unhandled = newThreatCount(threats); unhandled > 0)
        return SecurityViewState::warning(unhandled);
    // What the scan could not read may hold threats: the scan did not
    // complete, whatever it found elsewhere (its threats still come first).
    if (scanIncomplete)
        return SecurityViewState::error();
    const bool anyQuarantined = std::any_of(quarantine.threats.begin(), quarantine.threats.end(),
                                            [](const Threat& threat) { return threat.state == ThreatState::quarantined; });
    if (anyQuarantined)
        return SecurityViewState::attention();
    // A restored threat is back where it was found: nothing was removed.
    const auto restored = [](const Threat& threat) { return threat.state == ThreatState::restored; };
    const bool anyRestored = std::any_of(threats.threats.begin(), threats.threats.end(), restored)
                             || std::any_of(quarantine.threats.begin(), quarantine.threats.end(), restored);
    // Clean needs scan data and no restored threat in either list. Otherwise, for example with no
    // scan yet, the state is initial.
    return hasSecurityData && !anyRestored ? SecurityViewState::clean() : SecurityViewState::initial();
}

SecurityViewState SecurityViewModel::viewState() const
{
    return viewStateOf(m_hasScanError, m_initializationError.has_value(), m_isScanning, m_allThreats,
                       m_quarantinedThreats, m_securityData.has_value(),
                       m_securityData && !m_securityData->unscannedPaths.empty());
}

bool SecurityViewModel::hasResults() const
{
    // Results are new threats after a scan; without scan data, listed threats do not count.
    return m_securityData.has_value() && newThreatCount(m_allThreats) > 0;
}

std::optional<QString> SecurityViewModel::leaveGuardMessage() const
{
    // A running scan comes before ready results, so only one message is returned.
    if (m_isScanning)
        return QCoreApplication::translate("Security", "A Security scan is in progress. Leave this section?");
    if (hasResults())
        return QCoreApplication::translate("Security",
                                           "Scan results are ready. Leaving Security will discard them. Continue?");
    return std::nullopt;
}

void SecurityViewModel::reset()
{
    log(QStringLiteral("🔄 Resetting SecurityViewModel to initial state"));
    m_securityData.reset();
    m_scanCompletedAt.reset();
    m_isScanning = false;
    m_scanProgress = 0;
    m_hasScanError = false;
    // The all-threats list is emptied at once, while the quarantine list is re-read from the
    // service on a later turn, as published values are.
    m_allThreats = ThreatsUIModel{};
    emit allThreatsChanged();
    emit stateChanged();
    deliverLater([this] { setQuarantinedThreats(m_securityService->quarantinedThreats().value()); });
}

QString SecurityViewModel::errorMessage(const std::exception& error)
{
    // A scanner error gets a text for its case, with the library path, function name or code it
    // carries. An unnamed case gives the error's description, and any other exception gives its
    // own what() text.
    const auto* scannerError = dynamic_cast<const MalwareScannerServiceError*>(&error);
    if (!scannerError)
        return QString::fromUtf8(error.what());
    using Case = MalwareScannerServiceError::Case;
    switch (scannerError->errorCase()) {
    case Case::failedToLoadLibrary:
        return QStringLiteral("Failed to load dynamic library.\n\nPath: ") + scannerError->libraryPath()
            + QStringLiteral("\n\nError: ") + scannerError->error()
            + QStringLiteral("\n\nPlease ensure the malware scanner libraries are properly installed and accessible.");
    case Case::functionNotFound:
        return QStringLiteral("Required function '") + scannerError->functionName()
            + QStringLiteral("' not found in library.\n\nThe installed library may be incompatible or corrupted. "
                             "Please reinstall the malware scanner components.");
    case Case::failedToInitializeAntimalwareEngine:
        return QStringLiteral("Failed to initialize antimalware engine.\n\nError code: ")
            + QString::number(scannerError->code())
            + QStringLiteral("\n\nCheck that definition files are present and valid in the malware definitions directory.");
    case Case::failedToCreateQuarantineHandle:
        return QStringLiteral("Failed to create quarantine handle.\n\nError code: ") + QString::number(scannerError->code())
            + QStringLiteral("\n\nCheck quarantine directory permissions and disk space.");
    case Case::notInitialized:
        return QStringLiteral("Malware scanner is not initialized. Please restart the application.");
    default:
        return QStringLiteral("Malware scanner error: ") + scannerError->description();
    }
}
