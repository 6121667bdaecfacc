#pragma once

#include "engine/EngineFlowState.h"
#include "engine/FixEngine.h"
#include "engine/ScanEngine.h"
#include "engine/contracts/CleanupDataProviding.h"
#include "engine/contracts/EngineCoordinator.h"
#include "engine/contracts/FileSystemServiceProviding.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "shared/async/PublishedValue.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/CleanupScanData.h"
#include "shared/model/DashboardStep.h"
#include "shared/model/DiskSpace.h"
#include "shared/model/FileUrl.h"
#include "shared/model/JunkFileGroup.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DashboardStorageService;

// The state of the Cleanup page's own scan and clean: it owns a scan engine
// and a fix engine over the Cleanup service alone and is their coordinator,
// keeps the findings the review screens show (serving them as their
// CleanupDataProviding source) and sends the page's click events. It shares
// nothing with the dashboard but the scan-history file. Main thread.
class CleanupSharedViewModel final : public QObject, public EngineCoordinator, public CleanupDataProviding {
    Q_OBJECT
    // The flow's status as its case name ("idle", "scanning", ...).
    Q_PROPERTY(QString scanStatus READ scanStatusName NOTIFY scanStatusChanged)
    Q_PROPERTY(double scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(double fixProgress READ fixProgress NOTIFY fixProgressChanged)

public:
    CleanupSharedViewModel(std::shared_ptr<DashboardStorageService> storageService,
                           std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                           std::shared_ptr<const FileSystemServiceProviding> fileSystemService,
                           std::shared_ptr<AnalyticsEventSending> analyticsManager, QObject* parent = nullptr);
    ~CleanupSharedViewModel() override;

    // The two steps the flow puts in scanSteps, each at idle with progress 0.
    static DashboardStep cleanupScanStep();
    static DashboardStep cleanupFixStep();
    static constexpr const char* pageName = "CleanupPage";

    // The summary of the stored cleanup result; none after a reset.
    std::optional<CleanupScanData> cleanupScanData() const;
    // The stored cleanup result; none after a reset.
    std::optional<StepResult> latestCleanupResult() const;
    // The step of the running operation: the scan's while scanning or after a
    // scan, the fix's while fixing or after a clean, else whichever is there.
    std::optional<DashboardStep> currentCleanupStep() const;

    // Starts a cleanup scan; returns once the engine has started it.
    QCoro::Task<void> startScan();
    // The cleans. Each is refused while a scan or a clean runs, and the
    // selective ones with an empty selection: a refused call changes and sends
    // nothing and returns false. Otherwise the clean starts after the call
    // returns.
    bool autoFixJunk();
    bool cleanSelectedDuplicates(std::vector<FileUrl> urls, std::vector<std::string> setsLosingEveryCopy = {});
    bool cleanSelectedJunk(std::vector<JunkFileGroup> groups);
    bool cleanSelectedLargeOld(std::vector<FileUrl> urls);
    // Back to idle without findings; the section's stored payloads are cleared
    // after the call returns. The scan-history file stays: it is every
    // section's record of the last scan.
    void resetScanState();
    // The start-up volume's space, or none when it cannot be read.
    QCoro::Task<std::optional<DiskSpace>> getDiskSpace();
    void trackButtonClick(const QString& button, const QString& page);

    // EngineCoordinator
    QObject* coordinatorObject() override { return this; }
    void updateStatus(ActionStatus status) override;
    void updateStepState(const DashboardStepId& id, StepState state) override;
    void updateStepProgress(const DashboardStepId& id, double progress) override;
    void updateOverallProgress(double progress) override;
    void storeStepResult(const StepResult& result) override;

    // CleanupDataProviding
    const std::vector<GroupedCleanupSnapshot::Group>& junkGroups() const override { return m_flow.junkGroups(); }
    int junkVersion() const override { return m_flow.junkVersion(); }
    Publisher<int> junkVersionPublisher() const override { return m_flow.junkVersionPublisher(); }
    const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& duplicateGroups() const override
    {
        return m_flow.duplicateGroups();
    }
    int duplicateVersion() const override { return m_flow.duplicateVersion(); }
    Publisher<int> duplicateVersionPublisher() const override { return m_flow.duplicateVersionPublisher(); }
    const std::vector<GroupedCleanupSnapshot::Group>& largeOldGroups() const override { return m_flow.largeOldGroups(); }
    int largeOldVersion() const override { return m_flow.largeOldVersion(); }
    Publisher<int> largeOldVersionPublisher() const override { return m_flow.largeOldVersionPublisher(); }

    // Published state.
    ActionStatus scanStatus() const { return m_flow.status(); }
    Publisher<ActionStatus> scanStatusPublisher() const { return m_flow.statusPublisher(); }
    const std::vector<DashboardStep>& scanSteps() const { return m_flow.steps(); }
    Publisher<std::vector<DashboardStep>> scanStepsPublisher() const { return m_flow.stepsPublisher(); }
    const std::vector<StepResult>& scanResults() const { return m_flow.results(); }
    Publisher<std::vector<StepResult>> scanResultsPublisher() const { return m_flow.resultsPublisher(); }
    double scanProgress() const { return m_flow.scanProgress(); }
    Publisher<double> scanProgressPublisher() const { return m_flow.scanProgressPublisher(); }
    double fixProgress() const { return m_flow.fixProgress(); }
    Publisher<double> fixProgressPublisher() const { return m_flow.fixProgressPublisher(); }
    const std::optional<DashboardStepId>& currentStepId() const { return m_flow.currentStepId(); }
    Publisher<std::optional<DashboardStepId>> currentStepIdPublisher() const { return m_flow.currentStepIdPublisher(); }
    bool ignoreHistory() const { return m_ignoreHistory.value(); }

    ScanEngine& scanEngine() const { return *m_scanEngine; }
    FixEngine& fixEngine() const { return *m_fixEngine; }
    DashboardStorageService& storageService() const { return *m_storageService; }
    const std::shared_ptr<DashboardStorageService>& sharedStorageService() const { return m_storageService; }

    // The case name of a status, as the log lines show it.
    static QString statusName(ActionStatus status) { return EngineFlowState::statusName(status); }

signals:
    void scanStatusChanged();
    void scanStepsChanged();
    void scanResultsChanged();
    void scanProgressChanged();
    void fixProgressChanged();
    void currentStepIdChanged();
    void cleanupGroupsChanged();

private:
    bool startClean(CleanupSubStepId subStep, GrandScanFixMode mode, CleanupDeletionSelection selection);
    // Starts the fix engine's clean of one sub-step once the caller has returned.
    void startFixLater(GrandScanFixMode mode, CleanupSubStepId subStep, CleanupDeletionSelection selection);

    // The flow's changes as this object's signals.
    void emitFlowChange(EngineFlowState::Change what);
    QString scanStatusName() const { return statusName(scanStatus()); }

    PublishedValue<bool> m_ignoreHistory{false};

    std::shared_ptr<DashboardStorageService> m_storageService;
    EngineFlowState m_flow;
    std::shared_ptr<ScanEngine> m_scanEngine;
    std::shared_ptr<FixEngine> m_fixEngine;
    std::shared_ptr<const FileSystemServiceProviding> m_fileSystemService;
    std::shared_ptr<AnalyticsEventSending> m_analyticsManager;
};
