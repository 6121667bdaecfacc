#pragma once

#include "shared/async/PublishedValue.h"
#include "shared/async/TaskHandle.h"
#include "shared/logging/ScanProgressLogger.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/CleanupFixPayload.h"
#include "shared/model/DashboardStep.h"
#include "shared/model/StepResult.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DashboardStorageService;

// The state a coordinator of the scan and fix engines keeps for its flow: the
// status, the progress rows, the two progress figures, the stored results and
// the Cleanup findings read back after each Cleanup step. It takes the
// engines' reports and the owner's requests, and decides what both coordinators
// decide alike — above all that no fix starts while a scan or a fix runs.
// Main thread.
//
// The owner (a view model) turns each change into its own signals:
//
//     EngineFlowState m_flow{storage, [this](EngineFlowState::Change what) { emitChange(what); }};
//
// A change is reported after the published value has been set and its
// subscribers have heard it.
class EngineFlowState {
public:
    enum class Change { status, steps, results, scanProgress, fixProgress, currentStep, cleanupGroups };
    using ChangeHandler = std::function<void(Change what)>;

    EngineFlowState(std::shared_ptr<DashboardStorageService> storageService, ChangeHandler onChange);
    ~EngineFlowState();
    EngineFlowState(const EngineFlowState&) = delete;
    EngineFlowState& operator=(const EngineFlowState&) = delete;

    // Whether a fix (a clean) may start from `status`: not while a fix runs,
    // nor while a scan runs, whose findings are about to replace the ones the
    // fix would act on and whose reports would overwrite the fix's status.
    static bool acceptsFixStart(ActionStatus status);
    bool acceptsFixStart() const { return acceptsFixStart(status()); }

    // A scan of `areas` begins: its progress at 0, the status scanning, a
    // fresh scan row per area. Always accepted: the owner decides whether a
    // second scan may start.
    void beginScan(const std::vector<DashboardMainStep>& areas);
    // A fix of `areas` begins: both progress figures at 0, the status fixing,
    // a fresh fix row per area. Refused (false, nothing changed) unless
    // acceptsFixStart().
    bool beginFix(const std::vector<DashboardMainStep>& areas);
    // Back to idle with no rows, results, progress, current step or findings.
    void reset();
    // Forgets the stored results of `area` (published even when there were none).
    void removeResults(DashboardMainStep area);

    // The engines' reports (EngineCoordinator).
    void setStatus(ActionStatus status);
    // Changes a listed row and returns true; a row not listed changes nothing.
    // A scan row in progress makes the flow scanning again; a Cleanup row
    // completed reads the Cleanup findings back after the call returns.
    bool updateStepState(const DashboardStepId& id, StepState state);
    void updateStepProgress(const DashboardStepId& id, double progress);
    // The running operation's figure: the fix's while fixing, the scan's while
    // scanning, ignored otherwise. Taken as given: the engines clamp it.
    void updateOverallProgress(double progress);
    // Replaces the stored result of the same area, or adds it.
    void storeStepResult(const StepResult& result);

    // The published state.
    ActionStatus status() const { return m_status.value(); }
    // The status the latest status change replaced.
    ActionStatus previousStatus() const { return m_previousStatus; }
    Publisher<ActionStatus> statusPublisher() const { return m_status; }
    const std::vector<DashboardStep>& steps() const { return m_steps.value(); }
    Publisher<std::vector<DashboardStep>> stepsPublisher() const { return m_steps; }
    const std::vector<StepResult>& results() const { return m_results.value(); }
    Publisher<std::vector<StepResult>> resultsPublisher() const { return m_results; }
    double scanProgress() const { return m_scanProgress.value(); }
    Publisher<double> scanProgressPublisher() const { return m_scanProgress; }
    double fixProgress() const { return m_fixProgress.value(); }
    Publisher<double> fixProgressPublisher() const { return m_fixProgress; }
    // The running operation's progress: the fix's while fixing, the scan's while scanning, else 0.
    double currentProgress() const;
    // The row last reported in progress.
    const std::optional<DashboardStepId>& currentStepId() const { return m_currentStepId.value(); }
    Publisher<std::optional<DashboardStepId>> currentStepIdPublisher() const { return m_currentStepId; }

    // The Cleanup findings as last read back. Their version counters stay at 0
    // (a reset says 0 again to their subscribers).
    const std::vector<GroupedCleanupSnapshot::Group>& junkGroups() const { return m_junkGroups.value(); }
    const std::vector<GroupedCleanupSnapshot::Group>& largeOldGroups() const { return m_largeOldGroups.value(); }
    const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& duplicateGroups() const
    {
        return m_duplicateGroups.value();
    }
    int junkVersion() const { return m_junkVersion.value(); }
    Publisher<int> junkVersionPublisher() const { return m_junkVersion; }
    int largeOldVersion() const { return m_largeOldVersion.value(); }
    Publisher<int> largeOldVersionPublisher() const { return m_largeOldVersion; }
    int duplicateVersion() const { return m_duplicateVersion.value(); }
    Publisher<int> duplicateVersionPublisher() const { return m_duplicateVersion; }

    // A row at idle with progress 0, as a flow starts it.
    static DashboardStep freshRow(DashboardOperationType operation, DashboardMainStep area);
    // The case name of a status, as the log lines and QML show it.
    static QString statusName(ActionStatus status);

private:
    void startCleanupPayloadRead();
    QCoro::Task<void> loadCleanupPayload(CancellationToken token);
    void keepCleanupFindings(const CleanupFixPayload& payload);
    void setSteps(std::vector<DashboardStep> steps);
    void setResults(std::vector<StepResult> results);
    void setScanProgress(double progress);
    void setFixProgress(double progress);
    void setCurrentStepId(std::optional<DashboardStepId> id);
    void notify(Change what) const;

    std::shared_ptr<DashboardStorageService> m_storageService;
    ChangeHandler m_onChange;
    PublishedValue<ActionStatus> m_status{ActionStatus::idle};
    ActionStatus m_previousStatus = ActionStatus::idle;
    PublishedValue<std::vector<DashboardStep>> m_steps;
    PublishedValue<std::vector<StepResult>> m_results;
    PublishedValue<double> m_scanProgress{0.0};
    PublishedValue<double> m_fixProgress{0.0};
    PublishedValue<std::optional<DashboardStepId>> m_currentStepId;
    PublishedValue<std::vector<GroupedCleanupSnapshot::Group>> m_junkGroups;
    PublishedValue<std::vector<GroupedCleanupSnapshot::Group>> m_largeOldGroups;
    PublishedValue<std::vector<GroupedCleanupSnapshot::DuplicateGroup>> m_duplicateGroups;
    PublishedValue<int> m_junkVersion{0};
    PublishedValue<int> m_largeOldVersion{0};
    PublishedValue<int> m_duplicateVersion{0};
    ScanProgressLogger m_overallProgressLogger;
    // The Cleanup findings' read-back: cancelled by a newer read and when this goes.
    TaskHandle m_payloadRead;
};
