#pragma once

#include "cleanup/FileScannerProviding.h"
#include "engine/contracts/FileSystemServiceProviding.h"
#include "popover/MenuPopoverStorageService.h"
#include "shared/async/CancellationToken.h"
#include "shared/async/TaskHandle.h"
#include "shared/logging/UnifiedLogger.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>

// The storage page's service over this machine: the disk's figures from the
// file-system service and each step's reclaimable bytes from the Cleanup
// scanners (junk and trash from the junk scanner, then large and old files,
// then duplicates), one after the other. It deletes nothing: a step's
// cleaning is the main window's review, so no step ever reads as cleaned
// while nothing was removed. Main thread.
class CleanupStorageService final : public MenuPopoverStorageService {
public:
    struct Scanners {
        std::function<std::unique_ptr<FileScannerProviding>()> junk;
        std::function<std::unique_ptr<FileScannerProviding>()> largeAndOld;
        std::function<std::unique_ptr<FileScannerProviding>()> duplicates;
        // Bytes per content category (the trash comes from the junk scan and
        // "other" is what the others leave of the used space).
        std::function<std::map<StorageCategoryType, int64_t>(const CancellationToken&)> categories;

        // The real scanners over the user's home.
        static Scanners system();
    };

    CleanupStorageService(Scanners scanners, std::shared_ptr<const FileSystemServiceProviding> fileSystem);
    ~CleanupStorageService() override;

    Publisher<MenuPopoverStorageModel> modelPublisher() const override { return m_model; }
    void startScan(StorageScanMode mode) override;
    void fix(StorageStepID) override {}
    bool cleansInPlace() const override { return false; }

    // Bytes of the junk scan's trash group, and of the rest.
    static std::pair<int64_t, int64_t> junkAndTrashBytes(const FileScannerScanResult& result);
    // What cleaning a step's findings frees: the listed copies of the
    // duplicate sets (the duplicate scanner's total counts every file it
    // compared), every finding of the other steps.
    static int64_t reclaimableBytes(const FileScannerScanResult& result);
    // dirty when something can be reclaimed, scanCompleted otherwise.
    static StorageStepState::Value stateAfterScan(int64_t reclaimableBytes);

private:
    QCoro::Task<void> runScan(CancellationToken token);
    QCoro::Task<std::optional<int64_t>> scanStep(FileScannerProviding& scanner, StorageStepID step,
                                                 CancellationToken token, FileScannerScanResult* result = nullptr);
    void change(const std::function<void(MenuPopoverStorageModel&)>& edit);

    Scanners m_scanners;
    std::shared_ptr<const FileSystemServiceProviding> m_fileSystem;
    PublishedValue<MenuPopoverStorageModel> m_model{MenuPopoverStorageModel::initial()};
    TaskHandle m_scanTask;
    UnifiedLogger m_logger;
};
