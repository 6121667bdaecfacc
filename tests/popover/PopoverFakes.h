/*
 * FakeRAMOptimizer answers memory readings from a value the test sets, and turns each purge into a
 * coroutine that counts its start and then waits for the test to call release. PopoverMachine owns
 * a fake host and process table, the optimiser built over them, and dashboard Dependencies whose
 * CPU service reads the same fakes. The Dependencies hold the address of its ram member, so the
 * machine must outlive whatever is built from them.
 */
#pragma once

#include "support/fakes/MonitorFakes.h"
#include "performance/RAMOptimizingService.h"
#include "popover/MenuPopoverDashboardViewModel.h"

#include <QCoroSignal>

// The shared optimiser with figures and purges the test controls: a purge
// waits until the test releases it, so a second press can land meanwhile.
class FakeRAMOptimizer final : public RAMOptimizingService {
    Q_OBJECT
public:
    FakeRAMOptimizer(std::shared_ptr<FakeHostStatistics> host, std::shared_ptr<FakeProcessTable> processes)
        : RAMOptimizingService(Readers{host, processes, std::make_shared<FakeAccounts>()}, Options{})
    {
    }

    std::optional<MemoryUsage> reading;
    int purgesStarted = 0;

    std::optional<MemoryUsage> getMemoryUsage() const override { return reading; }
    QCoro::Task<uint64_t> purgeMemory(uint64_t) override
    {
        ++purgesStarted;
        // Only an emission of released after this point resumes the purge; a release called while
        // no purge is waiting is lost.
        co_await qCoro(this, &FakeRAMOptimizer::released);
        co_return uint64_t{0};
    }
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

struct PopoverMachine {
    std::shared_ptr<FakeHostStatistics> host = std::make_shared<FakeHostStatistics>();
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    // Declared after host and processes, so both are already built when the optimiser receives
    // them.
    FakeRAMOptimizer ram{host, processes};

    MenuPopoverDashboardViewModel::Dependencies dependencies()
    {
        MenuPopoverDashboardViewModel::Dependencies dependencies;
        dependencies.ramOptimizingService = &ram;
        CPUOptimizingService::Readers readers{host, processes, std::make_shared<FakeAccounts>(),
                                              std::make_shared<FakeThermalState>(),
                                              std::make_shared<platform::ProcessSignaller>()};
        dependencies.cpuOptimizingService = std::make_unique<CPUOptimizingService>(readers, std::chrono::milliseconds(20));
        dependencies.processes = processes;
        dependencies.signaller = std::make_shared<platform::ProcessSignaller>();
        dependencies.memoryInterval = std::chrono::hours(1);
        dependencies.monitorInterval = std::chrono::hours(1);
        return dependencies;
    }
};
