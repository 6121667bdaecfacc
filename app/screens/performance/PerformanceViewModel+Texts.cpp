/*
 * Derives every text, icon name and colour role the Performance pages show from the view model's
 * state: the scan data, the scan and allocation progress, the purge result and whether the RAM
 * optimiser is enabled. Nothing here changes state, so each result changes only when those fields
 * do. Most card values are optional and stay empty before the first scan. The ...Value wrappers
 * turn an empty optional into an invalid QVariant for QML. The RAM card's case and its ring
 * progress are static functions of a RAMCardInputs snapshot.
 */
#include "screens/performance/PerformanceViewModel.h"

#include "screens/performance/PerformanceTexts.h"
#include "shared/formatting/Formatting.h"

#include <cmath>

using PerformanceTexts::text;

namespace {

// Usage is a fraction: above 0.7 is high, above 0.3 up to 0.7 is medium, and 0.3 or less is low,
// so 0.7 itself counts as medium.
bool isHighUsage(double used) { return used > 0.7; }
bool isMediumUsage(double used) { return used > 0.3; }

QVariant optionalValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalRole(const std::optional<DSColor::Text>& role)
{
    return role ? QVariant::fromValue(*role) : QVariant();
}

} // namespace

std::optional<std::vector<LoginItem>> PerformanceViewModel::loginItems() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    std::vector<LoginItem> items;
    // Entries without a login item are skipped; an entry that carries both a login item and a
    // launch agent appears here and also in launchAgents.
    for (const StartupEntry& entry : m_performanceScanData->startupItems) {
        if (entry.loginItem)
            items.push_back(*entry.loginItem);
    }
    return items;
}

std::optional<std::vector<LaunchAgent>> PerformanceViewModel::launchAgents() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    std::vector<LaunchAgent> agents;
    for (const StartupEntry& entry : m_performanceScanData->startupItems) {
        if (entry.launchAgent)
            agents.push_back(*entry.launchAgent);
    }
    return agents;
}

std::optional<int> PerformanceViewModel::newStartupEntriesCount() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    const auto& entries = m_performanceScanData->startupItems;
    // Each item is judged by the first entry of its path.
    const auto isNewAt = [&entries](const std::string& path) {
        for (const StartupEntry& entry : entries) {
            if (entry.path == path)
                return entry.isNew;
        }
        return false;
    };
    // Held in locals: a range-for over `*temporary` would read a dead optional.
    const std::vector<LoginItem> items = *loginItems();
    const std::vector<LaunchAgent> agents = *launchAgents();
    // Example: one login item and one launch agent whose first matching entries are both new give
    // 2; a path with no matching entry counts as not new.
    int count = 0;
    for (const LoginItem& item : items)
        count += isNewAt(item.url.path()) ? 1 : 0;
    for (const LaunchAgent& agent : agents)
        count += isNewAt(agent.url.path()) ? 1 : 0;
    return count;
}

QString PerformanceViewModel::headerTitle() const
{
    // The order of the checks sets precedence: a running scan wins over a purge result, and a
    // purge result wins over the presence of scan data.
    if (m_isScanning)
        return text("Analyzing RAM, CPU, Disk and Battery Health");
    if (m_purgedMemory)
        return text("Memory optimized - complete performance is just one step away");
    if (!m_performanceScanData)
        return text("Keep Your Mac Running at Its Best");
    return text("Everything’s ready. You can Optimize your Mac now!");
}

QString PerformanceViewModel::headerSubtitle() const
{
    if (m_isScanning) {
        // Progress is a fraction and is truncated, not rounded: 0.999 shows 99%, and 100% appears
        // only once progress reaches 1.
        const auto percent = static_cast<long long>(std::trunc(m_performanceScanProgress * 100));
        return text("Please wait...%1%").arg(percent);
    }
    if (m_isAllocatingPurgeableMemory)
        return text("Optimizing...");
    if (m_purgedMemory)
        return text("Click the cards to optimize CPU and manage Startup");
    if (!m_performanceScanData)
        return text("Identify and resolve the core issues that cause slowdowns, from startup to shutdown");
    return text("Click the cards below to get further details");
}

QString PerformanceViewModel::scanButtonTitle() const
{
    if (m_isScanning)
        return text("Cancel");
    return m_performanceScanData ? text("Scan Again") : text("Start Scan");
}

std::optional<DashboardComponentStatus::Value> PerformanceViewModel::diskHealthVerdict() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    return DashboardComponentStatus::ofDiskHealth(m_performanceScanData->diskHealth.SMARTStatus);
}

bool PerformanceViewModel::isDiskHealthKnown() const
{
    const auto verdict = diskHealthVerdict();
    // Only Good and Critical count as known; Warning, NotAvailable and the absence of scan data
    // all count as unknown.
    return verdict == DashboardComponentStatus::Good || verdict == DashboardComponentStatus::Critical;
}

QString PerformanceViewModel::diskHealthStatusText() const
{
    const auto verdict = diskHealthVerdict();
    if (!verdict)
        return QStringLiteral("...");
    switch (*verdict) {
    case DashboardComponentStatus::Good: return text("Disk Health is Good");
    case DashboardComponentStatus::Critical: return text("Disk Health is Critical");
    case DashboardComponentStatus::Warning:
    case DashboardComponentStatus::NotAvailable: break;
    }
    return text("Not Available");
}

QString PerformanceViewModel::diskHealthStatusIconName() const
{
    const auto verdict = diskHealthVerdict();
    if (verdict == DashboardComponentStatus::Good)
        return QStringLiteral("performance_disk_healthy");
    if (verdict == DashboardComponentStatus::Critical)
        return QStringLiteral("performance_disk_critical");
    return QStringLiteral("performance_disk_initial");
}

std::optional<QString> PerformanceViewModel::diskHealthBackStatusTitle() const
{
    if (diskHealthVerdict() != DashboardComponentStatus::Critical)
        return std::nullopt;
    return text("A serious issue has been detected and putting your data at risk! ");
}

std::optional<QString> PerformanceViewModel::diskHealthBackStatusText() const
{
    if (diskHealthVerdict() != DashboardComponentStatus::Critical)
        return std::nullopt;
    return text("To prevent data loss, you should back up your important files immediately and consider having "
                "your Mac serviced.");
}

QString PerformanceViewModel::RAMOptimizerTitle() const
{
    // The plain title covers an unknown optimiser state and any running allocation or scan. After
    // that, an enabled optimiser with no purge result offers freeing, a disabled one reports
    // efficiency, and a purge result says the memory has been freed.
    if (!m_enableRAMOptimizer || m_isAllocatingPurgeableMemory || m_isScanning)
        return text("RAM Optimizer");
    if (*m_enableRAMOptimizer && !m_purgedMemory)
        return text("Can be freed right now");
    if (!m_purgedMemory)
        return text("Your memory is running efficiently");
    return text("Has been freed");
}

QString PerformanceViewModel::cpuIconName() const
{
    if (!m_performanceScanData)
        return QStringLiteral("performance_cpu_initial");
    return m_performanceScanData->CPUReport.heavyProcessCount > 0 ? QStringLiteral("performance_cpu_warning")
                                                                  : QStringLiteral("performance_cpu_healthy");
}

std::optional<QString> PerformanceViewModel::cpuUsedTitle() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    const auto count = m_performanceScanData->CPUReport.heavyProcessCount;
    if (count < 1)
        return text("No High CPU Usage");
    // The count picks the singular or the plural text; a count of zero or less has its own title
    // above.
    return count == 1 ? text("%1 App with High CPU Usage").arg(count) : text("%1 Apps with High CPU Usage").arg(count);
}

std::optional<DSColor::Text> PerformanceViewModel::cpuUsedTitleColor() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    return m_performanceScanData->CPUReport.heavyProcessCount > 0 ? DSColor::Text::Warning : DSColor::Text::Positive;
}

std::optional<QString> PerformanceViewModel::cpuUsageLevelText() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    const double used = m_performanceScanData->CPUReport.used;
    if (isHighUsage(used))
        return text("High");
    return isMediumUsage(used) ? text("Medium") : text("Low");
}

std::optional<DSColor::Text> PerformanceViewModel::cpuUsageLevelColor() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    const double used = m_performanceScanData->CPUReport.used;
    if (isHighUsage(used))
        return DSColor::Text::Critical;
    return isMediumUsage(used) ? DSColor::Text::Warning : DSColor::Text::Positive;
}

std::optional<QString> PerformanceViewModel::leaveGuardMessage() const
{
    if (m_isScanning)
        return text("A performance scan is in progress. Leave this page?");
    // The guard asks whenever there are results to lose, meaning either scan data or a purge
    // result on its own.
    if (m_performanceScanData || m_purgedMemory)
        return text("Performance results are ready. Leaving Performance will discard them. Continue?");
    return std::nullopt;
}

QString PerformanceViewModel::ramOptimizerImageName() const
{
    if (!m_enableRAMOptimizer)
        return QStringLiteral("performance_initial");
    // An unknown optimiser state shows the initial image; enabled shows the warning image and
    // disabled the healthy one.
    return *m_enableRAMOptimizer ? QStringLiteral("performance_ram_warning") : QStringLiteral("performance_ram_healthy");
}

DSColor::Text PerformanceViewModel::ramOptimizerTitleColor() const
{
    // Comparing the optional with false is true only for a known false; an unset optional compares
    // unequal, so an unknown state keeps the neutral colour.
    const bool settledOff = m_enableRAMOptimizer == false && !m_isAllocatingPurgeableMemory && !m_isScanning;
    return settledOff ? DSColor::Text::Positive : DSColor::Text::Text90;
}

PerformanceViewModel::RAMCardInputs PerformanceViewModel::ramCardInputs() const
{
    return {m_estimatedPurgeableMemory, m_enableRAMOptimizer, m_RAMallocationProgress, m_purgedMemory,
            m_performanceScanProgress};
}

PerformanceViewModel::RAMCardCase PerformanceViewModel::ramCardCaseFor(const RAMCardInputs& inputs)
{
    // A purge result always gives Freed, and a known-disabled optimiser gives StatusOnly. An
    // estimate gives Ready only when settled, meaning scan progress is 1, allocation is 100, or
    // both are zero. Example: scan progress 0.5 with allocation 0 gives Introduction even when an
    // estimate exists.
    if (inputs.purgedMemory)
        return RAMCardCase::Freed;
    if (inputs.enableRAMOptimizer == false)
        return RAMCardCase::StatusOnly;
    const bool settled = inputs.performanceScanProgress == 1 || inputs.RAMallocationProgress == 100
                         || (inputs.performanceScanProgress == 0 && inputs.RAMallocationProgress == 0);
    if (inputs.estimatedPurgeableMemory && settled)
        return RAMCardCase::Ready;
    return RAMCardCase::Introduction;
}

double PerformanceViewModel::ramRingProgressFor(const RAMCardInputs& inputs)
{
    // Positive scan progress always wins. Otherwise a purge result fills the ring. Allocation
    // progress runs from 0 to 100 and is divided by 100, so 40 gives 0.4; anything below 1 leaves
    // the ring empty.
    if (inputs.performanceScanProgress > 0)
        return inputs.performanceScanProgress;
    if (inputs.purgedMemory)
        return 1;
    if (inputs.RAMallocationProgress < 1)
        return 0;
    return inputs.RAMallocationProgress / 100.0;
}

QString PerformanceViewModel::gigabytesText(uint64_t bytes)
{
    // Bytes are divided by 2^30 and shown with one fraction digit: 1610612736 bytes gives "1.5".
    return QString::asprintf("%.1f", static_cast<double>(bytes) / double(1ull << 30));
}

QString PerformanceViewModel::ramAmountText() const
{
    // Only Freed and Ready dereference their optional, and ramCardCaseFor picks those cases only
    // when that optional is set.
    switch (ramCardCase()) {
    case RAMCardCase::Freed: return gigabytesText(*m_purgedMemory);
    case RAMCardCase::Ready: return gigabytesText(*m_estimatedPurgeableMemory);
    case RAMCardCase::Introduction:
    case RAMCardCase::StatusOnly: break;
    }
    return {};
}

QString PerformanceViewModel::startupImageName() const
{
    const auto count = newStartupEntriesCount();
    // No scan data gives the initial image; a count of zero gives the healthy one.
    if (!count)
        return QStringLiteral("performance_startup_initial");
    return *count >= 1 ? QStringLiteral("performance_startup_warning") : QStringLiteral("performance_startup_healthy");
}

DSColor::Text PerformanceViewModel::startupTitleColor() const
{
    return newStartupEntriesCount().value_or(0) >= 1 ? DSColor::Text::Warning : DSColor::Text::Text90;
}

std::optional<QString> PerformanceViewModel::cpuUsedPercentageFormatted() const
{
    if (!m_performanceScanData)
        return std::nullopt;
    return formatPercent(m_performanceScanData->CPUReport.used, 1);
}

QString PerformanceViewModel::cpuUsageLine() const
{
    // Before a scan the level is empty, so the line ends right after its fixed prefix.
    return text("CPU Usage is ") + cpuUsageLevelText().value_or(QString());
}

QString PerformanceViewModel::cpuUsagePercentText() const
{
    return cpuUsedPercentageFormatted().value_or(QString());
}

QString PerformanceViewModel::loginItemsButtonTitle() const
{
    const auto items = loginItems();
    // Before a scan the count reads 0 instead of being hidden.
    return text("Login Items (%1)").arg(items ? items->size() : 0);
}

QString PerformanceViewModel::startupCountText() const
{
    // Counts every login item but only the launch agents set to run at load: 2 login items plus 3
    // agents, of which 1 runs at load, give 3.
    std::size_t count = 0;
    if (const auto items = loginItems())
        count += items->size();
    if (const auto agents = launchAgents()) {
        for (const LaunchAgent& agent : *agents)
            count += agent.runAtLoad ? 1 : 0;
    }
    return text("%1 process(es)").arg(count);
}

BatteryHealthCardContent PerformanceViewModel::batteryCardContent() const
{
    // No scan yet gives the placeholder, a scan that found no battery gives the no-battery
    // content, and otherwise the three readings go to the card as they are.
    if (!m_performanceScanData)
        return BatteryHealthCardContent::placeholder();
    if (!m_performanceScanData->batteryHealth)
        return BatteryHealthCardContent::withoutBattery();
    const BatteryHealthReport& report = *m_performanceScanData->batteryHealth;
    return BatteryHealthCardContent::fromReadings({report.capacityPercent, report.cycleCount, report.temperatureCelsius});
}

QVariant PerformanceViewModel::newStartupEntriesCountValue() const
{
    const auto count = newStartupEntriesCount();
    return count ? QVariant(*count) : QVariant();
}

QVariant PerformanceViewModel::cpuUsedTitleValue() const { return optionalValue(cpuUsedTitle()); }
QVariant PerformanceViewModel::cpuUsedTitleColorValue() const { return optionalRole(cpuUsedTitleColor()); }
QVariant PerformanceViewModel::cpuUsedPercentageFormattedValue() const { return optionalValue(cpuUsedPercentageFormatted()); }
QVariant PerformanceViewModel::cpuUsageLevelColorValue() const { return optionalRole(cpuUsageLevelColor()); }

QString PerformanceViewModel::ramIntroduction()
{
    return text("Optimize your memory with a single click, helping your Mac run smoother when you're using many "
                "apps at once");
}

QString PerformanceViewModel::startupManagerSubtitle()
{
    return text("Manage applications that start with your Mac");
}
