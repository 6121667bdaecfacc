/*
 * Runs the storage page's scan as one coroutine. The junk scanner goes first, and its result is
 * split into junk and trash bytes; the large-and-old and duplicate scanners follow, then the
 * disk's figures and the per-category sizes measured on the thread pool. After each step the
 * published model is replaced by a copy showing that step's state and reclaimable bytes, and the
 * final results arrive in one last change. Each await is followed by a check of the cancellation
 * token, and a cancelled run returns without touching the model again.
 */
#include "popover/CleanupStorageService.h"

#include "cleanup/DuplicateFilesScanner.h"
#include "cleanup/JunkScanner.h"
#include "cleanup/LargeOldFilesScanner.h"
#include "popover/StorageCategoryMeasurer.h"
#include "shared/async/CancellationError.h"
#include "shared/async/DetachedTask.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/model/JunkFileCategory.h"

// These are factories: runScan calls them on every scan, so each run gets new scanner objects.
CleanupStorageService::Scanners CleanupStorageService::Scanners::system()
{
    Scanners scanners;
    scanners.junk = [] {
        return std::make_unique<JunkScanner>(UnifiedLogger::forBundle(QStringLiteral("MenuPopoverStorage")), false);
    };
    scanners.largeAndOld = [] { return std::make_unique<LargeOldFilesScanner>(); };
    scanners.duplicates = [] { return std::make_unique<DuplicateFilesScanner>(); };
    scanners.categories = [](const CancellationToken& token) {
        return StorageCategoryMeasurer::forCurrentUser().measure(token);
    };
    return scanners;
}

CleanupStorageService::CleanupStorageService(Scanners scanners,
                                             std::shared_ptr<const FileSystemServiceProviding> fileSystem)
    : m_scanners(std::move(scanners))
    , m_fileSystem(std::move(fileSystem))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("CleanupStorageService")))
{
}

CleanupStorageService::~CleanupStorageService()
{
    // The running scan stops at its next step and, once cancelled, touches
    // nothing of this service.
    m_scanTask.cancel();
}

std::pair<int64_t, int64_t> CleanupStorageService::junkAndTrashBytes(const FileScannerScanResult& result)
{
    int64_t trash = 0;
    // Only the group whose id equals the trash category's raw value counts as trash; every other
    // group counts as junk.
    const std::string trashId(rawValue(JunkFileCategory::trash));
    if (result.cleanupGroups) {
        for (const auto& group : *result.cleanupGroups) {
            if (group.id == trashId)
                trash += group.totalSizeBytes;
        }
    }
    // A total of 1000 with a 300-byte trash group gives {700, 300}. A trash figure larger than the
    // total leaves junk at 0, and a total above INT64_MAX is capped before the subtraction.
    const int64_t total = int64_t(std::min<uint64_t>(result.totalSizeBytes, INT64_MAX));
    return {std::max<int64_t>(0, total - trash), trash};
}

int64_t CleanupStorageService::reclaimableBytes(const FileScannerScanResult& result)
{
    if (!result.duplicateGroups)
        return int64_t(std::min<uint64_t>(result.totalSizeBytes, INT64_MAX));
    int64_t bytes = 0;
    for (const auto& group : *result.duplicateGroups) {
        // Negative group sizes count as zero, and a sum that would overflow stops at INT64_MAX.
        if (__builtin_add_overflow(bytes, std::max<int64_t>(0, group.totalSizeBytes), &bytes))
            return INT64_MAX;
    }
    return bytes;
}

StorageStepState::Value CleanupStorageService::stateAfterScan(int64_t reclaimableBytes)
{
    return reclaimableBytes > 0 ? StorageStepState::Dirty : StorageStepState::ScanCompleted;
}

void CleanupStorageService::change(const std::function<void(MenuPopoverStorageModel&)>& edit)
{
    // Edits a copy and sets it back as one value, rather than changing the published model in
    // place.
    MenuPopoverStorageModel model = m_model.value();
    edit(model);
    m_model.set(std::move(model));
}

// runScan runs detached, with the token that m_scanTask.restart() returns; the service never
// awaits it.
void CleanupStorageService::startScan(StorageScanMode)
{
    // The scanners share the disk; running them side by side only makes each
    // slower, so both modes scan one step after the other.
    startDetached(runScan(m_scanTask.restart()));
}

QCoro::Task<std::optional<int64_t>> CleanupStorageService::scanStep(FileScannerProviding& scanner, StorageStepID step,
                                                                    CancellationToken token,
                                                                    FileScannerScanResult* result)
{
    // The service cancels the token as it goes, and this run may outlive it:
    // once cancelled, nothing of `this` is touched.
    try {
        auto scanning = scanner.scan(token);
        FileScannerScanResult found = co_await scanning;
        // A scan that finishes after cancellation still yields nothing, so a stale figure never
        // reaches the model.
        if (token.isCancelled())
            co_return std::nullopt;
        // The full result is copied out only for callers that need it split by group, as the junk
        // step does.
        if (result)
            *result = found;
        co_return reclaimableBytes(found);
    } catch (const CancellationError&) {
        co_return std::nullopt;
    } catch (const std::exception& failure) {
        // A failure raised after cancellation is treated as cancellation: it is neither logged nor
        // shown.
        if (token.isCancelled())
            co_return std::nullopt;
        m_logger.error(QStringLiteral("Scanning %1 failed: %2").arg(rawValue(step), QString::fromUtf8(failure.what())));
        // Only the failing step is marked ScanFailed; the caller receives nullopt and leaves that
        // step's bytes at zero.
        change([step](MenuPopoverStorageModel& model) { model.setStepState(StorageStepState::ScanFailed, step); });
        co_return std::nullopt;
    }
}

QCoro::Task<void> CleanupStorageService::runScan(CancellationToken token)
{
    change([](MenuPopoverStorageModel& model) { model.moduleState = StorageModuleState::ScanInProgress; });
    change([](MenuPopoverStorageModel& model) {
        // The junk scan feeds two steps, so both show Scanning while it runs.
        model.setStepState(StorageStepState::Scanning, StorageStepID::junkFiles);
        model.setStepState(StorageStepState::Scanning, StorageStepID::trashBin);
    });
    int64_t junkBytes = 0;
    int64_t trashBytes = 0;
    {
        auto scanner = m_scanners.junk();
        FileScannerScanResult result;
        auto scanning = scanStep(*scanner, StorageStepID::junkFiles, token, &result);
        const auto found = co_await scanning;
        if (token.isCancelled())
            co_return;
        if (found) {
            std::tie(junkBytes, trashBytes) = junkAndTrashBytes(result);
            change([junkBytes, trashBytes](MenuPopoverStorageModel& model) {
                model.setStepState(stateAfterScan(junkBytes), StorageStepID::junkFiles, StorageStepPayload{junkBytes});
                model.setStepState(stateAfterScan(trashBytes), StorageStepID::trashBin, StorageStepPayload{trashBytes});
            });
        } else {
            // Only the trash step is marked here; scanStep marks junkFiles itself when the scanner
            // threw.
            change([](MenuPopoverStorageModel& model) { model.setStepState(StorageStepState::ScanFailed, StorageStepID::trashBin); });
        }
    }
    // Bytes of the large-and-old and duplicate steps, in the same order as laterSteps. A step that
    // failed stays at 0 in the final results.
    int64_t stepBytes[2] = {0, 0};
    const StorageStepID laterSteps[2] = {StorageStepID::largeAndOld, StorageStepID::duplicates};
    for (int index = 0; index < 2; ++index) {
        const StorageStepID step = laterSteps[index];
        change([step](MenuPopoverStorageModel& model) { model.setStepState(StorageStepState::Scanning, step); });
        // The unique_ptr lives until the end of the iteration, so the scanner outlives the await
        // on its scan.
        auto scanner = index == 0 ? m_scanners.largeAndOld() : m_scanners.duplicates();
        auto scanning = scanStep(*scanner, step, token);
        const auto found = co_await scanning;
        if (token.isCancelled())
            co_return;
        if (found) {
            stepBytes[index] = *found;
            change([step, bytes = *found](MenuPopoverStorageModel& model) {
                model.setStepState(stateAfterScan(bytes), step, StorageStepPayload{bytes});
            });
        }
    }

    std::optional<DiskSpace> disk;
    try {
        // Without a file-system service, or when reading throws, disk stays empty and the three
        // space figures keep the defaults StorageScanResults starts with.
        disk = m_fileSystem ? m_fileSystem->getDiskSpace() : std::nullopt;
    } catch (const std::exception& failure) {
        m_logger.error(QStringLiteral("The disk's space cannot be read: %1").arg(QString::fromUtf8(failure.what())));
    }
    // The function is copied, so the pool task holds its own copy together with the token instead
    // of reaching back into this service.
    auto categoriesOf = m_scanners.categories;
    std::map<StorageCategoryType, int64_t> categories;
    if (categoriesOf) {
        auto measuring = runInThreadPool([categoriesOf, token] { return categoriesOf(token); });
        categories = co_await measuring;
        if (token.isCancelled())
            co_return;
    }
    StorageScanResults results;
    const auto clamp = [](uint64_t value) { return int64_t(std::min<uint64_t>(value, INT64_MAX)); };
    if (disk) {
        results.totalSpace = clamp(disk->total);
        results.usedSpace = clamp(disk->used);
        results.availableSpace = clamp(disk->free);
    }
    // The junk scan's trash figure replaces any trash entry the measurer returned.
    categories[StorageCategoryType::trashBin] = trashBytes;
    int64_t named = 0;
    for (const auto& [type, bytes] : categories) {
        if (type != StorageCategoryType::other)
            named += bytes;
    }
    // "other" is whatever the named categories leave of the used space: used 500 and named 320
    // give 180, and named bytes above used give 0.
    categories[StorageCategoryType::other] = std::max<int64_t>(0, results.usedSpace - named);
    results.categories = std::move(categories);
    results.scanDate = QDateTime::currentDateTime();
    results.junkBytes = junkBytes;
    results.largeAndOldBytes = stepBytes[0];
    results.duplicateBytes = stepBytes[1];
    // The results, the reclaimable recalculation and ScanCompleted land in one change, so the
    // model reaches its final state in a single set.
    change([&results](MenuPopoverStorageModel& model) {
        model.scanResults = results;
        model.recalculateReclaimableBytes();
        model.moduleState = StorageModuleState::ScanCompleted;
    });
}
