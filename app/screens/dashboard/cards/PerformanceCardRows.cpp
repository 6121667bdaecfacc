/*
 * Builds the performance card's front from the model's descriptor, its five back rows (CPU,
 * startup, memory, disk, battery) and where a row leads. The memory row follows a separate
 * MemoryRowState rather than the scan. Its status tracks the optimizer, while its text and link
 * track the mirrored values. Review and Details links appear only after a completed fix.
 */
#include "PerformanceCardRows.h"

#include "BatteryHealthEvaluation.h"

#include "shared/formatting/Formatting.h"

namespace dashboardcards::performancecard {

namespace {

using Status = DashboardComponentStatus;

// Returns a link-coloured text when shown. Otherwise it returns none, so the row offers no action.
std::optional<StyledText> linkWhen(bool shown, const char* text)
{
    if (!shown)
        return std::nullopt;
    return StyledText{cardText(text), DSColor::Text::Link};
}

// Copies the three readings the battery evaluation takes, in its input order.
BatteryReadingsInput readingsOf(const BatteryHealthReport& battery)
{
    return {battery.capacityPercent, battery.cycleCount, battery.temperatureCelsius};
}

} // namespace

QString title()
{
    return cardText("Performance");
}

std::optional<CardFront> front(const PerformanceCardModel& model)
{
    // No data gives no front at all, rather than a not-available face.
    if (!model.hasData)
        return std::nullopt;
    const PerformanceCardFrontDescriptor& descriptor = model.descriptor;
    CardFront face;
    face.title = title();
    face.statusText = descriptor.title;
    face.statusColor = descriptor.color;
    face.iconName = descriptor.iconName;
    face.statValue = descriptor.value;
    face.description = descriptor.description;
    return face;
}

Status::Value memoryRowStatus(const MemoryRowState& memory)
{
    // While purging, the row has no verdict. Afterwards, a reclaimed amount makes it good and none
    // leaves it a warning.
    if (memory.optimizerIsPurging)
        return Status::NotAvailable;
    return memory.optimizerReclaimed ? Status::Good : Status::Warning;
}

std::optional<StyledText> memoryRowText(const MemoryRowState& memory)
{
    // Purging outranks a reclaimed amount. Otherwise a reclaimed amount reads "Reclaimed "
    // followed by the formatted byte count.
    if (memory.mirroredIsPurging)
        return StyledText{QStringLiteral("Optimizing..."), DSColor::Text::Text80};
    if (!memory.mirroredReclaimed)
        return std::nullopt;
    return StyledText{QStringLiteral("Reclaimed ") + formatUnsignedByteCount(*memory.mirroredReclaimed, ByteCountStyle::memory),
                      DSColor::Text::Text80};
}

std::optional<StyledText> memoryRowAction(const MemoryRowState& memory)
{
    // Optimize is offered only when no purge runs and nothing has been reclaimed, which is exactly
    // when the row shows no text.
    return linkWhen(!memory.mirroredIsPurging && !memory.mirroredReclaimed, "Optimize");
}

std::vector<BatteryColumn> batteryColumns(const BatteryHealthReport& battery)
{
    using namespace batteryhealth;
    // Each reading carries the colour of its own verdict, so one column can warn while the others
    // are good.
    return {
        {cardText("Capacity"), QString::number(battery.capacityPercent) + QStringLiteral("%"),
         color(capacityStatus(battery.capacityPercent))},
        {cardText("Temperature"), QString::number(battery.temperatureCelsius) + QStringLiteral("°C"),
         color(temperatureStatus(battery.temperatureCelsius))},
        {cardText("Cycle"), QString::number(battery.cycleCount), color(cycleCountStatus(battery.cycleCount))},
    };
}

RowDetails batteryDetails(const BatteryHealthReport& battery)
{
    // The details describe only the worst reading. The title builder captures it by value, so it
    // stays usable after this returns.
    const WorstBatteryMetric worst = batteryhealth::worstMetric(readingsOf(battery));
    RowDetails details;
    details.status = worst.status;
    details.message = batteryhealth::headline(worst.metric, worst.status);
    details.titleBuilder = [worst](const QColor& highlight) {
        return batteryhealth::description(worst.metric, worst.status, highlight);
    };
    details.highlightRole = batteryhealth::color(worst.status);
    return details;
}

std::vector<SubstepRowModel> rows(const PerformanceCardModel& model, ActionStatus scanStatus,
                                  const MemoryRowState& memory, Date now, std::function<void()> onMemoryTap)
{
    // hasData and data are separate fields, so both are checked; either one missing yields no
    // rows.
    if (!model.hasData || !model.data)
        return {};
    PerformanceRowUIContext context{model.uiState, scanStatus, *model.data,
                                    PerformanceComponentStatuses::of(*model.data, now)};
    const PerformanceRowProvider provider;
    // Review and Details depend on the scan's action status, not on the card state held in the
    // context.
    const bool fixCompleted = scanStatus == ActionStatus::fixCompleted;

    SubstepRowModel cpu;
    cpu.id = rawId(PerformanceSubStepId::cpu);
    cpu.status = context.statuses.cpu;
    cpu.subtitle = provider.subtitle(PerformanceSubStepId::cpu, context);
    // For example, 2 heavy processes after a completed fix show Review, while 0 show none.
    cpu.actionTitle = linkWhen(fixCompleted && context.data.CPUReport.heavyProcessCount > 0, "Review");

    SubstepRowModel startup;
    startup.id = rawId(PerformanceSubStepId::startupItems);
    startup.status = context.statuses.startup;
    startup.subtitle = provider.subtitle(PerformanceSubStepId::startupItems, context);
    // Review appears for any startup entries at all, new or not.
    startup.actionTitle = linkWhen(fixCompleted && !context.data.startupItems.empty(), "Review");

    SubstepRowModel ram;
    ram.id = rawId(PerformanceSubStepId::ram);
    // The memory verdict comes from the optimizer, not from the scan's purge date that grades
    // memory on the front.
    ram.status = memoryRowStatus(memory);
    ram.subtitle = memoryRowText(memory);
    ram.actionTitle = memoryRowAction(memory);
    // Only a row that still offers the purge starts one.
    if (ram.status == Status::Warning && onMemoryTap)
        ram.onTap = std::move(onMemoryTap);

    SubstepRowModel disk;
    disk.id = rawId(PerformanceSubStepId::diskHealth);
    disk.status = context.statuses.disk;
    disk.subtitle = provider.subtitle(PerformanceSubStepId::diskHealth, context);

    SubstepRowModel battery;
    battery.id = rawId(PerformanceSubStepId::battery);
    battery.status = context.statuses.battery;
    battery.subtitle = provider.subtitle(PerformanceSubStepId::battery, context);
    // "Details" turns the row over to the readings: without a battery there
    // are none, and a link that does nothing is not offered.
    battery.actionTitle = linkWhen(fixCompleted && context.data.batteryHealth.has_value(), "Details");
    // Without a battery, the row has no flip-side columns and no details.
    if (context.data.batteryHealth) {
        battery.flipBackContent = batteryColumns(*context.data.batteryHealth);
        battery.details = batteryDetails(*context.data.batteryHealth);
    }

    return {cpu, startup, ram, disk, battery};
}

std::optional<ResultCardDestination::Value> destination(const QString& rowId)
{
    // Only the CPU and startup rows lead anywhere; the memory, disk and battery rows get none.
    if (rowId == rawId(PerformanceSubStepId::cpu))
        return ResultCardDestination::PerformanceCPUOptimizer;
    if (rowId == rawId(PerformanceSubStepId::startupItems))
        return ResultCardDestination::PerformanceStartupManager;
    return std::nullopt;
}

} // namespace dashboardcards::performancecard
