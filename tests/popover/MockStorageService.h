#pragma once

#include "popover/MenuPopoverStorageService.h"
#include "shared/async/CancellationToken.h"

#include <QCoroTask>

#include <chrono>
#include <map>
#include <memory>

// The simulated storage service: fixed delays and demonstration figures,
// touching no file. Only tests use it, to drive the storage page through
// every state quickly (`timeScale` shortens the delays).
class MockStorageService final : public MenuPopoverStorageService {
public:
    explicit MockStorageService(double timeScale = 1.0);
    ~MockStorageService() override;

    Publisher<MenuPopoverStorageModel> modelPublisher() const override { return m_subject; }
    void startScan(StorageScanMode mode) override;
    void fix(StorageStepID step) override;
    bool cleansInPlace() const override { return true; }

    // Puts the model as it is at the end of a scan, at once.
    void completeScanNow();

    static StorageScanResults demonstrationResults();
    static std::chrono::milliseconds scanDelay(StorageStepID step);
    static std::chrono::milliseconds cleaningDelay(StorageStepID step);
    static std::pair<StorageStepState::Value, int64_t> afterScan(StorageStepID step);

private:
    QCoro::Task<void> runScan(CancellationToken token, StorageScanMode mode);
    QCoro::Task<void> scanStep(StorageStepID step, CancellationToken token);
    QCoro::Task<void> runFix(StorageStepID step, CancellationToken token);
    std::chrono::milliseconds scaled(std::chrono::milliseconds delay) const;
    void change(const std::function<void(MenuPopoverStorageModel&)>& edit);

    double m_timeScale;
    PublishedValue<MenuPopoverStorageModel> m_subject{MenuPopoverStorageModel::initial()};
    CancellationToken m_scenario;
    std::map<StorageStepID, CancellationToken> m_fixes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
