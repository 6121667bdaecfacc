/*
 * Runs the Cleanup page's own scan and clean and exposes their state. The engine flow state holds
 * the status, steps, results, progress and grouped findings. The two engines report back through
 * the coordinator methods here, which forward each report into the flow. The flow's change
 * callback re-emits each kind of change as a Qt signal. User actions first update the flow and the
 * history flag, then hand the work to an engine or to storage; the cleans and the payload clear
 * run only after the caller returns.
 */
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

// Every scan and fix here is limited to this single area.
const std::vector<DashboardMainStep> cleanupOnly{DashboardMainStep::cleanup};

// Lower-cases the whole text, then upper-cases its first letter. For example, "fAILED" becomes
// "Failed"; an empty input stays empty.
QString capitalisedWord(std::string_view raw)
{
    const QString text = QString::fromLatin1(raw.data(), qsizetype(raw.size())).toLower();
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// The step's raw name as is, used in log lines.
QString areaName(DashboardMainStep step)
{
    const std::string_view raw = rawValue(step);
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

} // namespace

// Members initialise in declaration order, so m_storageService already holds the moved pointer
// when the flow and both engines take it. The cleanup service pointer is copied into both engines.
CleanupSharedViewModel::CleanupSharedViewModel(std::shared_ptr<DashboardStorageService> storageService,
                                               std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                                               std::shared_ptr<const FileSystemServiceProviding> fileSystemService,
                                               std::shared_ptr<AnalyticsEventSending> analyticsManager,
                                               QObject* parent)
    : QObject(parent)
    , m_storageService(std::move(storageService))
    , m_flow(m_storageService, [this](EngineFlowState::Change what) { emitFlowChange(what); })
    , m_scanEngine(ScanEngine::create(m_storageService, cleanupService, nullptr, nullptr))
    , m_fixEngine(FixEngine::create(m_storageService, cleanupService, nullptr, nullptr))
    , m_fileSystemService(std::move(fileSystemService))
    , m_analyticsManager(std::move(analyticsManager))
{
    // The engines get their coordinator only after construction, once this object is complete.
    m_scanEngine->setCoordinator(this);
    m_fixEngine->setCoordinator(this);
}

CleanupSharedViewModel::~CleanupSharedViewModel() = default;

DashboardStep CleanupSharedViewModel::cleanupScanStep()
{
    return EngineFlowState::freshRow(DashboardOperationType::scan, DashboardMainStep::cleanup);
}

DashboardStep CleanupSharedViewModel::cleanupFixStep()
{
    return EngineFlowState::freshRow(DashboardOperationType::fix, DashboardMainStep::cleanup);
}

// While history is ignored (after a reset), nothing is reported. Otherwise the search runs from
// the end, so the last cleanup entry wins. A cleanup entry whose data is not the cleanup case also
// yields none.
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
    // Returns the first cleanup entry in result order.
    for (const StepResult& result : scanResults()) {
        if (result.stepId == DashboardMainStep::cleanup)
            return result;
    }
    return std::nullopt;
}

// The status picks which row to prefer, and the fallback below covers a missing row. For example,
// while fixing with no fix row present, the scan row is returned; with neither row present, the
// result is none.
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

// The order matters: history is un-ignored and old cleanup results are removed before the flow
// enters the scan, so the page never shows stale findings during it. The local shared_ptr keeps
// the engine alive across the suspension.
QCoro::Task<void> CleanupSharedViewModel::startScan()
{
    trackButtonClick(QStringLiteral("StartScan"), QString::fromLatin1(pageName));
    m_ignoreHistory.set(false);
    m_flow.removeResults(DashboardMainStep::cleanup);
    m_flow.beginScan(cleanupOnly);
    DashboardLogger::sharedViewModel().info(QStringLiteral("▶️ Starting Scan — step=cleanup"));

    const std::shared_ptr<ScanEngine> engine = m_scanEngine;
    auto starting = engine->startScan(cleanupOnly);
    co_await starting;
}

// Automatic mode with an empty selection: the engine picks what to clean.
bool CleanupSharedViewModel::autoFixJunk()
{
    return startClean(CleanupSubStepId::junkFiles, GrandScanFixMode::automatic, {});
}

// The selection's fields are positional: junk groups, large-and-old URLs, duplicate URLs, then
// duplicate sets losing every copy.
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

// The flow check comes first, so a refused call sends no event and changes no state. Every
// accepted clean is tracked under the same button name. The flow enters the fix before the
// deferred engine start, so it already shows the fix when the caller returns.
bool CleanupSharedViewModel::startClean(CleanupSubStepId subStep, GrandScanFixMode mode,
                                        CleanupDeletionSelection selection)
{
    if (!m_flow.acceptsFixStart())
        return false;
    trackButtonClick(QStringLiteral("CleanJunkFiles"), QString::fromLatin1(pageName));
    m_ignoreHistory.set(false);
    m_flow.beginFix(cleanupOnly);
    startFixLater(mode, subStep, std::move(selection));
    return true;
}

// The QPointer lets the deferred task detect that this view model was destroyed before it ran; in
// that case it does nothing. The selection is moved into the task, and the engine pointer is
// copied so the engine outlives the suspension.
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

// The history flag is set before the flow reset, so cleanupScanData and latestCleanupResult report
// none from this point until the next scan or clean.
void CleanupSharedViewModel::resetScanState()
{
    DashboardLogger::sharedViewModel().info(QStringLiteral("🔁 resetScanState() called"));
    m_ignoreHistory.set(true);
    m_flow.reset();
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

// A missing service and an unreadable volume both throw the same error. The catch turns that
// error, or any other standard exception raised here, into one log line and an empty result. The
// service pointer is copied so the thread-pool job holds its own reference.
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

// Without an analytics manager, clicks are silently dropped.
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
    m_flow.setStatus(status);
}

// A log line is written only when the flow reports that it applied the state.
void CleanupSharedViewModel::updateStepState(const DashboardStepId& id, StepState state)
{
    if (!m_flow.updateStepState(id, state))
        return;
    const std::string_view stateRaw = rawValue(state);
    DashboardLogger::sharedViewModel().info(
        QStringLiteral("🔁 [%1] Step %2 state → %3")
            .arg(id.type == DashboardOperationType::fix ? QStringLiteral("Fix") : QStringLiteral("Scan"),
                 areaName(id.step), QString::fromLatin1(stateRaw.data(), qsizetype(stateRaw.size()))));
}

void CleanupSharedViewModel::updateStepProgress(const DashboardStepId& id, double progress)
{
    m_flow.updateStepProgress(id, progress);
}

void CleanupSharedViewModel::updateOverallProgress(double progress)
{
    m_flow.updateOverallProgress(progress);
}

// The log label follows the current status: "Fix" only while fixing, otherwise "Scan".
void CleanupSharedViewModel::storeStepResult(const StepResult& result)
{
    m_flow.storeStepResult(result);
    DashboardLogger::sharedViewModel().info(
        QStringLiteral("📦 [%1] Step %2 -> %3")
            .arg(scanStatus() == ActionStatus::fixing ? QStringLiteral("Fix") : QStringLiteral("Scan"),
                 areaName(result.stepId), capitalisedWord(rawValue(result.state))));
}

// Each flow change maps to exactly one signal, so QML and C++ listeners see every kind of change
// separately.
void CleanupSharedViewModel::emitFlowChange(EngineFlowState::Change what)
{
    using Change = EngineFlowState::Change;
    switch (what) {
    case Change::status: emit scanStatusChanged(); break;
    case Change::steps: emit scanStepsChanged(); break;
    case Change::results: emit scanResultsChanged(); break;
    case Change::scanProgress: emit scanProgressChanged(); break;
    case Change::fixProgress: emit fixProgressChanged(); break;
    case Change::currentStep: emit currentStepIdChanged(); break;
    case Change::cleanupGroups: emit cleanupGroupsChanged(); break;
    }
}
