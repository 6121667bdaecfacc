#pragma once

#include "design/DSColor.h"
#include "performance/CPUOptimizingService.h"
#include "performance/MemoryUsage.h"
#include "platform/ProcessSignaller.h"
#include "platform/ProcessTableReader.h"
#include "popover/MenuPopoverConsumerListModel.h"
#include "popover/MenuPopoverHealthStatus.h"
#include "shared/async/Subscription.h"
#include "shared/logging/UnifiedLogger.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class RAMOptimizingService;

// The popover's live figures: memory every second, the processor's load,
// split, temperature grade and busiest processes from a CPU monitor of its
// own, and a mirror of the shared memory optimiser. Carries "Free up" and
// Quit. Made when the popover is first shown; its monitors then keep running
// while the popover is closed. Main thread.
class MenuPopoverDashboardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popover's owner")

    // The optimiser's availability as last refreshed (none reads false).
    Q_PROPERTY(bool enableRAMOptimizer READ enableRAMOptimizer NOTIFY enableRAMOptimizerChanged)
    // Mirror of the optimiser's progress 0…100.
    Q_PROPERTY(int RAMallocationProgress READ RAMallocationProgress NOTIFY RAMallocationProgressChanged)
    // Mirror of the optimiser's busy flag.
    Q_PROPERTY(bool isAllocatingPurgeableMemory READ isAllocatingPurgeableMemory NOTIFY isAllocatingPurgeableMemoryChanged)
    // Whether a purge may start now (the optimiser's canPurge, read at each tick and change).
    Q_PROPERTY(bool canOptimizeRAM READ canOptimizeRAM NOTIFY canOptimizeRAMChanged)
    // The overall status the header shows; never changed here.
    Q_PROPERTY(MenuPopoverHealthStatus::Value globalStatus READ globalStatus CONSTANT)
    Q_PROPERTY(int memoryPressurePercent READ memoryPressurePercent NOTIFY memoryChanged)
    Q_PROPERTY(int memoryUsedPercent READ memoryUsedPercent NOTIFY memoryChanged)
    Q_PROPERTY(int memoryFreePercent READ memoryFreePercent NOTIFY memoryChanged)
    // The dashboard card's figure: pressure × 100 cut toward zero.
    Q_PROPERTY(int memoryCardPercent READ memoryCardPercent NOTIFY memoryChanged)
    Q_PROPERTY(int cpuUsagePercent READ cpuUsagePercent NOTIFY cpuChanged)
    Q_PROPERTY(int cpuSystemPercent READ cpuSystemPercent NOTIFY cpuChanged)
    Q_PROPERTY(int cpuUserPercent READ cpuUserPercent NOTIFY cpuChanged)
    // The CPU page's lines of those figures: "Load: 42%", "System Usage 12%", "User Usage 30%".
    Q_PROPERTY(QString cpuLoadText READ cpuLoadText NOTIFY cpuChanged)
    Q_PROPERTY(QString cpuSystemUsageText READ cpuSystemUsageText NOTIFY cpuChanged)
    Q_PROPERTY(QString cpuUserUsageText READ cpuUserUsageText NOTIFY cpuChanged)
    // "Good", "Warning", "Critical" or "Unknown", and its colour.
    Q_PROPERTY(QString thermalWord READ thermalWord NOTIFY cpuChanged)
    Q_PROPERTY(DSColor::Text thermalColorRole READ thermalColorRole NOTIFY cpuChanged)
    // The user's processes by CPU use, highest first, refreshed each second
    // while the CPU page wants them (empty otherwise).
    Q_PROPERTY(MenuPopoverConsumerListModel* cpuConsumers READ cpuConsumers CONSTANT)
    // The user's five largest processes by resident memory, refreshed each
    // second while the memory page wants them.
    Q_PROPERTY(MenuPopoverConsumerListModel* memoryConsumers READ memoryConsumers CONSTANT)

public:
    struct Dependencies {
        RAMOptimizingService* ramOptimizingService = nullptr;
        std::unique_ptr<CPUOptimizingService> cpuOptimizingService;
        std::shared_ptr<const platform::ProcessTableReader> processes;
        std::shared_ptr<const platform::ProcessSignaller> signaller;
        std::chrono::milliseconds memoryInterval = std::chrono::seconds(1);
        std::chrono::milliseconds monitorInterval = std::chrono::seconds(1);

        // The machine's monitors over the application's optimiser.
        static Dependencies system(RAMOptimizingService* ramOptimizingService);
    };

    // The bytes one "Free up" asks for; the optimiser bounds them further.
    static constexpr uint64_t kFreeUpBytes = 3ull * 1024 * 1024 * 1024;

    explicit MenuPopoverDashboardViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~MenuPopoverDashboardViewModel() override;

    bool enableRAMOptimizer() const { return m_enableRAMOptimizer.value_or(false); }
    int RAMallocationProgress() const { return m_allocationProgress; }
    // Busy from the press on, not only once the optimiser says so, so the
    // button never shows "Memory freed up" before "Freeing up ...".
    bool isAllocatingPurgeableMemory() const { return m_isAllocating || m_purgeStarting; }
    bool canOptimizeRAM() const { return m_canOptimizeRAM; }
    MenuPopoverHealthStatus::Value globalStatus() const { return MenuPopoverHealthStatus::Good; }
    const MemoryUsage& memoryUsage() const { return m_memoryUsage; }
    int memoryPressurePercent() const { return m_memoryPressurePercent; }
    int memoryUsedPercent() const { return m_memoryUsedPercent; }
    int memoryFreePercent() const { return m_memoryFreePercent; }
    int memoryCardPercent() const;
    int cpuUsagePercent() const { return m_cpuUsagePercent; }
    int cpuSystemPercent() const { return m_cpuSystemPercent; }
    int cpuUserPercent() const { return m_cpuUserPercent; }
    QString cpuLoadText() const;
    QString cpuSystemUsageText() const;
    QString cpuUserUsageText() const;
    platform::ThermalState cpuThermalState() const { return m_thermalState; }
    QString thermalWord() const;
    DSColor::Text thermalColorRole() const;
    const std::vector<ProcessCPUInfo>& highCPUUsingProcesses() const { return m_highCPUUsingProcesses; }
    MenuPopoverConsumerListModel* cpuConsumers() { return &m_cpuConsumers; }
    MenuPopoverConsumerListModel* memoryConsumers() { return &m_memoryConsumers; }

    // "Free up": one purge through the shared optimiser, unless one runs or
    // starts already, or a result of the last hour still stands.
    Q_INVOKABLE void freeUpMemory();
    Q_INVOKABLE void refreshRAMOptimizerAvailability();
    // Quit on the CPU page: SIGKILL to the listed process, only while it is
    // still the one listed; a refused signal leaves the list as it was.
    Q_INVOKABLE bool quitProcess(int pid);
    // Quit on the memory page, under the same rule.
    Q_INVOKABLE bool quitMemoryProcess(int pid);
    // The memory page shows: its rows refresh with the memory figures.
    void setMemoryConsumersWanted(bool wanted);
    // The CPU page shows: the processes are listed while it does. Listing
    // reads every process's files each second, so nothing else pays for it.
    void setCPUConsumersWanted(bool wanted);
    bool cpuConsumersWanted() const { return m_cpuConsumersWanted; }
    bool memoryConsumersWanted() const { return m_memoryConsumersWanted; }

    // One memory tick (the timer's work).
    void updateMemoryStats();
    // The CPU load's split, rounded halves away from zero.
    static std::pair<int, int> systemAndUserPercent(const CPULoad& load);

Q_SIGNALS:
    void enableRAMOptimizerChanged();
    void RAMallocationProgressChanged();
    void isAllocatingPurgeableMemoryChanged();
    void canOptimizeRAMChanged();
    void memoryChanged();
    void cpuChanged();

private:
    void refreshCanOptimize();
    void refreshMemoryConsumers();
    void setHighCPUUsingProcesses(std::vector<ProcessCPUInfo> processes);
    void setCPUFigures(int usage, int system, int user, platform::ThermalState thermal);

    QPointer<RAMOptimizingService> m_ram;
    std::unique_ptr<CPUOptimizingService> m_cpu;
    std::shared_ptr<const platform::ProcessTableReader> m_processes;
    std::shared_ptr<const platform::ProcessSignaller> m_signaller;
    UnifiedLogger m_logger;

    std::optional<bool> m_enableRAMOptimizer;
    int m_allocationProgress = 0;
    bool m_isAllocating = false;
    bool m_canOptimizeRAM = false;
    bool m_purgeStarting = false;
    MemoryUsage m_memoryUsage;
    int m_memoryPressurePercent = 0;
    int m_memoryUsedPercent = 0;
    int m_memoryFreePercent = 0;
    // The memory figures last announced; none before the first reading.
    std::optional<std::array<int, 4>> m_shownMemoryFigures;
    int m_cpuUsagePercent = 0;
    int m_cpuSystemPercent = 0;
    int m_cpuUserPercent = 0;
    platform::ThermalState m_thermalState = platform::ThermalState::nominal;
    std::vector<ProcessCPUInfo> m_highCPUUsingProcesses;
    MenuPopoverConsumerListModel m_cpuConsumers;
    MenuPopoverConsumerListModel m_memoryConsumers;
    bool m_memoryConsumersWanted = false;
    bool m_cpuConsumersWanted = false;
    std::chrono::milliseconds m_monitorInterval;
    QTimer m_memoryTimer;
    Subscriptions m_cancellables;
};
