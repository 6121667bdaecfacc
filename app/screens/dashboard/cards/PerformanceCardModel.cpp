/*
 * Turns a performance scan into per-component verdicts, the front's headline and the texts of the
 * back's rows. PerformanceComponentStatuses::of grades each component from the scan and the
 * current date. PerformanceCardFrontDescriptor::make walks those verdicts in a fixed priority to
 * pick one headline, and PerformanceCardModel::make ties both to a step result. The row provider
 * maps row ids and verdicts to icons, titles and coloured status texts.
 */
#include "PerformanceCardModel.h"

#include "BatteryHealthEvaluation.h"

#include "shared/formatting/Formatting.h"

#include <algorithm>
#include <array>

namespace dashboardcards {

namespace {

using Status = DashboardComponentStatus;

// One hour in seconds: a purge no older than this grades memory as good.
constexpr double kFreshPurgeSeconds = 3600;

// Used here for both the freed and the reclaimable memory figures.
QString memoryBytes(std::uint64_t bytes)
{
    return formatUnsignedByteCount(bytes, ByteCountStyle::memory);
}

// Counts entries flagged new, whatever their source. The row subtitle instead counts login items,
// new or not.
int newStartupEntries(const PerformanceScanData& data)
{
    return int(std::count_if(data.startupItems.begin(), data.startupItems.end(),
                             [](const StartupEntry& entry) { return entry.isNew; }));
}

// The shared warning headline; only the figure and the description vary between the rules that use
// it.
PerformanceCardFrontDescriptor optimizationAvailable(std::optional<QString> value, const char* description)
{
    return {cardText("Optimization available"), DSColor::Text::Warning, QStringLiteral("performance_warning"),
            std::move(value), cardText(description)};
}

// The "all good" verdict. A component that could not be read (no SMART
// status on this machine, no battery, no purge yet) does not hold it back as
// long as the scan read the machine at all: on a desktop without a battery
// and without a readable SMART status every verdict would otherwise read
// "Not available". The area's empty data (what a failed step records) reads
// nothing, so it never claims a smooth run.
bool nothingNeedsAttention(const PerformanceScanData& data, const PerformanceComponentStatuses& statuses)
{
    const std::array all{statuses.disk, statuses.battery, statuses.ram, statuses.cpu, statuses.startup};
    if (std::all_of(all.begin(), all.end(), [](Status::Value s) { return s == Status::Good; }))
        return true;
    if (data == PerformanceScanData::empty())
        return false;
    return std::all_of(all.begin(), all.end(),
                       [](Status::Value s) { return s == Status::Good || s == Status::NotAvailable; });
}

} // namespace

QString rawId(PerformanceSubStepId id)
{
    // Uses the raw value's explicit length, so the bytes need not end in a null.
    return QString::fromUtf8(rawValue(id).data(), qsizetype(rawValue(id).size()));
}

Status::Value diskStatus(const std::string& smartStatus)
{
    return Status::ofDiskHealth(smartStatus);
}

PerformanceComponentStatuses PerformanceComponentStatuses::of(const PerformanceScanData& data, Date now)
{
    PerformanceComponentStatuses statuses;
    // The disk is always graded. Battery and memory stay not available when their readings are
    // absent.
    statuses.disk = diskStatus(data.diskHealth.SMARTStatus);
    if (data.batteryHealth) {
        const BatteryHealthReport& battery = *data.batteryHealth;
        statuses.battery =
            batteryhealth::evaluate({battery.capacityPercent, battery.cycleCount, battery.temperatureCelsius}).overall;
    }
    if (data.ramLoad.lastPurgeDate) {
        // The purge's age in seconds: a purge 1800 seconds ago is good, and one 7200 seconds ago
        // is a warning. A purge dated after now gives a negative age and also reads good.
        const double seconds = now.secondsSinceReferenceDate() - data.ramLoad.lastPurgeDate->secondsSinceReferenceDate();
        statuses.ram = seconds <= kFreshPurgeSeconds ? Status::Good : Status::Warning;
    }
    // Any heavy process makes the CPU a warning; a zero or negative count is good.
    statuses.cpu = data.CPUReport.heavyProcessCount <= 0 ? Status::Good : Status::Warning;
    statuses.startup = newStartupEntries(data) > 0 ? Status::Warning : Status::Good;
    return statuses;
}

PerformanceCardFrontDescriptor PerformanceCardFrontDescriptor::notAvailable()
{
    return {cardText("Not available"), DSColor::Text::Warning, QStringLiteral("performance_unknown"), std::nullopt,
            cardText("No performance data available")};
}

// The rules run in priority order and the first match wins. The order is: a completed fix that
// freed memory, then disk, battery, CPU, startup and memory warnings, then the all-good verdict,
// and otherwise not available.
PerformanceCardFrontDescriptor PerformanceCardFrontDescriptor::make(const PerformanceScanData& data,
                                                                    const PerformanceComponentStatuses& statuses,
                                                                    CardState uiState)
{
    const auto freed = data.ramLoad.freed;
    // When nothing was freed, or the amount is unknown, the verdicts decide even after a completed
    // fix.
    if (uiState == CardState::fixCompleted && freed && *freed != 0)
        return {cardText("Your Mac Is Running Smoothly"), DSColor::Text::Positive, QStringLiteral("performance_healthy"),
                memoryBytes(*freed), cardText("RAM is Optimized")};
    if (statuses.disk == Status::Warning)
        return optimizationAvailable(std::nullopt, "Status Unavailable");
    if (statuses.disk == Status::Critical)
        return {cardText("Critical"), DSColor::Text::Critical, QStringLiteral("performance_critical"), std::nullopt,
                cardText("Disk Health is Fatal")};
    if (statuses.battery == Status::Warning)
        return optimizationAvailable(std::nullopt, "Battery Health is Critical");
    const std::int64_t heavy = data.CPUReport.heavyProcessCount;
    if (statuses.cpu == Status::Warning)
        return optimizationAvailable(QString::number(heavy), "Items can be Optimized");
    // Reaching here means the CPU was good, so the heavy count added is at most zero. For example,
    // 3 new entries and 0 heavy processes show "3".
    if (statuses.startup == Status::Warning)
        return optimizationAvailable(QString::number(newStartupEntries(data) + heavy), "Items can be Optimized");
    // The memory warning shows the reclaimable amount, not the freed one.
    if (statuses.ram == Status::Warning)
        return optimizationAvailable(memoryBytes(data.ramLoad.reclaimable), "Can be freed right now");
    if (nothingNeedsAttention(data, statuses))
        return {cardText("Your Mac Is Running Smoothly"), DSColor::Text::Positive, QStringLiteral("performance_healthy"),
                std::nullopt, cardText("Your Mac is performing well")};
    // Reached when a verdict is neither good nor caught above, such as a critical battery, or when
    // the data is the empty data.
    return notAvailable();
}

PerformanceCardModel PerformanceCardModel::make(const std::optional<StepResult>& result, CardState uiState, Date now)
{
    PerformanceCardModel model;
    model.uiState = uiState;
    // Without a result, or with another area's data, the model keeps its not-available descriptor
    // and hasData stays false.
    if (!result || !result->data.performance())
        return model;
    const PerformanceScanData& data = *result->data.performance();
    // The statuses computed here feed only the descriptor. The row builder recomputes them with
    // its own date.
    model.descriptor = PerformanceCardFrontDescriptor::make(data, PerformanceComponentStatuses::of(data, now), uiState);
    model.hasData = true;
    model.data = data;
    return model;
}

QString PerformanceRowProvider::iconName(const QString& id, Status::Value status) const
{
    QString base = id;
    // Two ids map to shorter icon bases, and any other id is its own base. For example, a warning
    // on the startup row gives "startup_items_warning".
    if (id == rawId(PerformanceSubStepId::startupItems))
        base = QStringLiteral("startup_items");
    else if (id == rawId(PerformanceSubStepId::diskHealth))
        base = QStringLiteral("disk");
    switch (status) {
    case Status::Warning: return base + QStringLiteral("_warning");
    case Status::Critical: return base + QStringLiteral("_critical");
    case Status::Good:
    case Status::NotAvailable: break;
    }
    return base + QStringLiteral("_healthy");
}

QString PerformanceRowProvider::title(const QString& id) const
{
    if (id == rawId(PerformanceSubStepId::startupItems))
        return cardText("Startup Items");
    if (id == rawId(PerformanceSubStepId::ram))
        return cardText("RAM");
    if (id == rawId(PerformanceSubStepId::cpu))
        return cardText("Heavy CPU App");
    if (id == rawId(PerformanceSubStepId::diskHealth))
        return cardText("Disk Health");
    // Any id not matched above, whether the battery's or an unknown one, is titled as battery
    // health.
    return cardText("Battery Health");
}

namespace {

StyledText foundCount(std::int64_t count)
{
    // Zero reads as good. Otherwise the placeholder is replaced, so 4 gives "4 Found".
    if (count == 0)
        return {cardText("Good"), DSColor::Text::Positive};
    return {cardText("%lld Found").replace(QStringLiteral("%lld"), QString::number(count)), DSColor::Text::Text80};
}

QString statusWord(Status::Value status)
{
    switch (status) {
    case Status::Critical: return cardText("Critical");
    case Status::Warning: return cardText("Warning");
    case Status::Good: return cardText("Good");
    case Status::NotAvailable: break;
    }
    return cardText("Not Available");
}

} // namespace

StyledText PerformanceRowProvider::subtitle(PerformanceSubStepId id, const PerformanceRowUIContext& context) const
{
    switch (id) {
    case PerformanceSubStepId::startupItems:
        return foundCount(std::count_if(context.data.startupItems.begin(), context.data.startupItems.end(),
                                        [](const StartupEntry& e) { return e.source == StartupSource::loginItem; }));
    case PerformanceSubStepId::cpu: return foundCount(context.data.CPUReport.heavyProcessCount);
    case PerformanceSubStepId::diskHealth: {
        const Status::Value disk = context.statuses.disk;
        // A critical disk is shown in the warning colour, as the row always did.
        const DSColor::Text colour = disk == Status::Good ? DSColor::Text::Positive
            : disk == Status::NotAvailable               ? DSColor::Text::Text80
                                                         : DSColor::Text::Warning;
        return {statusWord(disk), colour};
    }
    case PerformanceSubStepId::battery: {
        const Status::Value battery = context.statuses.battery;
        // Unlike the disk row, a critical battery gets the critical colour.
        const DSColor::Text colour = battery == Status::Critical ? DSColor::Text::Critical
            : battery == Status::Warning                      ? DSColor::Text::Warning
            : battery == Status::Good                         ? DSColor::Text::Positive
                                                              : DSColor::Text::Text80;
        return {statusWord(battery), colour};
    }
    // The memory row, and any id not listed, gets an empty text.
    case PerformanceSubStepId::ram: break;
    }
    return {QString(), DSColor::Text::Text80};
}

} // namespace dashboardcards
