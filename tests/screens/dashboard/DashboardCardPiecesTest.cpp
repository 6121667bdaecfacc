/*
 * Tests small dashboard card pieces: the action button's background for each hover and press
 * combination and its fixed size, how a subtitle splits its description around a highlighted word,
 * and that a scan metric's identity comes from its label alone.
 */
#include "screens/dashboard/pages/DashboardCardActionButtonLook.h"
#include "screens/dashboard/pages/DashboardCardSubtitle.h"

#include "design/DSColor.h"

#include <gtest/gtest.h>

namespace {

TEST(DashboardCardActionButton, DarkerWhileHoveredOrPressed)
{
    // Only the resting button uses themeShade20; hovering, pressing or both give the darker
    // shade40.
    EXPECT_EQ(DashboardCardActionButtonLook::backgroundFor(false, false), DSColor::themeShade20());
    EXPECT_EQ(DashboardCardActionButtonLook::backgroundFor(true, false), DSColor::shade40());
    EXPECT_EQ(DashboardCardActionButtonLook::backgroundFor(false, true), DSColor::shade40());
    EXPECT_EQ(DashboardCardActionButtonLook::backgroundFor(true, true), DSColor::shade40());
    DashboardCardActionButtonLook look;
    EXPECT_EQ(look.width(), 246);
    EXPECT_EQ(look.height(), 36);
}

TEST(DashboardCardSubtitle, CutsAroundTheFirstWholeHighlightedWord)
{
    // Each case lists a description, an optional word and the three expected pieces; with no word
    // or no whole-word match, the whole text stays in before.
    const struct {
        QString description;
        std::optional<QString> word;
        QString before, highlighted, after;
    } cases[] = {
        {"3 threats found", QString("threats"), "3 ", "threats", " found"},
        {"no threats", std::nullopt, "no threats", "", ""},
        {"no threats", QString("absent"), "no threats", "", ""},
        // A word inside another word is no match; the whole one later is.
        {"threatsome threats", QString("threats"), "threatsome ", "threats", ""},
        {"<b>x</b> found", QString("<b>x</b>"), "", "<b>x</b>", " found"},
    };
    for (const auto& c : cases) {
        // The colour passed in has no bearing on how the text is cut.
        const DashboardCardSubtitle subtitle{c.description, c.word, DSColor::Text::Warning};
        EXPECT_EQ(subtitle.before(), c.before) << c.description.toStdString();
        EXPECT_EQ(subtitle.highlighted(), c.highlighted) << c.description.toStdString();
        EXPECT_EQ(subtitle.after(), c.after) << c.description.toStdString();
    }
}

TEST(ScanMetric, IdentityIsTheLabel)
{
    const ScanMetric first{QStringLiteral("Memory"), QStringLiteral("8 GB")};
    const ScanMetric second{QStringLiteral("Memory"), QStringLiteral("4 GB")};
    // Same label, different value: the ids match yet the metrics are unequal, so equality also
    // compares the value.
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
}

} // namespace
