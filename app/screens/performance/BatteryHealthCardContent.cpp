/*
 * Derives everything the battery card shows from the three readings. fromReadings evaluates the
 * readings once and maps the overall status and each reading's status to icon names, texts and
 * colour roles, and it picks the worst reading for the details. placeholder gives the card before
 * a scan, and withoutBattery starts from the placeholder and changes only its text and colour.
 */
#include "screens/performance/BatteryHealthCardContent.h"

#include "screens/performance/PerformanceTexts.h"

using PerformanceTexts::text;

QString BatteryHealthCardContent::iconName(Status status)
{
    switch (status) {
    case Status::Critical: return QStringLiteral("performance_battery_critical");
    case Status::Warning: return QStringLiteral("performance_battery_warning");
    case Status::Good: return QStringLiteral("performance_battery_healthy");
    // Not Available falls through to the initial icon, the same one the placeholder uses.
    case Status::NotAvailable: break;
    }
    return QStringLiteral("performance_battery_initial");
}

DSColor::Text BatteryHealthCardContent::statusColorRole(Status status)
{
    return BatteryHealthDetailsViewModel::colorRole(status);
}

DSColor::Text BatteryHealthCardContent::valueColorRole(Status status)
{
    // colorRole gives Not Available the warning colour; a reading that has no status is shown in
    // text80 instead.
    return status == Status::NotAvailable ? DSColor::Text::Text80 : BatteryHealthDetailsViewModel::colorRole(status);
}

QString BatteryHealthCardContent::headerIconNameFor(Status status)
{
    // The back's header pairs each status with the asset of its own word, as
    // the front does: a warning is not drawn with the critical picture.
    switch (status) {
    case Status::Critical: return QStringLiteral("performance_battery_back_critical");
    case Status::Warning: return QStringLiteral("performance_battery_back_warning");
    case Status::Good:
    case Status::NotAvailable: break;
    }
    // Good and Not Available both get the healthy back asset.
    return QStringLiteral("performance_battery_back_healthy");
}

BatteryHealthCardContent BatteryHealthCardContent::fromReadings(const BatteryHealthDetailsViewModel::Input& input)
{
    using Evaluator = BatteryHealthDetailsViewModel;
    const Evaluator::Evaluation evaluation = Evaluator::evaluate(input);
    BatteryHealthCardContent card;
    card.status = evaluation.overall;
    card.batteryHealthIconName = iconName(card.status);
    // True only when all three readings are absent.
    const bool nothingKnown = !input.capacityPercent && !input.cycleCount && !input.temperatureCelsius;
    switch (card.status) {
    case Status::Critical: card.batteryHealthStatusText = text("Battery Health is Critical"); break;
    case Status::Warning: card.batteryHealthStatusText = text("Battery Health is Warning"); break;
    case Status::Good: card.batteryHealthStatusText = text("Battery Health is Good"); break;
    // With Not Available and at least one reading known, the status text stays empty.
    case Status::NotAvailable: break;
    }
    // Replaces whatever the switch set: a single ellipsis character, unlike the three dots of the
    // placeholder.
    if (nothingKnown)
        card.batteryHealthStatusText = QStringLiteral("…");
    card.batteryHealthStatusTextColor = statusColorRole(card.status);
    // For example, a capacity of 87 becomes "87%" and a temperature of 35 becomes "35°C". A
    // missing reading leaves its text empty, so the card shows "—" and hasBack is false.
    if (input.capacityPercent)
        card.maxCapacityText = QString::number(*input.capacityPercent) + u'%';
    if (input.cycleCount)
        card.cycleCountText = QString::number(*input.cycleCount);
    if (input.temperatureCelsius)
        card.temperatureText = QString::number(*input.temperatureCelsius) + QStringLiteral("°C");
    card.maxCapacityTextColor = valueColorRole(evaluation.capacity);
    card.cycleCountTextColor = valueColorRole(evaluation.cycleCount);
    card.temperatureTextColor = valueColorRole(evaluation.temperature);
    card.headerIconName = headerIconNameFor(card.status);
    // fromReadings sets the details even when nothing is known, so the popover model exists
    // whenever the content comes from readings.
    card.details = Evaluator::worstMetric(input);
    return card;
}

BatteryHealthCardContent BatteryHealthCardContent::placeholder()
{
    BatteryHealthCardContent card;
    card.batteryHealthIconName = QStringLiteral("performance_battery_initial");
    card.batteryHealthStatusText = QStringLiteral("...");
    card.batteryHealthStatusTextColor = DSColor::Text::Subheader;
    card.status = Status::NotAvailable;
    return card;
}

BatteryHealthCardContent BatteryHealthCardContent::withoutBattery()
{
    BatteryHealthCardContent card = placeholder();
    // The placeholder's status is Not Available, so the text becomes "Not Available", shown in
    // text80 rather than Subheader.
    card.batteryHealthStatusText = card.statusWord();
    card.batteryHealthStatusTextColor = DSColor::Text::Text80;
    return card;
}

QString BatteryHealthCardContent::statusWord() const
{
    switch (status) {
    case Status::Critical: return text("Critical");
    case Status::Warning: return text("Warning");
    case Status::Good: return text("Good");
    case Status::NotAvailable: break;
    }
    return text("Not Available");
}

QString BatteryHealthCardContent::detailsMessage() const
{
    // An empty string without details.
    return details ? BatteryHealthDetailsViewModel::headline(details->first, details->second) : QString();
}

QString BatteryHealthCardContent::detailsTitle(const QColor& highlight) const
{
    if (!details)
        return {};
    // The description pieces become rich text, with the highlighted pieces drawn in the given
    // colour.
    return BatteryHealthDetailsViewModel::styledText(
        BatteryHealthDetailsViewModel::description(details->first, details->second), highlight);
}
