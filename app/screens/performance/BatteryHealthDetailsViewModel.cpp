/*
 * Turns battery readings into statuses and into the texts of the details popover. evaluate and
 * worstMetric delegate the banding to BatteryHealthBands and convert each verdict through
 * DashboardComponentStatus::ofBatteryReading. Separate per-reading functions send one reading
 * through its own band. colorRole, headline and description switch on the status, or on the metric
 * and then the status, and styledText joins description pieces into rich text with a highlight
 * colour. Every shown sentence is passed through PerformanceTexts::text.
 */
#include "screens/performance/BatteryHealthDetailsViewModel.h"

#include "screens/performance/PerformanceTexts.h"
#include "shared/model/BatteryHealthBands.h"

namespace {

using Status = BatteryHealthDetailsViewModel::Status;
using Piece = BatteryHealthDetailsViewModel::TextPiece;
using PerformanceTexts::text;

// A status missing from the table ranks 0, the same as Not Available.
int rankOf(Status status)
{
    const auto& ranks = BatteryHealthDetailsViewModel::severityRank();
    const auto found = ranks.find(status);
    return found == ranks.end() ? 0 : found->second;
}

BatteryHealthBands bandsOf(const BatteryHealthDetailsViewModel::Input& input)
{
    return BatteryHealthBands::of(input.capacityPercent, input.cycleCount, input.temperatureCelsius);
}

// Plain pieces are shown as they are; highlighted ones are wrapped in bold and the highlight
// colour by styledText.
Piece plain(const char* english)
{
    return {text(english), false};
}

Piece highlighted(const char* english)
{
    return {text(english), true};
}

} // namespace

// Higher means more severe: Critical 3, Warning 2, Good 1 and Not Available 0. worse compares
// statuses through this table.
const std::map<Status, int>& BatteryHealthDetailsViewModel::severityRank()
{
    // A function-local static: made once, safely, by the first caller.
    static const std::map<Status, int> ranks = {
        {Status::Critical, 3}, {Status::Warning, 2}, {Status::Good, 1}, {Status::NotAvailable, 0}};
    return ranks;
}

// Bands a single reading on its own; an absent value goes to BatteryHealthBands just as it is.
Status BatteryHealthDetailsViewModel::capacityStatus(std::optional<std::int64_t> percent)
{
    return DashboardComponentStatus::ofBatteryReading(BatteryHealthBands::capacityVerdict(percent));
}

Status BatteryHealthDetailsViewModel::cycleCountStatus(std::optional<std::int64_t> cycles)
{
    return DashboardComponentStatus::ofBatteryReading(BatteryHealthBands::cycleCountVerdict(cycles));
}

Status BatteryHealthDetailsViewModel::temperatureStatus(std::optional<std::int64_t> celsius)
{
    return DashboardComponentStatus::ofBatteryReading(BatteryHealthBands::temperatureVerdict(celsius));
}

Status BatteryHealthDetailsViewModel::worse(Status first, Status second)
{
    // Ties keep the first argument. worse(Warning, Critical) compares 3 > 2 and gives Critical;
    // worse(Good, Good) gives the first Good.
    return rankOf(second) > rankOf(first) ? second : first;
}

BatteryHealthDetailsViewModel::Evaluation BatteryHealthDetailsViewModel::evaluate(const Input& input)
{
    const BatteryHealthBands bands = bandsOf(input);
    // The overall status comes from the bands' own overall verdict, not from worse() over the
    // three statuses.
    return {DashboardComponentStatus::ofBatteryReading(bands.capacity),
            DashboardComponentStatus::ofBatteryReading(bands.cycleCount),
            DashboardComponentStatus::ofBatteryReading(bands.temperature),
            DashboardComponentStatus::ofBatteryReading(bands.overall)};
}

std::pair<BatteryHealthDetailsViewModel::Metric, Status> BatteryHealthDetailsViewModel::worstMetric(const Input& input)
{
    // The bands choose the worst metric; this only converts its verdict to a status.
    const auto [metric, verdict] = bandsOf(input).worst();
    return {metric, DashboardComponentStatus::ofBatteryReading(verdict)};
}

DSColor::Text BatteryHealthDetailsViewModel::colorRole(Status status)
{
    switch (status) {
    case Status::Critical: return DSColor::Text::Critical;
    case Status::Good: return DSColor::Text::Positive;
    // Warning and Not Available share the warning colour role.
    case Status::Warning:
    case Status::NotAvailable: break;
    }
    return DSColor::Text::Warning;
}

QColor BatteryHealthDetailsViewModel::color(Status status, DSColor::ColorScheme scheme)
{
    // The same status can resolve to different colours in the light and the dark scheme.
    return DSColor::color(colorRole(status), scheme);
}

// The \n breaks fix where the popover's lines wrap; a status other than the three known ones gets
// the retry advice.
QString BatteryHealthDetailsViewModel::capacityHeadline(Status status)
{
    switch (status) {
    case Status::Critical: return text("Consider having it serviced\nto restore maximum battery life.");
    case Status::Warning: return text("You may notice your battery life\nis shorter than it used to be.");
    case Status::Good: return text("Excellent health and performing\nclose to its original condition.");
    case Status::NotAvailable: break;
    }
    return text("Try again after a full cycle or check permissions.");
}

QString BatteryHealthDetailsViewModel::cycleCountHeadline(Status status)
{
    switch (status) {
    case Status::Critical: return text("Its performance and ability to hold\na charge are likely significantly reduced.");
    case Status::Warning:
        return text("This is normal, but be aware that\nits capacity will continue to\ndecrease with more use.");
    case Status::Good: return text("Excellent health and performing\nclose to its original condition.");
    case Status::NotAvailable: break;
    }
    return text("Try again later or check permissions.");
}

QString BatteryHealthDetailsViewModel::temperatureHeadline(Status status)
{
    switch (status) {
    case Status::Critical:
        return text("Please stop any intensive tasks\nimmediately and allow your Mac\nto cool down in a "
                    "well-ventilated area.");
    case Status::Warning:
        return text("Please ensure your Mac has good\nventilation and avoid use on soft\nsurfaces like a bed.");
    case Status::Good: return text("Excellent health and performing\nclose to its original condition.");
    case Status::NotAvailable: break;
    }
    return text("Make sure sensors are accessible and try again.");
}

// Any metric other than capacity or cycle count gets the temperature headline.
QString BatteryHealthDetailsViewModel::headline(Metric metric, Status status)
{
    switch (metric) {
    case Metric::capacity: return capacityHeadline(status);
    case Metric::cycleCount: return cycleCountHeadline(status);
    case Metric::temperature: break;
    }
    return temperatureHeadline(status);
}

// Each description is a sequence of pieces, so only the key figure is highlighted.
std::vector<Piece> BatteryHealthDetailsViewModel::capacityDescription(Status status)
{
    switch (status) {
    case Status::Critical:
        return {plain("Your battery's maximum capacity is "), highlighted("below 80%"),
                plain(" which means its ability to hold a charge is significantly reduced.")};
    case Status::Warning:
        // Two highlighted pieces in a row are wrapped separately, so the result holds two adjacent
        // bold, coloured spans.
        return {plain("Your battery can now hold "), highlighted("between "), highlighted("80–89%"),
                plain(" of the charge it could when it was new.")};
    case Status::Good:
        return {plain("Your battery capacity is "), highlighted("> 90%"), plain(" of its original.")};
    case Status::NotAvailable: break;
    }
    return {plain("Battery capacity information is not available.")};
}

std::vector<Piece> BatteryHealthDetailsViewModel::cycleCountDescription(Status status)
{
    switch (status) {
    case Status::Critical:
        return {plain("Your battery has exceeded its designed limit of "), highlighted("1000 charge cycles"), plain(".")};
    case Status::Warning:
        return {plain("Your battery is in the second half of its expected lifespan "), highlighted("(500–999 cycles)")};
    case Status::Good:
        return {plain("Your battery has "), highlighted("< 500 cycles"),
                plain(" (less than half of its expected lifespan).")};
    case Status::NotAvailable: break;
    }
    return {plain("Battery cycle information is not available.")};
}

std::vector<Piece> BatteryHealthDetailsViewModel::temperatureDescription(Status status)
{
    switch (status) {
    case Status::Critical:
        return {plain("Your battery temperature is "), highlighted("critically high"),
                plain(", which can damage components.")};
    case Status::Warning:
        return {plain("Your battery is running hot. "), highlighted("High temperatures"),
                plain(" can reduce its long-term lifespan.")};
    case Status::Good:
        return {plain("Your battery temperature is "), highlighted("< 40°C"),
                plain(" (Normal operating temperature).")};
    case Status::NotAvailable: break;
    }
    return {plain("Battery temperature information is not available.")};
}

// Dispatches by metric as headline does: anything other than capacity or cycle count gets the
// temperature description.
std::vector<Piece> BatteryHealthDetailsViewModel::description(Metric metric, Status status)
{
    switch (metric) {
    case Metric::capacity: return capacityDescription(status);
    case Metric::cycleCount: return cycleCountDescription(status);
    case Metric::temperature: break;
    }
    return temperatureDescription(status);
}

// Example: the pieces "Your battery temperature is " (plain) and "< 40°C" (highlighted) with a red
// highlight give "Your battery temperature is <b><font color="#ff0000">&lt; 40°C</font></b>". An
// empty list gives an empty string.
QString BatteryHealthDetailsViewModel::styledText(const std::vector<TextPiece>& pieces, const QColor& highlight)
{
    QString styled;
    for (const TextPiece& piece : pieces) {
        // The pieces are plain text: "< 40°C" must show as written, not open a tag.
        const QString escaped = piece.text.toHtmlEscaped();
        // The two-argument arg substitutes %1 and %2 in one pass, so a "%2" inside the escaped
        // text is not replaced again.
        if (piece.highlighted)
            styled += QStringLiteral("<b><font color=\"%1\">%2</font></b>").arg(highlight.name(QColor::HexRgb), escaped);
        else
            styled += escaped;
    }
    return styled;
}
