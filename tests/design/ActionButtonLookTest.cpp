/*
 * Checks ActionButtonLook, which computes a button's metrics and paint from its style, state and
 * pointer input without drawing anything. Each test makes a fresh look, sets the style first, then
 * the pointer flags or state, and reads the getters. One table covers every style's metrics, and a
 * parameterised suite covers each state and pointer combination of a glow style. Further tests
 * cover the loader and accessibility hint, and how pointer events and state changes set hover,
 * press and the transition duration.
 */
#include "design/ActionButtonLook.h"

#include "design/DSColor.h"

#include <gtest/gtest.h>

namespace {

using Style = ActionButtonStyle::Value;
using State = ActionButtonState::Value;

// The plain styles' table rows carry 0 for both radii, but those radii are never asserted, because
// the check is guarded by the glow flag.
TEST(ActionButtonMetrics, EveryStyle)
{
    struct Row {
        Style style;
        double minimumWidth, height, cornerRadius;
        bool glow;
        double shadowRadius, glowRadius;
    };
    const Row table[] = {
        {ActionButtonStyle::Cta, 200, 60, 16, false, 0, 0},
        {ActionButtonStyle::CtaShadow, 200, 60, 16, true, 18, 20},
        {ActionButtonStyle::Normal, 180, 46, 16, false, 0, 0},
        {ActionButtonStyle::NormalShadow, 180, 46, 16, true, 18, 20},
        {ActionButtonStyle::Compact, 140, 40, 12, false, 0, 0},
        {ActionButtonStyle::CompactShadow, 140, 40, 12, true, 14, 16},
        {ActionButtonStyle::Card, 246, 36, 10, false, 0, 0},
        {ActionButtonStyle::Feature, 200, 50, 16, false, 0, 0},
        {ActionButtonStyle::FeatureShadow, 200, 50, 16, true, 18, 20},
    };
    for (const Row& row : table) {
        ActionButtonLook look;
        look.setStyle(row.style);
        // Streaming the style into each expectation names the failing row, since all rows run in
        // one test.
        EXPECT_EQ(look.minimumWidth(), row.minimumWidth) << row.style;
        EXPECT_EQ(look.height(), row.height) << row.style;
        EXPECT_EQ(look.cornerRadius(), row.cornerRadius) << row.style;
        EXPECT_EQ(look.isGlowStyle(), row.glow) << row.style;
        if (row.glow) {
            EXPECT_EQ(look.shadowRadius(), row.shadowRadius) << row.style;
            EXPECT_EQ(look.glowRadius(), row.glowRadius) << row.style;
        }
    }
}

// NormalShadow's radii of 16, 18 and 20 survive a custom height of 50. Setting Normal and then a
// custom minimum width of 140 gives 140, below that style's own 180, so the custom value is not
// clamped to the style's minimum.
TEST(ActionButtonMetrics, CustomSizeReplacesTheStyleButKeepsItsRadii)
{
    ActionButtonLook look;
    look.setStyle(ActionButtonStyle::NormalShadow);
    look.setCustomHeight(50);
    EXPECT_EQ(look.height(), 50);
    EXPECT_EQ(look.cornerRadius(), 16);
    EXPECT_EQ(look.shadowRadius(), 18);
    EXPECT_EQ(look.glowRadius(), 20);
    look.setStyle(ActionButtonStyle::Normal);
    look.setCustomMinWidth(140);
    EXPECT_EQ(look.minimumWidth(), 140);
}

// One row per state and pointer combination of a glow style.
struct LookCase {
    State state;
    bool hovered, pressed;
    // Ignored when fillOpacity is negative, which is why the disabled row passes an empty string.
    const char* fillHex;
    double fillOpacity;  // < 0: the disabled fill (theme shade at 0.8)
    bool shadow;
    double shadowOpacity, shadowBlur, shadowY;
    bool glow;
    double glowOpacity, glowBlur;
    double opacity, titleOpacity;
};

// Only carries the LookCase parameter; no setup is shared.
class ActionButtonTable : public testing::TestWithParam<LookCase> {};

TEST_P(ActionButtonTable, DrawsTheTabledValues)
{
    const LookCase& c = GetParam();
    ActionButtonLook look;
    // Every row uses CtaShadow, a glow style, so shadow and glow can appear at all; the plain
    // styles are checked separately below.
    look.setStyle(ActionButtonStyle::CtaShadow);
    look.setHovered(c.hovered);
    look.setPressed(c.pressed);
    look.setButtonState(c.state);

    QColor expectedFill;
    // Disabled fill is the theme shade with its alpha scaled by 0.8. For example, a shade alpha of
    // 0.2 is expected as 0.16.
    if (c.fillOpacity < 0) {
        expectedFill = DSColor::themeShade20();
        expectedFill.setAlphaF(expectedFill.alphaF() * 0.8f);
    } else {
        expectedFill = DSColor::themed(QString::fromLatin1(c.fillHex), c.fillOpacity);
    }
    EXPECT_EQ(look.fillColor(), expectedFill);
    EXPECT_EQ(look.showsShadow(), c.shadow);
    if (c.shadow) {
        // Opacities may be products of several factors, so they get a few ULPs of slack. Blur and
        // offset are compared exactly.
        EXPECT_DOUBLE_EQ(look.shadowOpacity(), c.shadowOpacity);
        EXPECT_EQ(look.shadowBlur(), c.shadowBlur);
        EXPECT_EQ(look.shadowOffsetY(), c.shadowY);
    }
    EXPECT_EQ(look.showsGlow(), c.glow);
    if (c.glow) {
        EXPECT_DOUBLE_EQ(look.glowOpacity(), c.glowOpacity);
        EXPECT_EQ(look.glowBlur(), c.glowBlur);
        // The glow colour is expected to be the same in every state that shows a glow.
        EXPECT_EQ(look.glowColor(), QColor(0x00, 0xFF, 0xAE));
    }
    EXPECT_EQ(look.opacity(), c.opacity);
    EXPECT_EQ(look.titleOpacity(), c.titleOpacity);
    // Only the Normal state is interactive, whatever the pointer flags say.
    EXPECT_EQ(look.interactive(), c.state == ActionButtonState::Normal);
}

// Pressed wins over hover: the hovered+pressed and pressed-only rows are identical. The two
// InProgress rows are identical too, so pointer flags do not affect that state. Disabled drops
// shadow and glow and halves the whole button's opacity.
INSTANTIATE_TEST_SUITE_P(States, ActionButtonTable, testing::Values(
    LookCase{ActionButtonState::Normal, false, false, "#000A08", 0.4, true, 0.14, 8, 4, true, 0.22, 14, 1, 1},
    LookCase{ActionButtonState::Normal, true, false, "#004C3D", 0.5, true, 0.18, 10, 4, true, 0.3, 16, 1, 1},
    LookCase{ActionButtonState::Normal, true, true, "#004C3D", 0.6, true, 0.2, 6, 2, true, 0.35, 12, 1, 1},
    LookCase{ActionButtonState::Normal, false, true, "#004C3D", 0.6, true, 0.2, 6, 2, true, 0.35, 12, 1, 1},
    LookCase{ActionButtonState::InProgress, false, false, "#004C3D", 0.55, false, 0, 0, 0, true, 0.28, 14, 1, 0.85},
    LookCase{ActionButtonState::InProgress, true, true, "#004C3D", 0.55, false, 0, 0, 0, true, 0.28, 14, 1, 0.85},
    LookCase{ActionButtonState::Disabled, true, false, "", -1, false, 0, 0, 0, false, 0, 0, 0.5, 1}),
    // Each row by its state and pointer.
    [](const testing::TestParamInfo<LookCase>& info) {
        const LookCase& c = info.param;
        std::string name = c.state == ActionButtonState::Normal ? "Normal"
            : c.state == ActionButtonState::InProgress          ? "InProgress"
                                                                : "Disabled";
        // Gives names such as NormalHoveredPressed. Each row's combination differs, so the names
        // stay unique as gtest requires.
        return name + (c.hovered ? "Hovered" : "") + (c.pressed ? "Pressed" : "");
    });

TEST(ActionButtonLooks, PlainStylesHaveNeitherShadowNorGlow)
{
    for (Style style : {ActionButtonStyle::Cta, ActionButtonStyle::Normal, ActionButtonStyle::Compact,
                        ActionButtonStyle::Card, ActionButtonStyle::Feature}) {
        ActionButtonLook look;
        look.setStyle(style);
        EXPECT_FALSE(look.showsShadow()) << style;
        EXPECT_FALSE(look.showsGlow()) << style;
    }
}

// A fresh look's default style shows the loader once it has one and is in progress. Leaving Normal
// style, or dropping the loader, hides it.
TEST(ActionButtonLooks, LoaderOnlyForNormalStyleInProgress)
{
    ActionButtonLook look;
    look.setHasLoader(true);
    look.setButtonState(ActionButtonState::InProgress);
    EXPECT_TRUE(look.showsLoader());
    EXPECT_EQ(look.accessibilityHint(), QStringLiteral("In progress"));
    // Still in progress with a loader, yet the shadowed and CTA styles hide it.
    look.setStyle(ActionButtonStyle::NormalShadow);
    EXPECT_FALSE(look.showsLoader());
    look.setStyle(ActionButtonStyle::Cta);
    EXPECT_FALSE(look.showsLoader());
    look.setStyle(ActionButtonStyle::Normal);
    look.setHasLoader(false);
    EXPECT_FALSE(look.showsLoader());
    look.setButtonState(ActionButtonState::Normal);
    EXPECT_TRUE(look.accessibilityHint().isEmpty());
}

TEST(ActionButtonInput, HoverIsKeptOutsideTheNormalStateAndPressAlwaysEnds)
{
    ActionButtonLook look;
    look.pointerHovered(true);
    look.pointerPressed(true);
    EXPECT_TRUE(look.hovered());
    EXPECT_TRUE(look.pressed());
    // A press animates with pressAnimationMs.
    EXPECT_EQ(look.transitionDuration(), ActionButtonLook::pressAnimationMs);

    look.setButtonState(ActionButtonState::InProgress);
    EXPECT_EQ(look.transitionDuration(), 0) << "a change of state is not animated";
    look.pointerHovered(false);
    // pointerHovered is dropped outside Normal, so the hover flag set earlier stays on.
    EXPECT_TRUE(look.hovered()) << "hover changes are ignored while not normal";
    look.pointerPressed(false);
    // A release still clears the press outside Normal, so the button is not left stuck pressed. A
    // new press, however, is refused.
    EXPECT_FALSE(look.pressed());
    look.pointerPressed(true);
    EXPECT_FALSE(look.pressed());

    look.setButtonState(ActionButtonState::Normal);
    // Back in Normal, hover changes apply again and animate with hoverAnimationMs.
    look.pointerHovered(false);
    EXPECT_FALSE(look.hovered());
    EXPECT_EQ(look.transitionDuration(), ActionButtonLook::hoverAnimationMs);
}

} // namespace
