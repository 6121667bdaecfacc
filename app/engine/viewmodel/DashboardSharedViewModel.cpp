/*
 * Coordinates the dashboard's scan and fix runs for the UI. It starts them on the scan and fix
 * engines, takes their status, step, progress and result reports, and passes each one to the flow
 * state. The flow state's change callback turns every change into Qt property signals and, for
 * status, into analytics. User actions arrive through handleAction, which picks cancel, rescan or
 * fix from the status current when it runs. The deferred starts check a QPointer first, so they do
 * nothing once the view model is gone, and the RAM optimiser's publishers are mirrored into
 * properties.
 */
#include "engine/viewmodel/DashboardSharedViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/DetachedTask.h"

#include <QPointer>

#include <utility>

namespace {

const QString dashboardPage = QStringLiteral("DashboardPage");

// Joins the row descriptions with ", " for log lines; an empty list gives an empty string.
QString rowIdentifiers(const std::vector<DashboardStep>& rows)
{
    QStringList names;
    for (const DashboardStep& row : rows)
        names << QString::fromStdString(row.id.description());
    return names.join(QStringLiteral(", "));
}

// The area order used by a full scan and a full fix: cleanup, performance, then security.
const std::vector<DashboardMainStep> allAreas{DashboardMainStep::cleanup, DashboardMainStep::performance,
                                              DashboardMainStep::security};

} // namespace

// The flow and both engines are built from m_storageService after it has been moved in, so this
// works only while m_storageService is declared before them in the class.
DashboardSharedViewModel::DashboardSharedViewModel(std::shared_ptr<DashboardStorageService> storageService,
                                                   std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                                   std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                                                   std::shared_ptr<DashboardSecurityServiceType> securityService,
                                                   std::shared_ptr<AnalyticsEventSending> analyticsManager,
                                                   std::shared_ptr<const TimeProviding> timeProvider,
                                                   std::shared_ptr<RAMOptimizingServiceType> ramOptimizingService,
                                                   QObject* parent)
    : QObject(parent)
    , m_scanSessionId(Uuid::random())
    , m_storageService(std::move(storageService))
    , m_flow(m_storageService, [this](EngineFlowState::Change what) { emitFlowChange(what); })
    , m_scanEngine(ScanEngine::create(m_storageService, cleanupService, performanceService, securityService))
    , m_fixEngine(FixEngine::create(m_storageService, cleanupService, performanceService, securityService))
    , m_analyticsManager(std::move(analyticsManager))
    , m_timeProvider(std::move(timeProvider))
    , m_ramOptimizingService(std::move(ramOptimizingService))
    , m_securityService(std::move(securityService))
{
    // Set here, before any scan or fix can be started from this object.
    m_scanEngine->setCoordinator(this);
    m_fixEngine->setCoordinator(this);

    // Without an optimiser, no subscription is made and the memory mirrors keep their initial
    // values.
    if (!m_ramOptimizingService)
        return;
    // The optimiser publishes on the main thread and gives its current value
    // first, so the mirrors hold its figures from here on.
    m_cancellables.push_back(m_ramOptimizingService->isAllocatingPurgeableMemoryPublisher().subscribe([this](bool value) {
        m_isAllocatingPurgeableMemory.set(value);
        emit isAllocatingPurgeableMemoryChanged();
    }));
    m_cancellables.push_back(m_ramOptimizingService->reclaimedMemoryPublisher().subscribe(
        [this](const std::optional<std::uint64_t>& value) {
            m_reclaimedMemory.set(value);
            emit reclaimedMemoryChanged();
        }));
    m_cancellables.push_back(
        m_ramOptimizingService->lastPurgeDatePublisher().subscribe([this](const std::optional<Date>& value) {
            m_lastPurgeDate.set(value);
            emit lastPurgeDateChanged();
        }));
}

DashboardSharedViewModel::~DashboardSharedViewModel() = default;

QCoro::Task<void> DashboardSharedViewModel::startScan()
{
    const AppLogger& log = DashboardLogger::viewModel();
    // The guard rests on m_isScanStarted. A cancel clears it, and so do the scanFailed,
    // scanCanceled and fixCompleted statuses. A completed scan leaves it set, so startScan is
    // ignored until one of those happens.
    if (m_isScanStarted) {
        log.info(QStringLiteral("⚠️ Scan already in progress, ignoring duplicate startScan() call"));
        co_return;
    }
    trackButtonClick(QStringLiteral("StartScan"), dashboardPage);
    // A full scan drops any pending review-clean comparison, so the next status report is applied
    // as given.
    m_statusBeforeReviewClean.reset();
    m_flow.beginScan(allAreas);
    log.info(QStringLiteral("📋 scanSteps initialized: ") + rowIdentifiers(scanSteps()));
    setIsScanStarted(true);

    // The local shared pointer keeps the engine alive across the await even if the view model is
    // destroyed meanwhile.
    const std::shared_ptr<ScanEngine> engine = m_scanEngine;
    auto starting = engine->startScan(std::nullopt);
    co_await starting;
}

void DashboardSharedViewModel::requestScan()
{
    // The task is handed to startDetached, so the caller cannot await the scan or see whether it
    // was ignored.
    startDetached(startScan());
}

void DashboardSharedViewModel::cancelScanFromScanningPage()
{
    trackButtonClick(QStringLiteral("CancelScan"), dashboardPage);
    m_scanEngine->cancelScan();
    // The flag is cleared at once, without waiting for the engine's canceled status, so a new scan
    // can be asked for right away.
    setIsScanStarted(false);
}

void DashboardSharedViewModel::startFix()
{
    // A refused start sends no click event and changes no state.
    if (!m_flow.acceptsFixStart()) {
        DashboardLogger::viewModel().info(QStringLiteral("⚠️ A scan or a fix is running, ignoring startFix() call"));
        return;
    }
    trackButtonClick(QStringLiteral("FixAllNow"), dashboardPage);
    m_statusBeforeReviewClean.reset();
    m_flow.beginFix(allAreas);
    DashboardLogger::viewModel().info(QStringLiteral("📋 fixSteps initialized: ") + rowIdentifiers(scanSteps()));
    // The full fix covers every area but limits cleanup to the junk-files sub-step and passes no
    // deletion selection.
    startFixLater(std::nullopt, GrandScanFixMode::automatic, CleanupFixScope::only({CleanupSubStepId::junkFiles}),
                  std::nullopt);
}

// The review-clean start records the status before the fix so that updateStatus can later decide
// what the page offers. It fixes cleanup alone and reports whether it started.
bool DashboardSharedViewModel::startFix(GrandScanFixMode mode, CleanupFixScope scope,
                                        std::optional<CleanupDeletionSelection> selection)
{
    if (!m_flow.acceptsFixStart())
        return false;
    m_statusBeforeReviewClean = scanStatus();
    m_flow.beginFix({DashboardMainStep::cleanup});
    // A missing selection becomes an empty one, whereas the full fix passes none.
    startFixLater(std::vector{DashboardMainStep::cleanup}, mode, std::move(scope),
                  selection.value_or(CleanupDeletionSelection{}));
    return true;
}

void DashboardSharedViewModel::startFixLater(std::optional<std::vector<DashboardMainStep>> steps,
                                             GrandScanFixMode mode, std::optional<CleanupFixScope> scope,
                                             std::optional<CleanupDeletionSelection> selection)
{
    // Started like a task: it runs once the caller has returned.
    const QPointer<DashboardSharedViewModel> self(this);
    startDetached(
        [self, steps = std::move(steps), mode, scope = std::move(scope),
         selection = std::move(selection)]() -> QCoro::Task<void> {
            // The view model may be gone by the time the deferred start runs; then nothing starts.
            if (!self)
                co_return;
            const std::shared_ptr<FixEngine> engine = self->m_fixEngine;
            auto starting = engine->startFix(steps, mode, scope, selection);
            co_await starting;
        },
        DetachedStart::afterCallerReturns);
}

void DashboardSharedViewModel::handleAction(std::function<void()> onCancel, std::function<void()> onCompleted)
{
    DashboardLogger::viewModel().info(QStringLiteral("🟢 handleAction called with status: ") + statusName(scanStatus()));
    const QPointer<DashboardSharedViewModel> self(this);
    startDetached(
        [self, onCancel = std::move(onCancel), onCompleted = std::move(onCompleted)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto acting = self->performAction(onCancel, onCompleted);
            co_await acting;
        },
        DetachedStart::afterCallerReturns);
}

// The action is chosen from the status at the time this runs, which can differ from the status
// handleAction logged, since the start is deferred.
QCoro::Task<void> DashboardSharedViewModel::performAction(std::function<void()> onCancel,
                                                          std::function<void()> onCompleted)
{
    const QPointer<DashboardSharedViewModel> self(this);
    const AppLogger& log = DashboardLogger::viewModel();
    switch (scanStatus()) {
    case ActionStatus::idle:
        break;
    case ActionStatus::scanning:
        log.info(QStringLiteral("🛑 Cancelling scan..."));
        trackButtonClick(QStringLiteral("CancelScan"), dashboardPage);
        m_scanEngine->cancelScan();
        setIsScanStarted(false);
        if (onCancel)
            onCancel();
        break;
    case ActionStatus::scanFailed:
    // Restarts the scan after a failed or canceled one; startScan's duplicate guard still applies.
    case ActionStatus::scanCanceled: {
        log.info(QStringLiteral("▶️ Starting scan from handleAction()..."));
        auto starting = startScan();
        co_await starting;
        break;
    }
    case ActionStatus::scanCompleted:
    case ActionStatus::fixFailed:
    case ActionStatus::fixCanceled:
        log.info(QStringLiteral("🧰 Starting fix..."));
        // startFix may still refuse, when the flow does not accept a fix start.
        startFix();
        break;
    case ActionStatus::fixing:
        log.info(QStringLiteral("🛑 Cancelling fix..."));
        trackButtonClick(QStringLiteral("CancelFix"), dashboardPage);
        m_fixEngine->cancelFix();
        break;
    case ActionStatus::fixCompleted: {
        log.info(QStringLiteral("✅ Fix completed – executing onCompleted()"));
        auto starting = startScan();
        co_await starting;
        // onCompleted runs only after the new scan has been awaited, and only if the view model
        // still exists.
        if (self && onCompleted)
            onCompleted();
        break;
    }
    }
}

void DashboardSharedViewModel::updateStatus(ActionStatus status)
{
    // The stored review-clean status is used up by the first report other than fixing, so only the
    // report that ends that clean is compared against it.
    if (m_statusBeforeReviewClean && status != ActionStatus::fixing) {
        const ActionStatus before = *std::exchange(m_statusBeforeReviewClean, std::nullopt);
        // Only where what remains decides the page's status does it wait
        // for the findings to be read back.
        if (status == ActionStatus::fixCompleted
            && statusAfterReviewClean(before, status, true) != statusAfterReviewClean(before, status, false)) {
            // Comparing the outcome for both values of what remains shows whether it matters.
            // Before scanCompleted, an ended fixCompleted becomes scanCompleted when something
            // remains and fixCompleted otherwise, so the findings must be read back first and
            // settleReviewClean sets the status later. Before idle, both give fixCompleted and the
            // status is set below.
            setIsScanStarted(false);
            const QPointer<DashboardSharedViewModel> self(this);
            startDetached(
                [self, before]() -> QCoro::Task<void> {
                    if (!self)
                        co_return;
                    auto settling = self->settleReviewClean(before);
                    co_await settling;
                },
                DetachedStart::afterCallerReturns);
            return;
        }
    }
    m_flow.setStatus(status);
    // Of the ending statuses, only these clear the flag; scanCompleted, fixFailed and fixCanceled
    // leave it as it is.
    if (status == ActionStatus::scanFailed || status == ActionStatus::scanCanceled
        || status == ActionStatus::fixCompleted)
        setIsScanStarted(false);
}

void DashboardSharedViewModel::updateStepState(const DashboardStepId& id, StepState state)
{
    m_flow.updateStepState(id, state);
}

void DashboardSharedViewModel::updateStepProgress(const DashboardStepId& id, double progress)
{
    m_flow.updateStepProgress(id, progress);
}

void DashboardSharedViewModel::updateOverallProgress(double progress)
{
    m_flow.updateOverallProgress(progress);
}

void DashboardSharedViewModel::storeStepResult(const StepResult& result)
{
    m_flow.storeStepResult(result);
}

void DashboardSharedViewModel::setScanSessionId(const Uuid& id)
{
    m_scanSessionId.set(id);
    emit scanSessionIdChanged();
}

void DashboardSharedViewModel::setIsScanStarted(bool started)
{
    // Emits only on a real change, so repeated calls do not notify the UI.
    if (m_isScanStarted == started)
        return;
    m_isScanStarted = started;
    emit isScanStartedChanged();
}

void DashboardSharedViewModel::emitFlowChange(EngineFlowState::Change what)
{
    using Change = EngineFlowState::Change;
    switch (what) {
    case Change::status:
        emit scanStatusChanged();
        // currentProgress is re-emitted on a status change and on either progress change, as its
        // value can change with each.
        emit currentProgressChanged();
        // Statuses set through setScanStatusUntracked still emit their signals but send no
        // analytics event.
        if (m_tracksStatusChanges)
            handleStatusChange(m_flow.previousStatus());
        break;
    case Change::steps: emit scanStepsChanged(); break;
    case Change::results: emit scanResultsChanged(); break;
    case Change::scanProgress:
        emit scanProgressChanged();
        emit currentProgressChanged();
        break;
    case Change::fixProgress:
        emit fixProgressChanged();
        emit currentProgressChanged();
        break;
    case Change::currentStep: emit currentStepIdChanged(); break;
    case Change::cleanupGroups: emit cleanupGroupsChanged(); break;
    }
}

QVariantList DashboardSharedViewModel::scanStepRows() const
{
    QVariantList rows;
    for (const DashboardStep& step : scanSteps()) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), QString::fromStdString(step.id.description()));
        row.insert(QStringLiteral("state"), QString::fromUtf8(rawValue(step.state)));
        // A step without progress gives an invalid QVariant, which QML reads as undefined.
        row.insert(QStringLiteral("progress"), step.progress ? QVariant(*step.progress) : QVariant());
        rows.append(row);
    }
    return rows;
}

QString DashboardSharedViewModel::currentStepIdText() const
{
    // An empty string when no step is current.
    return currentStepId() ? QString::fromStdString(currentStepId()->description()) : QString();
}

QVariant DashboardSharedViewModel::reclaimedMemoryValue() const
{
    // An invalid QVariant when no figure is known, while a figure of 0 stays a valid 0.
    return reclaimedMemory() ? QVariant::fromValue<quint64>(*reclaimedMemory()) : QVariant();
}

QDateTime DashboardSharedViewModel::lastPurgeDateValue() const
{
    // An invalid QDateTime when no purge date is known.
    return lastPurgeDate() ? lastPurgeDate()->toQDateTime() : QDateTime();
}
