#pragma once

#include "engine/EngineFlowState.h"
#include "engine/FixEngine.h"
#include "engine/ScanEngine.h"
#include "engine/contracts/CleanupDataProviding.h"
#include "engine/contracts/EngineCoordinator.h"
#include "engine/contracts/RAMOptimizingServiceType.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "shared/analytics/AnalyticsEventInfo.h"
#include "shared/async/PublishedValue.h"
#include "shared/async/Subscription.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/DashboardStep.h"
#include "shared/model/Date.h"
#include "shared/model/Uuid.h"
#include "shared/time/TimeProviding.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one object behind the dashboard's smart scan: it owns the scan and fix
// engines and is their coordinator, turns their reports into published state
// for the scanning page, the results page and the review pages, mirrors the
// memory optimiser's figures for the performance card, and sends the
// dashboard's analytics events. Main thread.
//
// The section's composition root builds one when the dashboard is first shown
// and replaces it (after cancelling both engines) when the user leaves.
class DashboardSharedViewModel final : public QObject, public EngineCoordinator, public CleanupDataProviding {
    Q_OBJECT

    // A fresh random identifier per instance; the root may assign another.
    Q_PROPERTY(QString scanSessionId READ scanSessionIdText NOTIFY scanSessionIdChanged)
    // The flow's status as its case name ("idle", "scanning", "scanCompleted", ...).
    Q_PROPERTY(QString scanStatus READ scanStatusName NOTIFY scanStatusChanged)
    // The progress rows: a list of maps {id: "Scan_Cleanup", state: "inProgress", progress: 0.5}.
    Q_PROPERTY(QVariantList scanSteps READ scanStepRows NOTIFY scanStepsChanged)
    Q_PROPERTY(double scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(double fixProgress READ fixProgress NOTIFY fixProgressChanged)
    // The progress the scanning page shows: the fix's while fixing, the scan's while scanning, else 0.
    Q_PROPERTY(double currentProgress READ currentProgress NOTIFY currentProgressChanged)
    Q_PROPERTY(QString currentStepId READ currentStepIdText NOTIFY currentStepIdChanged)
    Q_PROPERTY(bool isAllocatingPurgeableMemory READ isAllocatingPurgeableMemory NOTIFY isAllocatingPurgeableMemoryChanged)
    // Bytes freed by the last purge, or undefined before the first one.
    Q_PROPERTY(QVariant reclaimedMemory READ reclaimedMemoryValue NOTIFY reclaimedMemoryChanged)
    // When the last purge ended, or an invalid date before the first one.
    Q_PROPERTY(QDateTime lastPurgeDate READ lastPurgeDateValue NOTIFY lastPurgeDateChanged)
    // True from a started scan until the flow may start a new one.
    Q_PROPERTY(bool isScanStarted READ isScanStarted WRITE setIsScanStarted NOTIFY isScanStartedChanged)
    Q_PROPERTY(int junkVersion READ junkVersion NOTIFY junkVersionChanged)
    Q_PROPERTY(int largeOldVersion READ largeOldVersion NOTIFY largeOldVersionChanged)
    Q_PROPERTY(int duplicateVersion READ duplicateVersion NOTIFY duplicateVersionChanged)

public:
    DashboardSharedViewModel(std::shared_ptr<DashboardStorageService> storageService,
                             std::shared_ptr<DashboardCleanupServiceType> cleanupService,
                             std::shared_ptr<DashboardPerformanceServiceType> performanceService,
                             std::shared_ptr<DashboardSecurityServiceType> securityService,
                             std::shared_ptr<AnalyticsEventSending> analyticsManager,
                             std::shared_ptr<const TimeProviding> timeProvider,
                             std::shared_ptr<RAMOptimizingServiceType> ramOptimizingService,
                             QObject* parent = nullptr);
    ~DashboardSharedViewModel() override;

    // Starts a scan of all three areas; returns once the engine has started
    // it. Refused while a flow of this view model is active.
    QCoro::Task<void> startScan();
    // For QML: startScan() without waiting for the engine.
    Q_INVOKABLE void requestScan();
    // The scanning page's own cancel: the CancelScan click, the scan engine
    // cancelled, and the flow free to start again.
    Q_INVOKABLE void cancelScanFromScanningPage();
    // Fixes everything the scan found: all three areas, the Cleanup area in
    // automatic mode scoped to junk files (large and old files and duplicates
    // are deleted only from the review pages). Ignored, with nothing sent,
    // while a scan or a fix runs.
    Q_INVOKABLE void startFix();
    // Fixes a selection of the Cleanup area alone (the review pages); false,
    // with nothing started, while a scan or a fix runs.
    bool startFix(GrandScanFixMode mode, CleanupFixScope scope, std::optional<CleanupDeletionSelection> selection);
    // The status a review's clean leaves on the results page, given the status
    // the page showed before it, the status the fix ended with and whether
    // "Fix All Now" would still act on something. A clean acts on the Cleanup
    // area only: the page keeps offering the rest, and reads complete only
    // when nothing fixable remains.
    static ActionStatus statusAfterReviewClean(ActionStatus before, ActionStatus ended, bool fixableRemains);
    // The results page's button: cancel, fix, or scan again, by the status.
    void handleAction(std::function<void()> onCancel, std::function<void()> onCompleted);
    Q_INVOKABLE void handleAction() { handleAction({}, {}); }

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

    // Analytics of the smart scan (DashboardSharedViewModel+Analytics.cpp).
    void handleStatusChange(ActionStatus previous);
    void trackButtonClick(const QString& button, const QString& page);
    void trackMainScanStarted();
    void trackMainScanFinished();
    void trackMainScanFailed();
    void trackMainScanInterrupted();
    void trackFixNow(const QString& status);
    void trackFixNowFailed();
    // A SMART status text as the analytics code: 0 healthy, 1 failing, -1 otherwise.
    static int diskHealthStatusCode(const QString& smartStatus);

    // Published state and its publishers.
    const Uuid& scanSessionId() const { return m_scanSessionId.value(); }
    void setScanSessionId(const Uuid& id);
    ActionStatus scanStatus() const { return m_flow.status(); }
    Publisher<ActionStatus> scanStatusPublisher() const { return m_flow.statusPublisher(); }
    const std::vector<DashboardStep>& scanSteps() const { return m_flow.steps(); }
    Publisher<std::vector<DashboardStep>> scanStepsPublisher() const { return m_flow.stepsPublisher(); }
    const std::vector<StepResult>& scanResults() const { return m_flow.results(); }
    Publisher<std::vector<StepResult>> scanResultsPublisher() const { return m_flow.resultsPublisher(); }
    double scanProgress() const { return m_flow.scanProgress(); }
    double fixProgress() const { return m_flow.fixProgress(); }
    double currentProgress() const { return m_flow.currentProgress(); }
    const std::optional<DashboardStepId>& currentStepId() const { return m_flow.currentStepId(); }
    bool isAllocatingPurgeableMemory() const { return m_isAllocatingPurgeableMemory.value(); }
    const std::optional<std::uint64_t>& reclaimedMemory() const { return m_reclaimedMemory.value(); }
    const std::optional<Date>& lastPurgeDate() const { return m_lastPurgeDate.value(); }
    bool isScanStarted() const { return m_isScanStarted; }
    void setIsScanStarted(bool started);
    const std::optional<Date>& scanStartDate() const { return m_scanStartDate; }

    ScanEngine& scanEngine() const { return *m_scanEngine; }
    FixEngine& fixEngine() const { return *m_fixEngine; }
    DashboardSecurityServiceType& securityService() const { return *m_securityService; }
    // Held, for pages that work on the very service the flow scanned with.
    const std::shared_ptr<DashboardSecurityServiceType>& securityServiceHandle() const { return m_securityService; }
    RAMOptimizingServiceType& ramOptimizingService() const { return *m_ramOptimizingService; }

    // The case name of a status, as the log lines and QML show it.
    static QString statusName(ActionStatus status) { return EngineFlowState::statusName(status); }

signals:
    void scanSessionIdChanged();
    void scanStatusChanged();
    void scanStepsChanged();
    void scanProgressChanged();
    void fixProgressChanged();
    void currentProgressChanged();
    void currentStepIdChanged();
    void isAllocatingPurgeableMemoryChanged();
    void reclaimedMemoryChanged();
    void lastPurgeDateChanged();
    void isScanStartedChanged();
    void junkVersionChanged();
    void largeOldVersionChanged();
    void duplicateVersionChanged();
    void scanResultsChanged();
    void cleanupGroupsChanged();

private:
    // Starts the fix engine's fix once the caller has returned.
    void startFixLater(std::optional<std::vector<DashboardMainStep>> steps, GrandScanFixMode mode,
                       std::optional<CleanupFixScope> scope, std::optional<CleanupDeletionSelection> selection);
    QCoro::Task<void> performAction(std::function<void()> onCancel, std::function<void()> onCompleted);
    // A review's clean (DashboardSharedViewModel+ReviewClean.cpp).
    QCoro::Task<void> settleReviewClean(ActionStatus before);
    bool otherAreasFixable() const;
    void setScanStatusUntracked(ActionStatus status);

    // The flow's changes as this object's signals; a status change is tracked for the analytics.
    void emitFlowChange(EngineFlowState::Change what);
    std::optional<std::int64_t> scanDurationSeconds() const;
    void sendEvent(const QString& type, const QString& status, const std::function<void(AnalyticsEventInfo&)>& fill = {});

    QString scanSessionIdText() const { return QString::fromStdString(scanSessionId().toString()); }
    QString scanStatusName() const { return statusName(scanStatus()); }
    QVariantList scanStepRows() const;
    QString currentStepIdText() const;
    QVariant reclaimedMemoryValue() const;
    QDateTime lastPurgeDateValue() const;

    PublishedValue<Uuid> m_scanSessionId;
    PublishedValue<bool> m_isAllocatingPurgeableMemory{false};
    PublishedValue<std::optional<std::uint64_t>> m_reclaimedMemory;
    PublishedValue<std::optional<Date>> m_lastPurgeDate;
    std::shared_ptr<DashboardStorageService> m_storageService;
    EngineFlowState m_flow;
    // False while a status is set that the analytics must not hear of.
    bool m_tracksStatusChanges = true;
    std::shared_ptr<ScanEngine> m_scanEngine;
    std::shared_ptr<FixEngine> m_fixEngine;
    std::shared_ptr<AnalyticsEventSending> m_analyticsManager;
    std::shared_ptr<const TimeProviding> m_timeProvider;
    bool m_isScanStarted = false;
    // The results page's status when a review's clean began, while it runs.
    std::optional<ActionStatus> m_statusBeforeReviewClean;
    std::optional<Date> m_scanStartDate;
    std::shared_ptr<RAMOptimizingServiceType> m_ramOptimizingService;
    std::shared_ptr<DashboardSecurityServiceType> m_securityService;
    Subscriptions m_cancellables;
};
