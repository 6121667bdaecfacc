/*
 * Gathers the popover's figures from three sources: the shared RAM optimiser through its
 * publishers and a memory timer, a CPU optimising service of its own through its publishers, and a
 * process reader and signaller for the memory page's Quit. Each source writes private fields and
 * emits its grouped signal, memoryChanged or cpuChanged, only when a figure shown moved. The pages
 * turn the costly process listings on and off through setCPUConsumersWanted and
 * setMemoryConsumersWanted. "Free up" and Quit act through the same services, then update local
 * state without waiting for the next reading.
 */
#include "popover/MenuPopoverDashboardViewModel.h"

#include "performance/RAMOptimizingService.h"
#include "platform/ProcProcessTableReader.h"
#include "popover/MenuPopoverFreeUpLook.h"
#include "popover/PopoverPercent.h"
#include "shared/async/DetachedTask.h"

#include <csignal>

// The RAM optimiser is taken as given and may be null; the CPU service, process reader and
// signaller are made new, and both intervals keep their one-second defaults.
MenuPopoverDashboardViewModel::Dependencies MenuPopoverDashboardViewModel::Dependencies::system(
    RAMOptimizingService* ramOptimizingService)
{
    Dependencies dependencies;
    dependencies.ramOptimizingService = ramOptimizingService;
    dependencies.cpuOptimizingService = std::make_unique<CPUOptimizingService>();
    dependencies.processes = std::make_shared<platform::ProcProcessTableReader>();
    dependencies.signaller = std::make_shared<platform::ProcessSignaller>();
    return dependencies;
}

MenuPopoverDashboardViewModel::MenuPopoverDashboardViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_ram(dependencies.ramOptimizingService)
    , m_cpu(std::move(dependencies.cpuOptimizingService))
    , m_processes(std::move(dependencies.processes))
    , m_signaller(std::move(dependencies.signaller))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("MenuPopoverDashboardViewModel")))
    , m_monitorInterval(dependencies.monitorInterval)
{
    // Without an optimiser no RAM publisher is subscribed: progress and busy keep their defaults
    // and canOptimizeRAM reads false.
    if (m_ram) {
        // Members are destroyed in reverse order of declaration, so m_cancellables, declared last,
        // ends every subscription before m_cpu and the list models go.
        m_cancellables.push_back(m_ram->allocationProgressPublisher().subscribe([this](int progress) {
            m_allocationProgress = progress;
            Q_EMIT RAMallocationProgressChanged();
        }));
        m_cancellables.push_back(m_ram->isAllocatingPurgeableMemoryPublisher().subscribe([this](bool busy) {
            m_isAllocating = busy;
            Q_EMIT isAllocatingPurgeableMemoryChanged();
            // The purge button's availability follows the busy flag, so each busy change checks it
            // again.
            refreshCanOptimize();
        }));
        m_cancellables.push_back(m_ram->reclaimedMemoryPublisher().subscribe(
            [this](const std::optional<uint64_t>&) { refreshCanOptimize(); }, PublishedStart::WithLaterValuesOnly));
    }
    m_cancellables.push_back(m_cpu->cpuUsagePercentage().subscribe([this](int percent) {
        // Each monitor changes its own figure and passes the others as they stand, so
        // setCPUFigures always compares one complete set.
        setCPUFigures(percent, m_cpuSystemPercent, m_cpuUserPercent, m_thermalState);
    }));
    m_cancellables.push_back(m_cpu->topProcessorConsumingProcesses().subscribe(
        [this](const std::vector<ProcessCPUInfo>& processes) { setHighCPUUsingProcesses(processes); }));
    m_cancellables.push_back(m_cpu->cpuLoad().subscribe([this](const std::optional<CPULoad>& load) {
        // A missing load reading leaves the split as it was.
        if (!load)
            return;
        const auto [system, user] = systemAndUserPercent(*load);
        setCPUFigures(m_cpuUsagePercent, system, user, m_thermalState);
    }));
    m_cancellables.push_back(m_cpu->cpuThermalState().subscribe([this](platform::ThermalState state) {
        setCPUFigures(m_cpuUsagePercent, m_cpuSystemPercent, m_cpuUserPercent, state);
    }));

    // Precise, so the figures move once a second also while the pointer
    // tracks over the popover.
    m_memoryTimer.setTimerType(Qt::PreciseTimer);
    // With the default interval, updateMemoryStats runs each second from construction on, whether
    // or not the popover shows.
    m_memoryTimer.setInterval(dependencies.memoryInterval);
    connect(&m_memoryTimer, &QTimer::timeout, this, &MenuPopoverDashboardViewModel::updateMemoryStats);
    m_memoryTimer.start();

    // The process list waits for the CPU page: setCPUConsumersWanted().
    m_cpu->startCPUUsagePercentageMonitoring(m_monitorInterval);
    m_cpu->startCPULoadMonitoring(m_monitorInterval);
    m_cpu->startCPUTemperatureMonitoring(m_monitorInterval);
    // canOptimizeRAM starts false; this first check sets it from the optimiser.
    refreshCanOptimize();
}

void MenuPopoverDashboardViewModel::setCPUConsumersWanted(bool wanted)
{
    // A repeated value neither restarts nor stops the monitor.
    if (wanted == m_cpuConsumersWanted)
        return;
    m_cpuConsumersWanted = wanted;
    if (wanted)
        m_cpu->startCPUUsageMonitoring(m_monitorInterval, 0.0);
    else
        m_cpu->stopCPUUsageMonitoring();
}

MenuPopoverDashboardViewModel::~MenuPopoverDashboardViewModel() = default;

std::pair<int, int> MenuPopoverDashboardViewModel::systemAndUserPercent(const CPULoad& load)
{
    // The sum is taken in uint64_t before becoming a double. Example: user 30, system 10, idle 55,
    // nice 5 give a total of 100, so system 10 % and user 30 %.
    const double total = double(uint64_t(load.user) + load.system + load.idle + load.nice);
    return {PopoverPercent::roundedShare(load.system, total), PopoverPercent::roundedShare(load.user, total)};
}

int MenuPopoverDashboardViewModel::memoryCardPercent() const
{
    // Example: pressure 0.427 gives 42.
    return PopoverPercent::truncated(m_memoryUsage.pressure);
}

QString MenuPopoverDashboardViewModel::cpuLoadText() const
{
    return MenuPopoverCPULook::loadText(m_cpuUsagePercent);
}

QString MenuPopoverDashboardViewModel::cpuSystemUsageText() const
{
    return MenuPopoverCPULook::systemUsageText(m_cpuSystemPercent);
}

QString MenuPopoverDashboardViewModel::cpuUserUsageText() const
{
    return MenuPopoverCPULook::userUsageText(m_cpuUserPercent);
}

QString MenuPopoverDashboardViewModel::thermalWord() const
{
    return MenuPopoverCPULook::thermalWord(m_thermalState).word;
}

DSColor::Text MenuPopoverDashboardViewModel::thermalColorRole() const
{
    return MenuPopoverCPULook::thermalWord(m_thermalState).colorRole;
}

void MenuPopoverDashboardViewModel::updateMemoryStats()
{
    // With no optimiser or no reading, every figure is derived from a default MemoryUsage.
    const std::optional<MemoryUsage> reading = m_ram ? m_ram->getMemoryUsage() : std::nullopt;
    m_memoryUsage = reading.value_or(MemoryUsage{});
    m_memoryPressurePercent = PopoverPercent::rounded(m_memoryUsage.pressure);
    m_memoryUsedPercent = PopoverPercent::roundedShare(double(m_memoryUsage.used), double(m_memoryUsage.total));
    m_memoryFreePercent = PopoverPercent::roundedShare(double(m_memoryUsage.free), double(m_memoryUsage.total));
    // Every page's bindings follow the signal: it goes out for a figure that
    // moved (and for the first reading), not for each tick.
    const std::array<int, 4> shown{m_memoryPressurePercent, m_memoryUsedPercent, m_memoryFreePercent,
                                   memoryCardPercent()};
    // m_shownMemoryFigures starts empty, and an empty optional compares unequal to any array, so
    // the first tick always emits.
    if (shown != m_shownMemoryFigures) {
        m_shownMemoryFigures = shown;
        Q_EMIT memoryChanged();
    }
    // canPurge is read again on every tick, not only on the optimiser's signals.
    refreshCanOptimize();
    if (m_memoryConsumersWanted)
        refreshMemoryConsumers();
}

void MenuPopoverDashboardViewModel::setMemoryConsumersWanted(bool wanted)
{
    // Turning this off only stops the refresh; the rows stay as last filled.
    m_memoryConsumersWanted = wanted;
    if (wanted)
        refreshMemoryConsumers();
}

void MenuPopoverDashboardViewModel::refreshMemoryConsumers()
{
    if (!m_ram)
        return;
    const auto processes = m_ram->getTopMemoryProcesses(5);
    const auto usage = m_ram->getMemoryUsage();
    // With no usage reading, memoryRows measures against the first listed process.
    auto rows = MenuPopoverConsumerRowModel::memoryRows(processes, usage ? std::optional(usage->total) : std::nullopt);
    // Pin each row to the process as it is now, so a later Quit cannot reach
    // a newer process that took the same id.
    for (auto& row : rows) {
        const auto record = m_processes ? m_processes->readProcess(row.pid) : std::nullopt;
        // A process that is gone or now bears another name leaves startTime at 0.
        row.startTime = record && record->name == row.name ? record->startTime : 0;
    }
    m_memoryConsumers.setRows(std::move(rows));
}

void MenuPopoverDashboardViewModel::setCPUFigures(int usage, int system, int user, platform::ThermalState thermal)
{
    // Three monitors report each second; the pages redo their bindings only
    // when one of the figures they show moved.
    if (usage == m_cpuUsagePercent && system == m_cpuSystemPercent && user == m_cpuUserPercent
        && thermal == m_thermalState)
        return;
    m_cpuUsagePercent = usage;
    m_cpuSystemPercent = system;
    m_cpuUserPercent = user;
    m_thermalState = thermal;
    Q_EMIT cpuChanged();
}

void MenuPopoverDashboardViewModel::setHighCPUUsingProcesses(std::vector<ProcessCPUInfo> processes)
{
    // The full ProcessCPUInfo is kept so quitProcess can hand the listed process itself to
    // terminateProcess.
    m_highCPUUsingProcesses = std::move(processes);
    m_cpuConsumers.setRows(MenuPopoverConsumerRowModel::cpuRows(m_highCPUUsingProcesses));
}

void MenuPopoverDashboardViewModel::refreshCanOptimize()
{
    // m_purgeStarting keeps this false from the press until the purge's task ends.
    const bool can = m_ram && m_ram->canPurge() && !m_purgeStarting;
    if (can == m_canOptimizeRAM)
        return;
    m_canOptimizeRAM = can;
    Q_EMIT canOptimizeRAMChanged();
}

void MenuPopoverDashboardViewModel::refreshRAMOptimizerAvailability()
{
    m_enableRAMOptimizer = m_ram && m_ram->canPurge();
    // Emits on every call, changed or not; after the first call the value is never none again.
    Q_EMIT enableRAMOptimizerChanged();
    m_logger.debug(QStringLiteral("RAM Optimization is %1.")
                       .arg(m_enableRAMOptimizer.value_or(false) ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

void MenuPopoverDashboardViewModel::freeUpMemory()
{
    // A reclaimed result that still stands blocks a new purge.
    if (!m_ram || m_ram->reclaimedMemory())
        return;
    // A second press before the optimiser reports itself busy (or while it
    // is) must not queue a second purge behind the first.
    if (m_purgeStarting || m_ram->isAllocatingPurgeableMemory())
        return;
    // Set before the task starts, so isAllocatingPurgeableMemory reads true at once.
    m_purgeStarting = true;
    Q_EMIT isAllocatingPurgeableMemoryChanged();
    refreshCanOptimize();
    // Guarded pointers: the task may outlive the optimiser or this object, and each is checked
    // after the wait.
    QPointer<RAMOptimizingService> ram = m_ram;
    QPointer<MenuPopoverDashboardViewModel> self(this);
    startDetached([self, ram]() -> QCoro::Task<void> {
        // If the optimiser is gone, the purge is skipped and only the starting flag is cleared.
        if (ram) {
            auto purging = ram->purgeMemory(kFreeUpBytes);
            co_await purging;
        }
        if (!self)
            co_return;
        // Cleared before the signal, so the busy getter then reads only the optimiser's own flag.
        self->m_purgeStarting = false;
        self->refreshCanOptimize();
        Q_EMIT self->isAllocatingPurgeableMemoryChanged();
    });
}

bool MenuPopoverDashboardViewModel::quitProcess(int pid)
{
    const auto listed = std::find_if(m_highCPUUsingProcesses.begin(), m_highCPUUsingProcesses.end(),
                                     [pid](const ProcessCPUInfo& process) { return process.pid == pid; });
    // A pid missing from the last listing counts as processChanged, and no signal is sent.
    const auto outcome = listed == m_highCPUUsingProcesses.end()
        ? platform::ProcessSignaller::Outcome::processChanged
        : m_cpu->terminateProcess(*listed, SIGKILL);
    if (outcome != platform::ProcessSignaller::Outcome::signalled) {
        m_logger.error(QStringLiteral("Failed to terminate process with PID: %1").arg(pid));
        return false;
    }
    m_logger.info(QStringLiteral("Terminated process with PID: %1").arg(pid));
    // Both the stored processes and the rows drop the pid, so a second press finds nothing and
    // returns false.
    std::erase_if(m_highCPUUsingProcesses, [pid](const ProcessCPUInfo& process) { return process.pid == pid; });
    m_cpuConsumers.removeProcess(pid);
    return true;
}

bool MenuPopoverDashboardViewModel::quitMemoryProcess(int pid)
{
    const MenuPopoverConsumerRowModel* row = m_memoryConsumers.rowOf(pid);
    // Only a row still shown can be quit; without a signaller nothing is sent.
    if (!row || !m_signaller)
        return false;
    // The row's startTime goes with the pid; any outcome other than signalled keeps the row.
    if (m_signaller->signal(pid, row->startTime, SIGKILL) != platform::ProcessSignaller::Outcome::signalled)
        return false;
    m_memoryConsumers.removeProcess(pid);
    return true;
}
