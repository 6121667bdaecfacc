/*
 * Holds the battery card's current content for QML. Each getter reads one field of that content
 * and fills in a default when the field is absent. show replaces the content, rebuilds the details
 * popover model when there are details, and emits the one changed signal.
 */
#include "screens/performance/BatteryHealthCard.h"

namespace {

const QString missingReading = QStringLiteral("—");

} // namespace

BatteryHealthCard::BatteryHealthCard(QObject* parent)
    : QObject(parent)
{
}

void BatteryHealthCard::show(const BatteryHealthCardContent& content)
{
    // Equal content changes nothing: no new popover model and no changed signal, so bindings do
    // not re-evaluate.
    if (content == m_content)
        return;
    m_content = content;
    // deleteLater rather than delete, because QML may still hold the old popover during the
    // current event.
    if (m_details)
        m_details->deleteLater();
    m_details = nullptr;
    if (content.details) {
        const auto status = content.details->second;
        // The lambdas capture the content and the status by value, so the popover keeps its own
        // title and colour after the card shows something else.
        m_details = new DetailsPopoverVM(
            status, content.detailsMessage(), [content](const QColor& highlight) { return content.detailsTitle(highlight); },
            [status](DSColor::ColorScheme scheme) { return BatteryHealthDetailsViewModel::color(status, scheme); }, this);
    }
    emit changed();
}

QString BatteryHealthCard::maxCapacityText() const
{
    return m_content.maxCapacityText.value_or(missingReading);
}

QString BatteryHealthCard::cycleCountText() const
{
    return m_content.cycleCountText.value_or(missingReading);
}

QString BatteryHealthCard::temperatureText() const
{
    return m_content.temperatureText.value_or(missingReading);
}

DSColor::Text BatteryHealthCard::maxCapacityTextColor() const
{
    return m_content.maxCapacityTextColor.value_or(DSColor::Text::Text80);
}

DSColor::Text BatteryHealthCard::cycleCountTextColor() const
{
    return m_content.cycleCountTextColor.value_or(DSColor::Text::Text80);
}

DSColor::Text BatteryHealthCard::temperatureTextColor() const
{
    return m_content.temperatureTextColor.value_or(DSColor::Text::Text80);
}

QString BatteryHealthCard::headerIconName() const
{
    // The placeholder names no header icon, so this falls back to the front's icon.
    return m_content.headerIconName.value_or(m_content.batteryHealthIconName);
}
