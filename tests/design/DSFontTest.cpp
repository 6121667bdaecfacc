/*
 * Checks DSFont's font helpers without any QML: how resolvedFont picks a size and weight, the
 * heading scale, how lineSpacing derives and bounds the gap between lines, when truncation
 * switches to the middle, and how the QVariant overloads resolve and spacing read absent values.
 * Each test calls the static or member functions directly and compares plain numbers. The expected
 * values here are the contract the QML components' own tests rely on.
 */
#include "design/DSFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Heading = DSFont::Heading;

TEST(FontResolution, ExplicitSizeWinsThenStyleThenBody)
{
    // The explicit 13 px wins over XxLarge, and the heading's Bold does not come with it: the
    // weight stays Normal.
    const QFont sized = DSFont::resolvedFont(13, Heading::XxLarge, std::nullopt);
    EXPECT_EQ(sized.pixelSize(), 13);
    EXPECT_EQ(sized.weight(), QFont::Normal);

    // With no size, the Medium heading gives 20 px, and the passed Bold replaces the heading's own
    // DemiBold.
    const QFont medium = DSFont::resolvedFont(std::nullopt, Heading::Medium, QFont::Bold);
    EXPECT_EQ(medium.pixelSize(), 20);
    EXPECT_EQ(medium.weight(), QFont::Bold);

    // A weight with neither size nor heading falls back to the body font (13 px, Normal): the
    // weight is dropped, not applied.
    const QFont weightAlone = DSFont::resolvedFont(std::nullopt, std::nullopt, QFont::Bold);
    EXPECT_EQ(weightAlone.pixelSize(), 13);
    EXPECT_EQ(weightAlone.weight(), QFont::Normal);

    // Beside an explicit size, the passed weight is kept.
    EXPECT_EQ(DSFont::resolvedFont(15, std::nullopt, QFont::Medium).weight(), QFont::Medium);
    EXPECT_EQ(sized.family(), QStringLiteral("Inter"));
}

TEST(FontResolution, HeadingScale)
{
    // Expected pixel size and weight for each heading, from 34 px Bold down to 13 px Normal.
    const std::pair<Heading, std::pair<int, QFont::Weight>> table[] = {
        {Heading::XxLarge, {34, QFont::Bold}},    {Heading::XLarge, {30, QFont::Bold}},
        {Heading::Large, {24, QFont::Bold}},      {Heading::Medium, {20, QFont::DemiBold}},
        {Heading::Small, {17, QFont::DemiBold}},  {Heading::XSmall, {14, QFont::Medium}},
        {Heading::XxSmall, {13, QFont::Normal}},
    };
    for (const auto& [heading, expected] : table) {
        const QFont font = DSFont::headingFont(heading);
        // Streaming int(heading) names the failing row.
        EXPECT_EQ(font.pixelSize(), expected.first) << int(heading);
        EXPECT_EQ(font.weight(), expected.second) << int(heading);
    }
}

TEST(LineSpacing, LineHeightMinusFontSizeNeverNegative)
{
    // A NaN line height must not leak into the result; its case expects 0.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> lineHeight, fontSize, spacing;
        double expected;
    };
    // Traced: 40 - 15 gives 25; 10 - 15 is clamped to 0; without a font size the gap is 0 unless a
    // spacing is given (6, 4); a given spacing of 99 is cut to 30 - 15 = 15.
    const Case cases[] = {
        {40, 15, std::nullopt, 25},
        {10, 15, std::nullopt, 0},
        {40, std::nullopt, std::nullopt, 0},
        {40, std::nullopt, 6, 6},
        {std::nullopt, 15, 4, 4},
        {30, 15, 99, 15},
        {nan, 15, std::nullopt, 0},
        {std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DSFont::lineSpacing(c.lineHeight, c.fontSize, c.spacing), c.expected);
}

TEST(Truncation, MovesToTheMiddleOnlyAboveTheThreshold)
{
    using T = DSFont::Truncation;
    // Equal to the threshold (200 by 200) keeps the requested mode; 200.5 is above it and gives
    // Middle; no threshold keeps Head; 0 by 0 keeps Tail.
    EXPECT_EQ(DSFont::truncation(T::Tail, 200, 200), T::Tail);
    EXPECT_EQ(DSFont::truncation(T::Head, 200, 200.5), T::Middle);
    EXPECT_EQ(DSFont::truncation(T::Head, std::nullopt, 1000), T::Head);
    EXPECT_EQ(DSFont::truncation(T::Tail, 0, 0), T::Tail) << "the first pass measures 0";
}

TEST(QmlOptions, UndefinedAndNullAreAbsent)
{
    DSFont font;
    // QVariant() stands for undefined, and the heading travels as its int value.
    EXPECT_EQ(font.resolve(QVariant(), QVariant(int(Heading::Large)), QVariant()).pixelSize(), 24);
    // An explicit 18.0 wins, and a null weight is treated as absent rather than as an error.
    EXPECT_EQ(font.resolve(QVariant(18.0), QVariant(), QVariant::fromValue(nullptr)).pixelSize(), 18);
    EXPECT_EQ(font.spacing(QVariant(40), QVariant(15), QVariant()), 25);
    EXPECT_EQ(font.spacing(QVariant(40), QVariant(), QVariant()), 0);
}

} // namespace
