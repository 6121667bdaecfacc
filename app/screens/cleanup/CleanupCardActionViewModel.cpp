/*
 * Backs the Cleanup action card. It mirrors the shared view model's status, cleanup result and
 * both progresses through subscriptions, and it reads the disk space and the last completed
 * cleanup scan date asynchronously. Every mirrored change recomputes the ring through
 * CleanupActionCardRules, but ringProgressChanged fires only when the value differs. The figures,
 * picture and last-scan line are derived on each read from the mirrors and the two readings, and
 * figuresChanged announces changes to them.
 */
#include "CleanupCardActionViewModel.h"

#include "CleanupSharedViewModel.h"

#include "engine/storage/DashboardStorageService.h"
#include "shared/async/DetachedTask.h"

namespace {

// Returns the first result whose step is cleanup, or nothing when the list has none.
std::optional<StepResult> cleanupResult(const std::vector<StepResult>& results)
{
    for (const StepResult& result : results) {
        if (result.stepId == DashboardMainStep::cleanup)
            return result;
    }
    return std::nullopt;
}

} // namespace

CleanupCardActionViewModel::CleanupCardActionViewModel(CleanupSharedViewModel* sharedViewModel, QObject* parent)
    : QObject(parent)
    , m_sharedViewModel(sharedViewModel)
{
    // The subscriptions are made first; the date read finishes asynchronously and announces itself
    // through figuresChanged.
    bind();
    startReloadingLastScanDate();
}

void CleanupCardActionViewModel::startReloadingLastScanDate()
{
    // The QPointer check covers the task running after the card model is gone; the task is kept in
    // a local while it is awaited.
    startDetached([self = QPointer(this)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto reloading = self->reloadLastScanDate();
        co_await reloading;
    });
}

CleanupCardActionViewModel::~CleanupCardActionViewModel() = default;

void CleanupCardActionViewModel::bind()
{
    // Each publisher gives its current value first, so the mirrors hold the
    // shared state from here on. The flow coming back to idle reads the last
    // scan date again (the constructor reads it once for the start).
    m_cancellables.push_back(m_sharedViewModel->scanStatusPublisher().subscribe([this](const ActionStatus& status) {
        // A repeated status neither reloads the date nor emits figuresChanged, but the ring is
        // still recomputed.
        const bool changed = status != m_actionStatus;
        m_actionStatus = status;
        // Only a transition into idle reloads the date, for example scanCompleted → idle after a
        // reset.
        if (changed && status == ActionStatus::idle)
            startReloadingLastScanDate();
        if (changed)
            emit figuresChanged();
        updateRing();
    }));
    m_cancellables.push_back(m_sharedViewModel->scanResultsPublisher().subscribe([this](const std::vector<StepResult>& results) {
        std::optional<StepResult> result = cleanupResult(results);
        // An equal result is ignored entirely, including the ring update.
        if (result == m_stepResult)
            return;
        m_stepResult = std::move(result);
        emit figuresChanged();
        updateRing();
    }));
    m_cancellables.push_back(m_sharedViewModel->scanProgressPublisher().subscribe([this](const double& progress) {
        // Progress feeds only the ring, so the figures are not announced on each tick.
        m_scanProgressValue = progress;
        updateRing();
    }));
    m_cancellables.push_back(m_sharedViewModel->fixProgressPublisher().subscribe([this](const double& progress) {
        m_fixProgressValue = progress;
        updateRing();
    }));
}

void CleanupCardActionViewModel::updateRing()
{
    setRingProgress(ringProgressValue(m_actionStatus, m_stepResult, m_scanProgressValue, m_fixProgressValue));
}

void CleanupCardActionViewModel::setRingProgress(double progress)
{
    // Equal successive values are one value: the card is not redrawn.
    if (progress == m_ringProgress)
        return;
    m_ringProgress = progress;
    emit ringProgressChanged();
}

double CleanupCardActionViewModel::ringProgressValue(ActionStatus status, const std::optional<StepResult>& stepResult,
                                                     double scanProgress, double fixProgress) const
{
    // The disk reading takes part in the ring rule, so loading it can move the ring without any
    // status change.
    return CleanupActionCardRules::ringProgress(status, stepResult, scanProgress, fixProgress, m_diskSpaceInfo);
}

QCoro::Task<void> CleanupCardActionViewModel::loadDiskSpaceIfNeeded()
{
    // Once a reading is held, nothing is read again; without a shared model there is nothing to
    // read from.
    if (m_diskSpaceInfo || !m_sharedViewModel)
        co_return;
    // After the await, this may be destroyed, so only the QPointer is trusted.
    const QPointer<CleanupCardActionViewModel> self(this);
    auto reading = m_sharedViewModel->getDiskSpace();
    const std::optional<DiskSpace> space = co_await reading;
    if (!self)
        co_return;
    // A failed read stores nothing, so the next requestDiskSpace tries again.
    m_diskSpaceInfo = space;
    emit figuresChanged();
    updateRing();
}

void CleanupCardActionViewModel::requestDiskSpace()
{
    startDetached([self = QPointer(this)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto loading = self->loadDiskSpaceIfNeeded();
        co_await loading;
    });
}

QCoro::Task<void> CleanupCardActionViewModel::reloadLastScanDate()
{
    if (!m_sharedViewModel)
        co_return;
    const QPointer<CleanupCardActionViewModel> self(this);
    // The storage pointer is held in a local so the service outlives the await.
    const std::shared_ptr<DashboardStorageService> storage = m_sharedViewModel->sharedStorageService();
    auto loading = storage->lastScanDate(DashboardMainStep::cleanup, StepState::completed);
    const std::optional<Date> date = co_await loading;
    if (!self)
        co_return;
    // A missing date leaves lastScanLine empty through value_or.
    m_lastScanDateValue = date;
    emit figuresChanged();
}

CleanupActionCardRules::Statistic CleanupCardActionViewModel::statText() const
{
    return CleanupActionCardRules::cleanupActionStat(m_stepResult, m_actionStatus, m_diskSpaceInfo);
}

QString CleanupCardActionViewModel::imageName() const
{
    return CleanupActionCardRules::cleanupActionImageName(m_stepResult, m_actionStatus);
}

QString CleanupCardActionViewModel::statNumber() const
{
    // The number and the unit are split from the same statistic string, each on its own read.
    return CleanupActionCardRules::splitValueAndUnit(statText().value).number;
}

QString CleanupCardActionViewModel::statUnit() const
{
    return CleanupActionCardRules::splitValueAndUnit(statText().value).unit;
}

bool CleanupCardActionViewModel::hasStatValue() const
{
    // A value of only whitespace counts as no figure.
    return !statText().value.trimmed().isEmpty();
}

QString CleanupCardActionViewModel::lastScanLine() const
{
    return CleanupActionCardRules::lastScanText(m_actionStatus, m_lastScanDateValue).value_or(QString());
}
