/*
 * Simulates a storage service. Each scan step or fix shows its running state, pauses for a fixed
 * delay scaled by m_timeScale, and then publishes a fixed outcome. Every model edit goes through
 * change(), which copies the latest published model, edits it and publishes the result. The token
 * m_scenario covers the running scan and is replaced by each startScan; each step's fix has its
 * own token in m_fixes. Each coroutine copies the shared m_alive flag before it suspends. One that
 * resumes after the service is destroyed sees false and returns without touching members.
 */
#include "MockStorageService.h"

#include "shared/async/CancellablePause.h"
#include "shared/async/DetachedTask.h"

using namespace std::chrono_literals;

MockStorageService::MockStorageService(double timeScale)
    : m_timeScale(timeScale)
{
}

MockStorageService::~MockStorageService()
{
    *m_alive = false;
    m_scenario.cancel();
    for (auto& [step, token] : m_fixes)
        token.cancel();
}

std::chrono::milliseconds MockStorageService::scanDelay(StorageStepID step)
{
    switch (step) {
    case StorageStepID::junkFiles:
        return 2000ms;
    case StorageStepID::largeAndOld:
        return 3500ms;
    case StorageStepID::duplicates:
        return 1500ms;
    case StorageStepID::trashBin:
        return 800ms;
    }
    // Reached only for a value outside the four steps.
    return 0ms;
}

std::chrono::milliseconds MockStorageService::cleaningDelay(StorageStepID step)
{
    switch (step) {
    case StorageStepID::junkFiles:
        return 1200ms;
    case StorageStepID::largeAndOld:
        return 2000ms;
    case StorageStepID::duplicates:
        return 800ms;
    case StorageStepID::trashBin:
        return 500ms;
    }
    return 0ms;
}

std::pair<StorageStepState::Value, int64_t> MockStorageService::afterScan(StorageStepID step)
{
    switch (step) {
    case StorageStepID::junkFiles:
        // The large-and-old step finds nothing and ends ScanCompleted with 0 bytes. The other
        // three end Dirty with bytes to clean.
        return {StorageStepState::Dirty, 2'547'000'000};
    case StorageStepID::largeAndOld:
        return {StorageStepState::ScanCompleted, 0};
    case StorageStepID::duplicates:
        return {StorageStepState::Dirty, 893'000'000};
    case StorageStepID::trashBin:
        return {StorageStepState::Dirty, 1'240'000'000};
    }
    return {StorageStepState::Initial, 0};
}

StorageScanResults MockStorageService::demonstrationResults()
{
    StorageScanResults results;
    results.totalSpace = 512'000'000'000;
    results.usedSpace = 321'000'000'000;
    results.availableSpace = 191'000'000'000;
    results.categories = {{StorageCategoryType::applications, 48'300'000'000},
                          {StorageCategoryType::downloads, 0},
                          {StorageCategoryType::documents, 31'500'000'000},
                          {StorageCategoryType::trashBin, 5'400'000'000},
                          {StorageCategoryType::desktop, 0},
                          {StorageCategoryType::other, 204'300'000'000}};
    results.scanDate = QDateTime::currentDateTime();
    results.junkBytes = 2'547'000'000;
    results.largeAndOldBytes = 0;
    results.duplicateBytes = 893'000'000;
    // The three Dirty amounts from afterScan sum to this: 2,547 + 893 + 1,240 million = 4,680
    // million.
    results.reclaimableBytes = 4'680'000'000;
    return results;
}

std::chrono::milliseconds MockStorageService::scaled(std::chrono::milliseconds delay) const
{
    // The product is truncated toward zero. 2000 ms at a scale of 0.01 gives 20 ms, and a scale of
    // 0 gives 0 ms.
    return std::chrono::milliseconds(int64_t(double(delay.count()) * m_timeScale));
}

void MockStorageService::change(const std::function<void(MenuPopoverStorageModel&)>& edit)
{
    // Starts from the latest published value, so edits from coroutines running side by side do not
    // undo each other.
    MenuPopoverStorageModel model = m_subject.value();
    edit(model);
    m_subject.set(std::move(model));
}

void MockStorageService::startScan(StorageScanMode mode)
{
    // The old scan's coroutines hold the old token, so cancelling it stops them before the new
    // scan starts.
    m_scenario.cancel();
    m_scenario = CancellationToken();
    startDetached(runScan(m_scenario, mode));
}

QCoro::Task<void> MockStorageService::scanStep(StorageStepID step, CancellationToken token)
{
    auto alive = m_alive;
    change([step](MenuPopoverStorageModel& model) { model.setStepState(StorageStepState::Scanning, step); });
    // waited is false when the pause ended by cancellation; the step then stays in Scanning.
    const bool waited = co_await cancellablePause(token, scaled(scanDelay(step)));
    if (!*alive || !waited || token.isCancelled())
        co_return;
    const auto [state, bytes] = afterScan(step);
    change([step, state, bytes](MenuPopoverStorageModel& model) {
        model.setStepState(state, step, StorageStepPayload{bytes});
    });
}

QCoro::Task<void> MockStorageService::runScan(CancellationToken token, StorageScanMode mode)
{
    auto alive = m_alive;
    change([](MenuPopoverStorageModel& model) { model.moduleState = StorageModuleState::ScanInProgress; });
    if (mode == StorageScanMode::sequential) {
        for (const StorageStepID step : allStorageSteps()) {
            // Checked before each step, so a cancelled sequential scan starts no further step.
            if (!*alive || token.isCancelled())
                co_return;
            co_await scanStep(step, token);
        }
    } else {
        std::vector<QCoro::Task<void>> children;
        // All steps are started before any is awaited, so their pauses run together. QCoro tasks
        // run eagerly up to their first suspension.
        for (const StorageStepID step : allStorageSteps())
            children.push_back(scanStep(step, token));
        for (auto& child : children)
            co_await child;
    }
    // A cancelled or outlived scan leaves the module in ScanInProgress and publishes no results.
    if (!*alive || token.isCancelled())
        co_return;
    change([](MenuPopoverStorageModel& model) {
        model.moduleState = StorageModuleState::ScanCompleted;
        model.scanResults = demonstrationResults();
    });
}

void MockStorageService::fix(StorageStepID step)
{
    // Only a fix of the same step is cancelled; fixes of other steps go on.
    if (auto running = m_fixes.find(step); running != m_fixes.end())
        running->second.cancel();
    CancellationToken token;
    // Overwrites the entry, so the map holds the newest token for each step, which is the one the
    // destructor cancels.
    m_fixes[step] = token;
    startDetached(runFix(step, token));
}

QCoro::Task<void> MockStorageService::runFix(StorageStepID step, CancellationToken token)
{
    auto alive = m_alive;
    change([step](MenuPopoverStorageModel& model) { model.setStepState(StorageStepState::Fixing, step); });
    const bool waited = co_await cancellablePause(token, scaled(cleaningDelay(step)));
    if (!*alive || !waited || token.isCancelled())
        co_return;
    change([step](MenuPopoverStorageModel& model) {
        // The fixed step's payload drops to 0 before the reclaimable total is recomputed, in the
        // same edit.
        model.setStepState(StorageStepState::FixCompleted, step, StorageStepPayload{0});
        model.recalculateReclaimableBytes();
    });
}

void MockStorageService::completeScanNow()
{
    // Cancels the running scan so its coroutines publish nothing afterwards. Fixes in progress are
    // left running.
    m_scenario.cancel();
    // All steps change in one edit, so subscribers see a single publication.
    change([](MenuPopoverStorageModel& model) {
        for (const StorageStepID step : allStorageSteps()) {
            const auto [state, bytes] = afterScan(step);
            model.setStepState(state, step, StorageStepPayload{bytes});
        }
        model.moduleState = StorageModuleState::ScanCompleted;
        model.scanResults = demonstrationResults();
    });
}
