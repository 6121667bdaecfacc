/*
 * Turns battery readings into card statuses and wording. Each reading goes through
 * BatteryHealthBands for a verdict, which DashboardComponentStatus::ofBatteryReading turns into a
 * component status. evaluate() and worstMetric() judge all three readings from one bands value.
 * color(), headline() and description() then choose the colour role and texts for a metric and
 * status. description() produces Qt rich text with its key words coloured.
 */
#include "BatteryHealthEvaluation.h"

#include "CardTexts.h"

#include "shared/model/BatteryHealthBands.h"

namespace dashboardcards::batteryhealth {

namespace {

using Status = DashboardComponentStatus;

// Only the words are HTML-escaped. The colour is written as #AARRGGBB, so its alpha survives.
QString highlighted(const QString& words, const QColor& colour)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(QColor::HexArgb), words.toHtmlEscaped());
}

// "Your battery capacity is <b>in the normal range</b>." with the words coloured.
QString sentence(const char* before, const char* words, const char* after, const QColor& colour)
{
    // Each piece is translated first and escaped afterwards, so a translation containing < or &
    // prints literally instead of becoming markup.
    return cardText(before).toHtmlEscaped() + highlighted(cardText(words), colour) + cardText(after).toHtmlEscaped();
}

// Missing readings are passed on as empty optionals for the bands to judge.
BatteryHealthBands bandsOf(const BatteryReadingsInput& readings)
{
    return BatteryHealthBands::of(readings.capacityPercent, readings.cycleCount, readings.temperatureCelsius);
}

} // namespace

// Judges one reading without the other two.
Status::Value capacityStatus(std::optional<std::int64_t> percent)
{
    return Status::ofBatteryReading(BatteryHealthBands::capacityVerdict(percent));
}

Status::Value cycleCountStatus(std::optional<std::int64_t> cycles)
{
    return Status::ofBatteryReading(BatteryHealthBands::cycleCountVerdict(cycles));
}

Status::Value temperatureStatus(std::optional<std::int64_t> celsius)
{
    return Status::ofBatteryReading(BatteryHealthBands::temperatureVerdict(celsius));
}

// All four statuses come from one bands value, so overall is the bands' own overall verdict and is
// not recomputed here.
BatteryEvaluation evaluate(const BatteryReadingsInput& readings)
{
    const BatteryHealthBands bands = bandsOf(readings);
    return {Status::ofBatteryReading(bands.capacity), Status::ofBatteryReading(bands.cycleCount),
            Status::ofBatteryReading(bands.temperature), Status::ofBatteryReading(bands.overall)};
}

// worst() picks the metric and verdict together; only the verdict is converted, and the metric
// passes through unchanged.
WorstBatteryMetric worstMetric(const BatteryReadingsInput& readings)
{
    const auto [metric, verdict] = bandsOf(readings).worst();
    return {metric, Status::ofBatteryReading(verdict)};
}

// NotAvailable leaves the switch and takes the trailing return, Warning, as does any value outside
// the enumerators.
DSColor::Text color(Status::Value status)
{
    switch (status) {
    case Status::Critical: return DSColor::Text::Critical;
    case Status::Warning: return DSColor::Text::Warning;
    case Status::Good: return DSColor::Text::Positive;
    case Status::NotAvailable: break;
    }
    return DSColor::Text::Warning;
}

// Good gives one sentence for every metric before the metric is looked at. Within each metric the
// order is Critical, then Warning, then a retry hint that only NotAvailable reaches among the
// named statuses. For example, (temperature, NotAvailable) returns the sensors text.
QString headline(BatteryMetric metric, Status::Value status)
{
    if (status == Status::Good)
        return cardText("Excellent health and performing\nclose to its original condition.");
    switch (metric) {
    case BatteryMetric::capacity:
        if (status == Status::Critical)
            return cardText("Consider having it serviced\nto restore maximum battery life.");
        if (status == Status::Warning)
            return cardText("You may notice your battery life\nis shorter than it used to be.");
        return cardText("Try again after a full cycle or check permissions.");
    case BatteryMetric::cycleCount:
        if (status == Status::Critical)
            return cardText("Its performance and ability to hold\na charge are likely significantly reduced.");
        if (status == Status::Warning)
            return cardText("This is normal, but be aware that\nits capacity will continue to\ndecrease with more use.");
        return cardText("Try again later or check permissions.");
    case BatteryMetric::temperature:
        if (status == Status::Critical)
            return cardText("Please stop any intensive tasks\nimmediately and allow your Mac\nto cool down in a well-ventilated area.");
        if (status == Status::Warning)
            return cardText("Please ensure your Mac has good\nventilation and avoid use on soft\nsurfaces like a bed.");
        return cardText("Make sure sensors are accessible and try again.");
    }
    // Reached only for a metric outside the enumerators; gives empty text.
    return {};
}

// The band limits in this wording (80% and 90%, 500 and 1000 cycles, 40 °C and 50 °C) are written
// here, not read from BatteryHealthBands, so they match the bands only as long as both are kept
// alike. NotAvailable texts are plain strings that do not go through sentence().
QString description(BatteryMetric metric, Status::Value status, const QColor& highlight)
{
    switch (metric) {
    case BatteryMetric::capacity:
        switch (status) {
        case Status::Critical:
            return sentence("Battery capacity is ", "below 80%", " of its original design.", highlight);
        case Status::Warning:
            return sentence("Battery capacity is ", "between 80% and 90%", " of its original design.", highlight);
        case Status::Good:
            return sentence("Battery capacity is ", "above 90%", " of its original design.", highlight);
        case Status::NotAvailable: return cardText("Battery capacity information is not available.");
        }
        // These breaks fall through to the empty result only for a status outside the enumerators.
        break;
    case BatteryMetric::cycleCount:
        switch (status) {
        case Status::Critical:
            return sentence("The battery has gone through ", "1000 or more", " charge cycles.", highlight);
        case Status::Warning:
            return sentence("The battery has gone through ", "500 to 999", " charge cycles.", highlight);
        case Status::Good:
            return sentence("The battery has gone through ", "fewer than 500", " charge cycles.", highlight);
        case Status::NotAvailable: return cardText("Battery cycle information is not available.");
        }
        break;
    case BatteryMetric::temperature:
        switch (status) {
        case Status::Critical:
            return sentence("The battery is ", "above 50 °C", ", hotter than is safe.", highlight);
        case Status::Warning:
            return sentence("The battery is ", "between 40 °C and 50 °C", ", warmer than usual.", highlight);
        case Status::Good:
            return sentence("The battery is ", "below 40 °C", ", within its normal range.", highlight);
        case Status::NotAvailable: return cardText("Battery temperature information is not available.");
        }
        break;
    }
    return {};
}

} // namespace dashboardcards::batteryhealth
