/*
 * Provides controllable fakes for the cleanup, performance and security area services, plus a
 * coordinator that records what an engine reports. Each fake's scan and fix count their calls and
 * then run the shared behave step. That step publishes the queued progress values and then
 * succeeds, fails or suspends according to the chosen FakeBehaviour. Cancels reach a suspended
 * operation through the scan or fix TaskHandle, while holdUntilReleased waits on a separate token
 * that only release() ends. RecordingCoordinator turns status, step-state and step-progress
 * reports into text lines that tests filter by kind or by step.
 */
#pragma once

#include "engine/contracts/DashboardCleanupServiceType.h"
#include "engine/contracts/DashboardPerformanceServiceType.h"
#include "engine/contracts/DashboardSecurityServiceType.h"
#include "engine/contracts/EngineCoordinator.h"
#include "shared/async/CancellablePause.h"
#include "shared/async/CancellationError.h"
#include "shared/async/TaskHandle.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

// What a fake area service does when the engine scans or fixes it.
enum class FakeBehaviour {
    succeed,           // publishes its progress values, then returns
    fail,              // throws an ordinary error
    waitForCancel,     // suspends until cancelScan/cancelFix, then throws CancellationError
    failOnCancel,      // suspends until cancelled, then throws an ordinary error
    holdUntilReleased, // suspends until release(), then returns (ignores cancels)
};

// An area service that does what the test tells it and records what the
// engines asked of it. One template for the three areas.
template<typename Base, typename Payload>
class FakeAreaService : public Base {
public:
    using Outcome = ServiceOutcome<Payload>;

    FakeBehaviour scanBehaviour = FakeBehaviour::succeed;
    FakeBehaviour fixBehaviour = FakeBehaviour::succeed;
    // Published one after another at the start of every scan and fix, before the behaviour runs;
    // empty means no progress is published.
    std::vector<double> progressValues;
    StepResult scanResult;
    StepResult fixResult;
    Payload scanPayload{};
    Payload fixPayload{};

    int scanCalls = 0;
    int fixCalls = 0;
    int cancelScanCalls = 0;
    int cancelFixCalls = 0;
    std::optional<Payload> lastFixPayload;
    std::optional<GrandScanFixMode> lastMode;

    explicit FakeAreaService(DashboardMainStep area)
    {
        // Both results start as a completed step with the area's empty data, so a test only sets
        // them when it needs other figures.
        scanResult = StepResult{area, StepState::completed, ScanStepData::emptyData(area)};
        fixResult = StepResult{area, StepState::completed, ScanStepData::emptyData(area)};
    }

    QCoro::Task<Outcome> scan() override
    {
        ++scanCalls;
        co_await behave(scanBehaviour, m_scanTask);
        co_return Outcome{scanResult, scanPayload};
    }

    QCoro::Task<Outcome> fix(Payload payload, GrandScanFixMode mode) override
    {
        // Not a coroutine itself: it hands over to recordFix, the same path the area-specific
        // overloads use, so every kind of fix is counted and recorded alike.
        return recordFix(std::move(payload), mode);
    }

    Publisher<double> progressPublisher() const override { return m_progress; }
    void publish(double value) { m_progress.set(value); }

    void cancelScan() override
    {
        ++cancelScanCalls;
        m_scanTask.cancel();
    }
    void cancelFix() override
    {
        ++cancelFixCalls;
        m_fixTask.cancel();
    }
    // Lets a holdUntilReleased operation finish.
    void release() { m_release.cancel(); }

protected:
    // Counts and stores the payload and mode before any behaviour runs, so they are recorded even
    // when the fix then fails or waits.
    QCoro::Task<Outcome> recordFix(Payload payload, GrandScanFixMode mode)
    {
        ++fixCalls;
        lastFixPayload = payload;
        lastMode = mode;
        co_await behave(fixBehaviour, m_fixTask);
        co_return Outcome{fixResult, fixPayload};
    }

private:
    QCoro::Task<void> behave(FakeBehaviour behaviour, TaskHandle& handle)
    {
        // begin() yields the token that cancelScan or cancelFix will cancel; each exit path below
        // calls finish with it, the throwing ones included.
        const CancellationToken token = handle.begin();
        for (double value : progressValues)
            m_progress.set(value);
        switch (behaviour) {
        case FakeBehaviour::succeed:
            break;
        case FakeBehaviour::fail:
            handle.finish(token);
            throw std::runtime_error("disk on fire");
        case FakeBehaviour::waitForCancel:
            {
                // The braces are required: a later case label may not jump past the pause's
                // initialisation.
                auto pause = cancellablePause(token, std::chrono::minutes(1));
                co_await pause;
            }
            handle.finish(token);
            // Turns a cancel that ended the wait into the CancellationError the caller sees.
            token.throwIfCancelled();
            break;
        case FakeBehaviour::failOnCancel:
            {
                auto pause = cancellablePause(token, std::chrono::minutes(1));
                co_await pause;
            }
            handle.finish(token);
            // Unlike waitForCancel, the cancel surfaces as an ordinary runtime_error, so tests can
            // check how the engine treats a cancel that fails.
            throw std::runtime_error("gave up");
        case FakeBehaviour::holdUntilReleased:
            {
                // Waits on m_release rather than the handle's token, so cancelScan and cancelFix
                // do not end it.
                auto pause = cancellablePause(m_release, std::chrono::minutes(1));
                co_await pause;
            }
            // A fresh token re-arms the hold, so the next operation waits for another release().
            m_release = CancellationToken();
            break;
        }
        handle.finish(token);
    }

    PublishedValue<double> m_progress{0.0, PublishedRepeats::Skip};
    TaskHandle m_scanTask;
    TaskHandle m_fixTask;
    CancellationToken m_release;
};

class FakeCleanupService : public FakeAreaService<DashboardCleanupServiceType, CleanupFixPayload> {
public:
    FakeCleanupService() : FakeAreaService(DashboardMainStep::cleanup) {}
    using FakeAreaService::fix;

    std::optional<CleanupFixScope> lastScope;
    std::optional<CleanupDeletionSelection> lastSelection;

    // Keeps scope and selection for assertions, then shares the common recording path.
    QCoro::Task<Outcome> fix(CleanupFixPayload payload, GrandScanFixMode mode, std::optional<CleanupFixScope> scope,
                             std::optional<CleanupDeletionSelection> selection) override
    {
        lastScope = std::move(scope);
        lastSelection = std::move(selection);
        return recordFix(std::move(payload), mode);
    }
};

class FakePerformanceService : public FakeAreaService<DashboardPerformanceServiceType, PerformanceFixPayload> {
public:
    FakePerformanceService() : FakeAreaService(DashboardMainStep::performance) {}
    using FakeAreaService::fix;

    // The outer optional records whether this overload ran at all; the inner one holds the scan
    // result it received, which may itself be absent.
    std::optional<std::optional<StepResult>> lastScanResult;

    QCoro::Task<Outcome> fix(PerformanceFixPayload payload, GrandScanFixMode mode,
                             std::optional<StepResult> scanResult) override
    {
        lastScanResult = std::move(scanResult);
        return recordFix(std::move(payload), mode);
    }
};

class FakeSecurityService : public FakeAreaService<DashboardSecurityServiceType, SecurityFixPayload> {
public:
    FakeSecurityService() : FakeAreaService(DashboardMainStep::security) {}

    bool downloadsOnly = false;
    // Snapshot of downloadsOnly at the moment scan() was called, so a test can tell a setting made
    // before the scan from one made after.
    std::optional<bool> downloadsOnlyWhenScanned;

    bool scanDownloadsOnly() const override { return downloadsOnly; }
    void setScanDownloadsOnly(bool value) override { downloadsOnly = value; }

    QCoro::Task<Outcome> scan() override
    {
        downloadsOnlyWhenScanned = downloadsOnly;
        return FakeAreaService::scan();
    }
};

// Records every report of an engine as one readable line.
class RecordingCoordinator : public QObject, public EngineCoordinator {
public:
    // One line per status, step-state or step-progress report, in arrival order; overall progress
    // and stored results go only to their own vectors.
    QStringList events;
    std::vector<ActionStatus> statuses;
    std::vector<double> overall;
    std::vector<StepResult> results;

    QObject* coordinatorObject() override { return this; }
    void updateStatus(ActionStatus status) override
    {
        statuses.push_back(status);
        // The status is written as its integer value, so a line reads like "status 2" rather than
        // by name.
        events << QStringLiteral("status ") + QString::number(static_cast<int>(status));
    }
    void updateStepState(const DashboardStepId& id, StepState state) override
    {
        events << QString::fromStdString(id.description()) + QLatin1Char(' ') + QString::fromUtf8(rawValue(state));
    }
    void updateStepProgress(const DashboardStepId& id, double progress) override
    {
        events << QString::fromStdString(id.description()) + QStringLiteral(" progress ") + QString::number(progress);
    }
    void updateOverallProgress(double progress) override { overall.push_back(progress); }
    void storeStepResult(const StepResult& result) override { results.push_back(result); }

    // The step-state lines only, in order.
    QStringList stateEvents() const
    {
        QStringList states;
        for (const QString& event : events) {
            // Drops status lines and any line containing "progress", leaving lines of the form
            // "<step> <state>".
            if (!event.startsWith(QStringLiteral("status")) && !event.contains(QStringLiteral("progress")))
                states << event;
        }
        return states;
    }
    std::vector<double> progressOf(const QString& stepId) const
    {
        std::vector<double> values;
        // For stepId "x", the line "x progress 0.25" yields 0.25: the text after the prefix is
        // parsed back to a number.
        const QString prefix = stepId + QStringLiteral(" progress ");
        for (const QString& event : events) {
            if (event.startsWith(prefix))
                values.push_back(event.mid(prefix.size()).toDouble());
        }
        return values;
    }
};
