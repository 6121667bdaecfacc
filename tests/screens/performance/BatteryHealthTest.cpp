/*
 * Checks the battery health rules end to end. Three optional integer readings (capacity percent,
 * cycle count, temperature) each map to a status through fixed bands. Evaluate and worstMetric
 * combine these by severity rank. Headlines, descriptions and colours are looked up per metric and
 * status. Styled text must escape markup. BatteryHealthCardContent and BatteryHealthCard turn the
 * readings into what the card and its details popover show.
 */
#include "screens/performance/BatteryHealthCard.h"
#include "screens/performance/BatteryHealthCardContent.h"
#include "screens/performance/BatteryHealthDetailsViewModel.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using Evaluator = BatteryHealthDetailsViewModel;
using Status = DashboardComponentStatus::Value;
using Metric = Evaluator::Metric;
using Input = Evaluator::Input;

// The one-letter aliases keep the expectation tables readable in columns.
constexpr Status C = Status::Critical;
constexpr Status W = Status::Warning;
constexpr Status G = Status::Good;
constexpr Status N = Status::NotAvailable;

TEST(BatteryHealthBandsTest, EachReadingAtItsBoundaries)
{
    struct Case {
        std::optional<std::int64_t> value;
        Status capacity, cycles, temperature;
    };
    // The rows trace every band edge. Capacity is critical below 80, warning from 80 to 90 and
    // good from 91. Cycles are good below 500, warning from 500 to 999 and critical from 1000.
    // Temperature is good below 40, warning from 40 to 50 and critical from 51. Negative values
    // land in each metric's lowest band, and a missing value is not available for all three.
    const Case cases[] = {
        {std::nullopt, N, N, N},
        {-1, C, G, G}, {-1000, C, G, G},
        {0, C, G, G},
        {39, C, G, G}, {40, C, G, W}, {50, C, G, W}, {51, C, G, C},
        {79, C, G, C}, {80, W, G, C}, {90, W, G, C}, {91, G, G, C},
        {499, G, G, C}, {500, G, W, C}, {999, G, W, C}, {1000, G, C, C},
    };
    for (const Case& c : cases) {
        // A missing reading has no number to print, so -999999 labels that row in failure output.
        SCOPED_TRACE(c.value ? *c.value : -999999);
        EXPECT_EQ(Evaluator::capacityStatus(c.value), c.capacity);
        EXPECT_EQ(Evaluator::cycleCountStatus(c.value), c.cycles);
        EXPECT_EQ(Evaluator::temperatureStatus(c.value), c.temperature);
    }
}

TEST(BatteryHealthBandsTest, OverallAndWorstReadingWithTheirTies)
{
    struct Case {
        Input input;
        Evaluator::Evaluation evaluation;
        Metric worst;
        Status worstStatus;
    };
    // Input is ordered capacity, cycles, temperature, and Evaluation lists those three statuses
    // followed by the overall one. worstMetric scans in that order and keeps the earlier metric on
    // a tie. With no readings it reports capacity as not available.
    const Case cases[] = {
        {{}, {N, N, N, N}, Metric::capacity, N},
        // The temperature ties with the capacity and comes later: the capacity stays.
        {{80, 95, 45}, {W, G, W, W}, Metric::capacity, W},
        {{100, 1000, 30}, {G, C, G, C}, Metric::cycleCount, C},
        // good ranks above not available.
        {{std::nullopt, 200, 20}, {N, G, G, G}, Metric::cycleCount, G},
        {{95, 100, 45}, {G, G, W, W}, Metric::temperature, W},
        {{85, 1200, 30}, {W, C, G, C}, Metric::cycleCount, C},
        {{70, 1200, 60}, {C, C, C, C}, Metric::capacity, C},
        {{std::nullopt, std::nullopt, 55}, {N, N, C, C}, Metric::temperature, C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluator::evaluate(c.input), c.evaluation);
        EXPECT_EQ(Evaluator::worstMetric(c.input), std::make_pair(c.worst, c.worstStatus));
    }
    // worse returns the higher-ranked status regardless of argument order, so good (rank above 0)
    // beats not available (rank 0). Equal statuses return that same status.
    EXPECT_EQ(Evaluator::worse(W, W), W);
    EXPECT_EQ(Evaluator::worse(G, N), G);
    EXPECT_EQ(Evaluator::worse(N, G), G);
    EXPECT_EQ(Evaluator::worse(C, W), C);
    EXPECT_EQ(Evaluator::severityRank().at(C), 3);
    EXPECT_EQ(Evaluator::severityRank().at(N), 0);
}

TEST(BatteryHealthTextsTest, ColoursHeadlinesAndDescriptions)
{
    EXPECT_EQ(Evaluator::colorRole(C), DSColor::Text::Critical);
    EXPECT_EQ(Evaluator::colorRole(W), DSColor::Text::Warning);
    EXPECT_EQ(Evaluator::colorRole(G), DSColor::Text::Positive);
    // Not available borrows the warning colour. The line after checks that the resolved
    // dark-scheme colours agree too, not just the roles.
    EXPECT_EQ(Evaluator::colorRole(N), DSColor::Text::Warning);
    EXPECT_EQ(Evaluator::color(W, DSColor::ColorScheme::Dark), Evaluator::color(N, DSColor::ColorScheme::Dark));

    struct Case {
        Metric metric;
        Status status;
        QString headline;
        QString plainDescription;
    };
    // Newlines in headlines are display line breaks. A description is a list of pieces, compared
    // here by joining their texts.
    const Case cases[] = {
        {Metric::capacity, C, "Consider having it serviced\nto restore maximum battery life.",
         "Your battery's maximum capacity is below 80% which means its ability to hold a charge is significantly reduced."},
        {Metric::capacity, W, "You may notice your battery life\nis shorter than it used to be.",
         "Your battery can now hold between 80–89% of the charge it could when it was new."},
        {Metric::capacity, G, "Excellent health and performing\nclose to its original condition.",
         "Your battery capacity is > 90% of its original."},
        {Metric::capacity, N, "Try again after a full cycle or check permissions.",
         "Battery capacity information is not available."},
        {Metric::cycleCount, C, "Its performance and ability to hold\na charge are likely significantly reduced.",
         "Your battery has exceeded its designed limit of 1000 charge cycles."},
        {Metric::cycleCount, W, "This is normal, but be aware that\nits capacity will continue to\ndecrease with more use.",
         "Your battery is in the second half of its expected lifespan (500–999 cycles)"},
        {Metric::cycleCount, G, "Excellent health and performing\nclose to its original condition.",
         "Your battery has < 500 cycles (less than half of its expected lifespan)."},
        {Metric::cycleCount, N, "Try again later or check permissions.", "Battery cycle information is not available."},
        {Metric::temperature, C,
         "Please stop any intensive tasks\nimmediately and allow your computer\nto cool down in a well-ventilated area.",
         "Your battery temperature is critically high, which can damage components."},
        {Metric::temperature, W,
         "Please ensure your computer has good\nventilation and avoid use on soft\nsurfaces like a bed.",
         "Your battery is running hot. High temperatures can reduce its long-term lifespan."},
        {Metric::temperature, G, "Excellent health and performing\nclose to its original condition.",
         "Your battery temperature is < 40°C (Normal operating temperature)."},
        {Metric::temperature, N, "Make sure sensors are accessible and try again.",
         "Battery temperature information is not available."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluator::headline(c.metric, c.status), c.headline);
        QString joined;
        for (const auto& piece : Evaluator::description(c.metric, c.status))
            joined += piece.text;
        EXPECT_EQ(joined, c.plainDescription);
    }
    const auto warning = Evaluator::capacityDescription(W);
    // The capacity warning splits into four pieces, and only the middle two are highlighted.
    ASSERT_EQ(warning.size(), 4u);
    EXPECT_TRUE(warning[1].highlighted && warning[2].highlighted);
    EXPECT_FALSE(warning[0].highlighted || warning[3].highlighted);
}

// The pieces hold "<" and ">": in the popover's styled text they must read as
// written, not open a tag that swallows the rest.
TEST(BatteryHealthTextsTest, DescriptionPiecesArePlainTextInTheStyledTitle)
{
    // This colour is written as #00ffbb in the font tag checked below.
    const QColor green(0, 255, 187);
    for (const auto& [metric, expected] :
         {std::pair{Metric::temperature, QStringLiteral("Your battery temperature is < 40°C (Normal operating temperature).")},
          std::pair{Metric::cycleCount, QStringLiteral("Your battery has < 500 cycles (less than half of its expected lifespan).")},
          std::pair{Metric::capacity, QStringLiteral("Your battery capacity is > 90% of its original.")}}) {
        const QString styled = Evaluator::styledText(Evaluator::description(metric, G), green);
        QTextDocument shown;
        // Parsing the styled string as HTML and reading it back as plain text shows that "<" and
        // ">" were escaped. Unescaped, they would start a tag that hides the rest of the sentence.
        shown.setHtml(styled);
        EXPECT_EQ(shown.toPlainText(), expected) << styled.toStdString();
        // Highlighted pieces are wrapped in bold plus a font tag with the lowercase hex colour.
        EXPECT_TRUE(styled.contains(QStringLiteral("<b><font color=\"#00ffbb\">"))) << styled.toStdString();
    }
    // Even a highlighted piece shaped like a tag must not come through as raw markup.
    const QString hostile = Evaluator::styledText({{QStringLiteral("<img src=x>"), true}}, green);
    EXPECT_FALSE(hostile.contains(QStringLiteral("<img")));
}

TEST(BatteryHealthCardTest, CardFromTheReadings)
{
    using Card = BatteryHealthCardContent;
    // With no readings the card shows the initial icon and an ellipsis character, has no back side
    // and leaves the capacity text empty.
    const Card nothing = Card::fromReadings({});
    EXPECT_EQ(nothing.batteryHealthIconName, "performance_battery_initial");
    EXPECT_EQ(nothing.batteryHealthStatusText, QStringLiteral("…"));
    EXPECT_FALSE(nothing.hasBack());
    EXPECT_FALSE(nothing.maxCapacityText);

    // A missing cycle count removes the back side even though temperature 45 still makes the
    // overall status warning. The missing reading's text falls back to Text80.
    const Card partial = Card::fromReadings({95, std::nullopt, 45});
    EXPECT_FALSE(partial.hasBack());
    EXPECT_EQ(partial.status, W);
    EXPECT_EQ(partial.batteryHealthStatusText, "Battery Health is Warning");
    EXPECT_EQ(partial.cycleCountTextColor, DSColor::Text::Text80);

    // 1200 cycles makes the card critical, and cycle count becomes the details metric whose
    // headline fills detailsMessage. Each reading keeps its own band colour: 85% is warning and
    // 30°C is positive.
    const Card critical = Card::fromReadings({85, 1200, 30});
    EXPECT_EQ(critical.status, C);
    EXPECT_EQ(critical.batteryHealthIconName, "performance_battery_critical");
    EXPECT_EQ(critical.batteryHealthStatusText, "Battery Health is Critical");
    EXPECT_EQ(critical.batteryHealthStatusTextColor, DSColor::Text::Critical);
    EXPECT_EQ(critical.maxCapacityText, "85%");
    EXPECT_EQ(critical.maxCapacityTextColor, DSColor::Text::Warning);
    EXPECT_EQ(critical.cycleCountText, "1200");
    EXPECT_EQ(critical.cycleCountTextColor, DSColor::Text::Critical);
    EXPECT_EQ(critical.temperatureText, "30°C");
    EXPECT_EQ(critical.temperatureTextColor, DSColor::Text::Positive);
    EXPECT_TRUE(critical.hasBack());
    EXPECT_EQ(critical.statusWord(), "Critical");
    EXPECT_EQ(critical.headerIconName, "performance_battery_back_critical");
    EXPECT_EQ(critical.detailsMessage(), Evaluator::cycleCountHeadline(C));

    // Temperature 45 is the only reading that is not good, so it becomes the details metric.
    const Card warm = Card::fromReadings({95, 100, 45});
    EXPECT_EQ(warm.status, W);
    EXPECT_EQ(warm.details, std::make_pair(Metric::temperature, W));
    EXPECT_EQ(warm.headerIconName, "performance_battery_back_warning");

    const Card good = Card::fromReadings({100, 10, 25});
    EXPECT_EQ(good.batteryHealthStatusText, "Battery Health is Good");
    EXPECT_EQ(good.batteryHealthStatusTextColor, DSColor::Text::Positive);
    EXPECT_EQ(good.headerIconName, "performance_battery_back_healthy");
    EXPECT_EQ(good.statusWord(), "Good");

    // The placeholder uses three ASCII dots, unlike the ellipsis character from empty readings. It
    // has the subheader colour and no details, and its status word is "Not Available".
    const Card placeholder = Card::placeholder();
    EXPECT_EQ(placeholder.batteryHealthStatusText, "...");
    EXPECT_EQ(placeholder.batteryHealthStatusTextColor, DSColor::Text::Subheader);
    EXPECT_EQ(placeholder.status, N);
    EXPECT_FALSE(placeholder.details);
    EXPECT_EQ(placeholder.statusWord(), "Not Available");

    // A fresh card shows an em dash and has no details view model. Showing the critical content
    // creates one that carries the cycle-count headline and description.
    BatteryHealthCard card;
    EXPECT_EQ(card.maxCapacityText(), QStringLiteral("—"));
    EXPECT_EQ(card.detailsVM(), nullptr);
    card.show(critical);
    ASSERT_TRUE(card.detailsVM());
    EXPECT_EQ(card.detailsVM()->message(), Evaluator::cycleCountHeadline(C));
    EXPECT_TRUE(card.detailsVM()->title().contains(QStringLiteral("1000 charge cycles")));
}

} // namespace
