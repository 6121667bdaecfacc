#include "CleanupSharedViewModel.h"

#include "cleanup/CleanupError.h"
#include "engine/logging/DashboardLogger.h"
#include "engine/storage/DashboardStorageService.h"
#include "shared/analytics/AnalyticsEventInfo.h"
#include "shared/async/DetachedTask.h"
#include "shared/async/ThreadPoolWork.h"

#include <QPointer>

#include <algorithm>

namespace {

const std::vector<DashboardMainStep> cleanupOnly{DashboardMainStep::cleanup};

QString capitalisedWord(std::string_view raw)
{
    const QString text = QString::fromLatin1(raw.data(), qsizetype(raw.size())).toLower();
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString areaName(DashboardMainStep step)
{
    const std::string_view raw = rawValue(step);
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

} // namespace

CleanupSharedViewModel::CleanupSharedViewModel(std::shared_ptr<DashboardStorageService> storageService,
                                               std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                               std::shared_ptr<const FileSystemServiceProviding> fileSystemService,
                                               std::shared_ptr<AnalyticsEventSending> analyticsManager,
                                               QObject* parent)
    : QObject(parent)
    , m_storageService(std::move(storageService))
    , m_scanEngine(ScanEngine::create(m_storageService, cleanupService, nullptr, nullptr))
    , m_fixEngine(FixEngine::create(m_storageService, cleanupService, nullptr, nullptr))
    , m_fileSystemService(std::move(fileSystemService))
    , m_analyticsManager(std::move(analyticsManager))
    , m_overallProgressLogger(DashboardLogger::sharedViewModel(), 1)
{
    m_scanEngine->setCoordinator(this);
    m_fixEngine->setCoordinator(this);
}

CleanupSharedViewModel::~CleanupSharedViewModel() = default;

DashboardStep CleanupSharedViewModel::cleanupScanStep()
{
    return DashboardStep{DashboardStepId{DashboardOperationType::scan, DashboardMainStep::cleanup}, StepState::idle, 0.0};
}

DashboardStep CleanupSharedViewModel::cleanupFixStep()
{
    return DashboardStep{DashboardStepId{DashboardOperationType::fix, DashboardMainStep::cleanup}, StepState::idle, 0.0};
}

std::optional<CleanupScanData> CleanupSharedViewModel::cleanupScanData() const
{
    if (ignoreHistory())
        return std::nullopt;
    const auto& results = scanResults();
    const auto last = std::find_if(results.rbegin(), results.rend(),
                                   [](const StepResult& result) { return result.stepId == DashboardMainStep::cleanup; });
    if (last == results.rend())
        return std::nullopt;
    if (const CleanupScanData* data = last->data.cleanup())
        return *data;
    return std::nullopt;
}

std::optional<StepResult> CleanupSharedViewModel::latestCleanupResult() const
{
    if (ignoreHistory())
        return std::nullopt;
    for (const StepResult& result : scanResults()) {
        if (result.stepId == DashboardMainStep::cleanup)
            return result;
    }
    return std::nullopt;
}

std::optional<DashboardStep> CleanupSharedViewModel::currentCleanupStep() const
{
    const auto firstWith = [this](DashboardOperationType type) -> std::optional<DashboardStep> {
        for (const DashboardStep& step : scanSteps()) {
            if (step.id == DashboardStepId{type, DashboardMainStep::cleanup})
                return step;
        }
        return std::nullopt;
    };
    switch (scanStatus()) {
    case ActionStatus::scanning:
    case ActionStatus::scanFailed:
    case ActionStatus::scanCompleted:
    case ActionStatus::scanCanceled:
        if (auto step = firstWith(DashboardOperationType::scan))
            return step;
        break;
    case ActionStatus::fixing:
    case ActionStatus::fixCompleted:
    case ActionStatus::fixFailed:
    case ActionStatus::fixCanceled:
        if (auto step = firstWith(DashboardOperationType::fix))
            return step;
        break;
    case ActionStatus::idle: break;
    }
    if (auto step = firstWith(DashboardOperationType::scan))
        return step;
    return firstWith(DashboardOperationType::fix);
}

QCoro::Task<void> CleanupSharedViewModel::startScan()
{
    trackButtonClick(QStringLiteral("StartScan"), QString::fromLatin1(pageName));
    m_ignoreHistory.set(false);
    std::vector<StepResult> results = scanResults();
    std::erase_if(results, [](const StepResult& result) { return result.stepId == DashboardMainStep::cleanup; });
    setScanResults(std::move(results));
    setScanProgress(0.0);
    setScanStatus(ActionStatus::scanning);
    setScanSteps({cleanupScanStep()});
    DashboardLogger::sharedViewModel().info(QStringLiteral("▶️ Starting Scan — step=cleanup"));

    const std::shared_ptr<ScanEngine> engine = m_scanEngine;
    auto starting = engine->startScan(cleanupOnly);
    co_await starting;
}

bool CleanupSharedViewModel::autoFixJunk()
{
    return startClean(CleanupSubStepId::junkFiles, GrandScanFixMode::automatic, {});
}

bool CleanupSharedViewModel::cleanSelectedDuplicates(std::vector<FileUrl> urls, std::vector<std::string> setsLosingEveryCopy)
{
    if (urls.empty())
        return false;
    return startClean(CleanupSubStepId::duplicateFiles, GrandScanFixMode::manual,
                      {{}, {}, std::move(urls), std::move(setsLosingEveryCopy)});
}

bool CleanupSharedViewModel::cleanSelectedJunk(std::vector<JunkFileGroup> groups)
{
    if (groups.empty())
        return false;
    return startClean(CleanupSubStepId::junkFiles, GrandScanFixMode::manual, {std::move(groups), {}, {}, {}});
}

bool CleanupSharedViewModel::cleanSelectedLargeOld(std::vector<FileUrl> urls)
{
    if (urls.empty())
        return false;
    return startClean(CleanupSubStepId::largeAndOldFiles, GrandScanFixMode::manual, {{}, std::move(urls), {}, {}});
}

bool CleanupSharedViewModel::startClean(CleanupSubStepId subStep, GrandScanFixMode mode,
                                        CleanupDeletionSelection selection)
{
    if (!acceptsReviewClean(scanStatus()))
        return false;
    trackButtonClick(QStringLiteral("CleanJunkFiles"), QString::fromLatin1(pageName));
    m_ignoreHistory.set(false);
    setScanProgress(0.0);
    setFixProgress(0.0);
    setScanStatus(ActionStatus::fixing);
    setScanSteps({cleanupFixStep()});
    startFixLater(mode, subStep, std::move(selection));
    return true;
}

void CleanupSharedViewModel::startFixLater(GrandScanFixMode mode, CleanupSubStepId subStep,
                                           CleanupDeletionSelection selection)
{
    // Started like a task: it runs once the caller has returned.
    const QPointer<CleanupSharedViewModel> self(this);
    startDetached(
        [self, mode, subStep, selection = std::move(selection)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            const std::shared_ptr<FixEngine> engine = self->m_fixEngine;
            auto starting = engine->startFix(cleanupOnly, mode, CleanupFixScope::only({subStep}), selection);
            co_await starting;
        },
        DetachedStart::afterCallerReturns);
}

void CleanupSharedViewModel::resetScanState()
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("🔁 resetScanState() called"));
    m_ignoreHistory.set(true);
    setScanStatus(ActionStatus::idle);
    setScanSteps({});
    setScanResults({});
    setScanProgress(0.0);
    setFixProgress(0.0);
    setCurrentStepId(std::nullopt);
    m_overallProgressLogger = ScanProgressLogger(DashboardLogger::sharedViewModel(), 1);
    m_junkGroups.set({});
    m_largeOldGroups.set({});
    m_duplicateGroups.set({});
    emit cleanupGroupsChanged();
    m_junkVersion.set(0);
    m_largeOldVersion.set(0);
    m_duplicateVersion.set(0);
    // The storage outlives this object for as long as the task needs it.
    // Only the section's own payloads go: the history file is every section's
    // record of the last scan (the dashboard greets the user from it), and the
    // section already ignores it until its next start.
    startDetached(
        [storage = m_storageService]() -> QCoro::Task<void> {
            auto clearingPayloads = storage->clearAllFixPayloads();
            co_await clearingPayloads;
        },
        DetachedStart::afterCallerReturns);
}

QCoro::Task<std::optional<DiskSpace>> CleanupSharedViewModel::getDiskSpace()
{
    const std::shared_ptr<const FileSystemServiceProviding> fileSystem = m_fileSystemService;
    QString failure;
    try {
        if (!fileSystem)
            throw CleanupError(CleanupError::Kind::diskSpaceUnavailable);
        auto reading = runInThreadPool([fileSystem] { return fileSystem->getDiskSpace(); });
        const std::optional<DiskSpace> space = co_await reading;
        if (space)
            co_return space;
        throw CleanupError(CleanupError::Kind::diskSpaceUnavailable);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    DashboardLogger::viewModel().error(QStringLiteral("❌ Failed to get disk space: ") + failure);
    co_return std::nullopt;
}

void CleanupSharedViewModel::trackButtonClick(const QString& button, const QString& page)
{
    if (!m_analyticsManager)
        return;
    AnalyticsEventInfo event(QStringLiteral("ClickButton"), QStringLiteral("Success"), m_analyticsManager->launchKind());
    event.button = button;
    event.page = page;
    m_analyticsManager->send(event.dictionary());
}

void CleanupSharedViewModel::updateStatus(ActionStatus status)
{
    setScanStatus(status);
}

void CleanupSharedViewModel::updateStepState(const DashboardStepId& id, StepState state)
{
    std::vector<DashboardStep> steps = scanSteps();
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const DashboardStep& row) { return row.id == id; });
    if (step == steps.end())
        return;
    step->state = state;
    setScanSteps(std::move(steps));
    setCurrentStepId(id);
    if (id.type == DashboardOperationType::scan && state == StepState::inProgress
        && scanStatus() != ActionStatus::scanning)
        setScanStatus(ActionStatus::scanning);

    const std::string_view stateRaw = rawValue(state);
    DashboardLogger::sharedViewModel().info(
        QStringLiteral("🔁 [%1] Step %2 state → %3")
            .arg(id.type == DashboardOperationType::fix ? QStringLiteral("Fix") : QStringLiteral("Scan"),
                 areaName(id.step), QString::fromLatin1(stateRaw.data(), qsizetype(stateRaw.size()))));
    if (id.step == DashboardMainStep::cleanup && state == StepState::completed) {
        const QPointer<CleanupSharedViewModel> self(this);
        startDetached(
            [self]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto loading = self->loadPayload();
                co_await loading;
            },
            DetachedStart::afterCallerReturns);
    }
}

void CleanupSharedViewModel::updateStepProgress(const DashboardStepId& id, double progress)
{
    std::vector<DashboardStep> steps = scanSteps();
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const DashboardStep& row) { return row.id == id; });
    if (step == steps.end())
        return;
    step->progress = progress;
    setScanSteps(std::move(steps));
}

void CleanupSharedViewModel::updateOverallProgress(double progress)
{
    if (scanStatus() == ActionStatus::fixing) {
        m_overallProgressLogger.log(QStringLiteral("Fix"), progress);
        setFixProgress(progress);
    } else if (scanStatus() == ActionStatus::scanning) {
        m_overallProgressLogger.log(QStringLiteral("Scan"), progress);
        setScanProgress(progress);
    }
}

void CleanupSharedViewModel::storeStepResult(const StepResult& result)
{
    std::vector<StepResult> results = scanResults();
    const auto existing = std::find_if(results.begin(), results.end(),
                                       [&](const StepResult& stored) { return stored.stepId == result.stepId; });
    if (existing != results.end())
        *existing = result;
    else
        results.push_back(result);
    setScanResults(std::move(results));
    DashboardLogger::sharedViewModel().info(
        QStringLiteral("📦 [%1] Step %2 -> %3")
            .arg(scanStatus() == ActionStatus::fixing ? QStringLiteral("Fix") : QStringLiteral("Scan"),
                 areaName(result.stepId), capitalisedWord(rawValue(result.state))));
}

QCoro::Task<void> CleanupSharedViewModel::loadPayload()
{
    const QPointer<CleanupSharedViewModel> self(this);
    const std::shared_ptr<DashboardStorageService> storage = m_storageService;
    const AppLogger& log = DashboardLogger::viewModel();
    log.info(QStringLiteral("✅ Cleanup scan completed — loading payload..."));
    auto loading = storage->loadCleanupFixPayload();
    const std::optional<CleanupFixPayload> payload = co_await loading;
    if (!self)
        co_return;
    if (!payload) {
        log.warning(QStringLiteral("⚠️ Cleanup payload not found after scan completion"));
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

void CleanupSharedViewModel::setScanStatus(ActionStatus status)
{
    m_scanStatus.set(status);
    emit scanStatusChanged();
}

void CleanupSharedViewModel::setScanSteps(std::vector<DashboardStep> steps)
{
    m_scanSteps.set(std::move(steps));
    emit scanStepsChanged();
}

void CleanupSharedViewModel::setScanResults(std::vector<StepResult> results)
{
    m_scanResults.set(std::move(results));
    emit scanResultsChanged();
}

void CleanupSharedViewModel::setScanProgress(double progress)
{
    m_scanProgress.set(progress);
    emit scanProgressChanged();
}

void CleanupSharedViewModel::setFixProgress(double progress)
{
    m_fixProgress.set(progress);
    emit fixProgressChanged();
}

void CleanupSharedViewModel::setCurrentStepId(std::optional<DashboardStepId> id)
{
    m_currentStepId.set(std::move(id));
    emit currentStepIdChanged();
}

QString CleanupSharedViewModel::statusName(ActionStatus status)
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
