#include "engine/viewmodel/DashboardSharedViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/DetachedTask.h"

#include <QPointer>

#include <utility>

namespace {

const QString dashboardPage = QStringLiteral("DashboardPage");

QString rowIdentifiers(const std::vector<DashboardStep>& rows)
{
    QStringList names;
    for (const DashboardStep& row : rows)
        names << QString::fromStdString(row.id.description());
    return names.join(QStringLiteral(", "));
}

const std::vector<DashboardMainStep> allAreas{DashboardMainStep::cleanup, DashboardMainStep::performance,
                                              DashboardMainStep::security};

} // namespace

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
    , m_scanEngine(ScanEngine::create(m_storageService, cleanupService, performanceService, securityService))
    , m_fixEngine(FixEngine::create(m_storageService, cleanupService, performanceService, securityService))
    , m_analyticsManager(std::move(analyticsManager))
    , m_timeProvider(std::move(timeProvider))
    , m_overallProgressLogger(DashboardLogger::sharedViewModel(), 1)
    , m_ramOptimizingService(std::move(ramOptimizingService))
    , m_securityService(std::move(securityService))
{
    m_scanEngine->setCoordinator(this);
    m_fixEngine->setCoordinator(this);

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
    if (m_isScanStarted) {
        log.info(QStringLiteral("⚠️ Scan already in progress, ignoring duplicate startScan() call"));
        co_return;
    }
    trackButtonClick(QStringLiteral("StartScan"), dashboardPage);
    m_statusBeforeReviewClean.reset();
    setScanProgress(0.0);
    setScanStatus(ActionStatus::scanning);
    setScanSteps(freshRows(DashboardOperationType::scan, allAreas));
    log.info(QStringLiteral("📋 scanSteps initialized: ") + rowIdentifiers(scanSteps()));
    setIsScanStarted(true);

    const std::shared_ptr<ScanEngine> engine = m_scanEngine;
    auto starting = engine->startScan(std::nullopt);
    co_await starting;
}

void DashboardSharedViewModel::requestScan()
{
    startDetached(startScan());
}

void DashboardSharedViewModel::cancelScanFromScanningPage()
{
    trackButtonClick(QStringLiteral("CancelScan"), dashboardPage);
    m_scanEngine->cancelScan();
    setIsScanStarted(false);
}

void DashboardSharedViewModel::startFix()
{
    trackButtonClick(QStringLiteral("FixAllNow"), dashboardPage);
    m_statusBeforeReviewClean.reset();
    setFixProgress(0.0);
    setScanStatus(ActionStatus::fixing);
    setScanSteps(freshRows(DashboardOperationType::fix, allAreas));
    DashboardLogger::viewModel().info(QStringLiteral("📋 fixSteps initialized: ") + rowIdentifiers(scanSteps()));
    startFixLater(std::nullopt, GrandScanFixMode::automatic, CleanupFixScope::only({CleanupSubStepId::junkFiles}),
                  std::nullopt);
}

bool DashboardSharedViewModel::startFix(GrandScanFixMode mode, CleanupFixScope scope,
                                        std::optional<CleanupDeletionSelection> selection)
{
    if (!acceptsReviewClean(scanStatus()))
        return false;
    m_statusBeforeReviewClean = scanStatus();
    setScanProgress(0.0);
    setFixProgress(0.0);
    setScanStatus(ActionStatus::fixing);
    setScanSteps(freshRows(DashboardOperationType::fix, {DashboardMainStep::cleanup}));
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
        if (self && onCompleted)
            onCompleted();
        break;
    }
    }
}

void DashboardSharedViewModel::updateStatus(ActionStatus status)
{
    if (m_statusBeforeReviewClean && status != ActionStatus::fixing) {
        const ActionStatus before = *std::exchange(m_statusBeforeReviewClean, std::nullopt);
        // Only where what remains decides the page's status does it wait
        // for the findings to be read back.
        if (status == ActionStatus::fixCompleted
            && statusAfterReviewClean(before, status, true) != statusAfterReviewClean(before, status, false)) {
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
    setScanStatus(status);
    if (status == ActionStatus::scanFailed || status == ActionStatus::scanCanceled
        || status == ActionStatus::fixCompleted)
        setIsScanStarted(false);
}

void DashboardSharedViewModel::updateStepState(const DashboardStepId& id, StepState state)
{
    std::vector<DashboardStep> rows = scanSteps();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const DashboardStep& step) { return step.id == id; });
    if (row == rows.end())
        return;
    row->state = state;
    setScanSteps(std::move(rows));

    if (state == StepState::inProgress) {
        m_currentStepId.set(id);
        emit currentStepIdChanged();
    }
    if (id.type == DashboardOperationType::scan && state == StepState::inProgress
        && scanStatus() != ActionStatus::scanning)
        setScanStatus(ActionStatus::scanning);
    if (id.step == DashboardMainStep::cleanup && state == StepState::completed) {
        const QPointer<DashboardSharedViewModel> self(this);
        startDetached(
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto loading = self->loadCleanupPayloadAfterScan();
                co_await loading;
            },
            DetachedStart::afterCallerReturns);
    }
}

void DashboardSharedViewModel::updateStepProgress(const DashboardStepId& id, double progress)
{
    std::vector<DashboardStep> rows = scanSteps();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const DashboardStep& step) { return step.id == id; });
    if (row == rows.end())
        return;
    row->progress = progress;
    setScanSteps(std::move(rows));
}

void DashboardSharedViewModel::updateOverallProgress(double progress)
{
    if (scanStatus() == ActionStatus::fixing) {
        m_overallProgressLogger.log(QStringLiteral("Fix"), progress);
        setFixProgress(progress);
    } else if (scanStatus() == ActionStatus::scanning) {
        m_overallProgressLogger.log(QStringLiteral("Scan"), progress);
        setScanProgress(progress);
    }
}

void DashboardSharedViewModel::storeStepResult(const StepResult& result)
{
    std::vector<StepResult> results = scanResults();
    const auto existing = std::find_if(results.begin(), results.end(),
                                       [&](const StepResult& stored) { return stored.stepId == result.stepId; });
    if (existing != results.end())
        *existing = result;
    else
        results.push_back(result);
    m_scanResults.set(std::move(results));
    emit scanResultsChanged();
}

QCoro::Task<void> DashboardSharedViewModel::loadCleanupPayloadAfterScan()
{
    const QPointer<DashboardSharedViewModel> self(this);
    const std::shared_ptr<DashboardStorageService> storage = m_storageService;
    const AppLogger& log = DashboardLogger::viewModel();
    log.info(QStringLiteral("Scan completed — loading payload..."));

    auto loading = storage->loadCleanupFixPayload();
    const std::optional<CleanupFixPayload> payload = co_await loading;
    if (!self)
        co_return;
    if (!payload) {
        log.warning(QStringLiteral("payload not found after scan completion"));
        co_return;
    }
    m_junkGroups.set(payload->junk);
    m_largeOldGroups.set(payload->largeOld);
    m_duplicateGroups.set(payload->duplicates);
    emit cleanupGroupsChanged();
    log.info(QStringList{QStringLiteral("📦 Cleanup payload loaded:"),
                         QStringLiteral("• junk=%1").arg(payload->junk.size()),
                         QStringLiteral("• largeOld=%1").arg(payload->largeOld.size()),
                         QStringLiteral("• duplicates=%1").arg(payload->duplicates.size())});
}

double DashboardSharedViewModel::currentProgress() const
{
    switch (scanStatus()) {
    case ActionStatus::fixing: return fixProgress();
    case ActionStatus::scanning: return scanProgress();
    default: return 0.0;
    }
}

void DashboardSharedViewModel::setScanSessionId(const Uuid& id)
{
    m_scanSessionId.set(id);
    emit scanSessionIdChanged();
}

void DashboardSharedViewModel::setIsScanStarted(bool started)
{
    if (m_isScanStarted == started)
        return;
    m_isScanStarted = started;
    emit isScanStartedChanged();
}

void DashboardSharedViewModel::setScanStatus(ActionStatus status)
{
    const ActionStatus previous = scanStatus();
    m_scanStatus.set(status);
    emit scanStatusChanged();
    emit currentProgressChanged();
    handleStatusChange(previous);
}

void DashboardSharedViewModel::setScanSteps(std::vector<DashboardStep> steps)
{
    m_scanSteps.set(std::move(steps));
    emit scanStepsChanged();
}

void DashboardSharedViewModel::setScanProgress(double progress)
{
    m_scanProgress.set(progress);
    emit scanProgressChanged();
    emit currentProgressChanged();
}

void DashboardSharedViewModel::setFixProgress(double progress)
{
    m_fixProgress.set(progress);
    emit fixProgressChanged();
    emit currentProgressChanged();
}

std::vector<DashboardStep> DashboardSharedViewModel::freshRows(DashboardOperationType operation,
                                                               std::vector<DashboardMainStep> areas) const
{
    std::vector<DashboardStep> rows;
    for (DashboardMainStep area : areas)
        rows.push_back(DashboardStep{DashboardStepId{operation, area}, StepState::idle, 0.0});
    return rows;
}

QString DashboardSharedViewModel::statusName(ActionStatus status)
{
    switch (status) {
    case ActionStatus::idle: return QStringLiteral("idle");
    case ActionStatus::scanning: return QStringLiteral("scanning");
    case ActionStatus::scanFailed: return QStringLiteral("scanFailed");
    case ActionStatus::scanCompleted: return QStringLiteral("scanCompleted");
    case ActionStatus::scanCanceled: return QStringLiteral("scanCanceled");
    case ActionStatus::fixing: return QStringLiteral("fixing");
    case ActionStatus::fixCompleted: return QStringLiteral("fixCompleted");
    case ActionStatus::fixFailed: return QStringLiteral("fixFailed");
    case ActionStatus::fixCanceled: return QStringLiteral("fixCanceled");
    }
    return {};
}

QVariantList DashboardSharedViewModel::scanStepRows() const
{
    QVariantList rows;
    for (const DashboardStep& step : scanSteps()) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), QString::fromStdString(step.id.description()));
        row.insert(QStringLiteral("state"), QString::fromUtf8(rawValue(step.state)));
        row.insert(QStringLiteral("progress"), step.progress ? QVariant(*step.progress) : QVariant());
        rows.append(row);
    }
    return rows;
}

QString DashboardSharedViewModel::currentStepIdText() const
{
    return currentStepId() ? QString::fromStdString(currentStepId()->description()) : QString();
}

QVariant DashboardSharedViewModel::reclaimedMemoryValue() const
{
    return reclaimedMemory() ? QVariant::fromValue<quint64>(*reclaimedMemory()) : QVariant();
}

QDateTime DashboardSharedViewModel::lastPurgeDateValue() const
{
    return lastPurgeDate() ? lastPurgeDate()->toQDateTime() : QDateTime();
}
