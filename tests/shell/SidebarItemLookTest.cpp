/*
 * Checks SidebarItemLook, which turns a button's selected and hovered flags into what it shows: an
 * icon name, a title colour role and the scale, opacity and shadow of its plate. Each table row
 * sets both flags on a new look whose icon base name is sidebar_cleanup. It then compares every
 * output. Any active look gets the "_hover" icon variant, so hovering an idle button looks the
 * same as selecting it.
 */
#include "shell/sidebar/SidebarItemLook.h"

#include <gtest/gtest.h>

namespace {

// One row per combination of the two flags: hovering an idle button gives it
// exactly the selected look.
TEST(SidebarItemLook, EveryDifferenceFollowsTheActiveFlag)
{
    // active is the expected value of look.active(); the remaining fields are the expected
    // outputs, listed in the same order as the assertions below.
    struct Case {
        bool selected, hovered;
        bool active;
        const char* icon;
        DSColor::Text title;
        double scale, opacity, shadow, activeIconOpacity;
    };
    const Case cases[] = {
        {false, false, false, "sidebar_cleanup", DSColor::Text::Text50, 0.96, 0, 0, 0},
        {true, false, true, "sidebar_cleanup_hover", DSColor::Text::Text100, 1.0, 0.25, 10, 1},
        {false, true, true, "sidebar_cleanup_hover", DSColor::Text::Text100, 1.0, 0.25, 10, 1},
        {true, true, true, "sidebar_cleanup_hover", DSColor::Text::Text100, 1.0, 0.25, 10, 1},
    };
    for (const Case& entry : cases) {
        // A new look per row, so flags set for one row cannot leak into the next.
        SidebarItemLook look;
        look.setIconBaseName(QStringLiteral("sidebar_cleanup"));
        look.setIsSelected(entry.selected);
        look.setIsHovered(entry.hovered);
        // The row label is attached to each assertion, so a failure names the flag pair that
        // caused it.
        const auto row = ::testing::Message() << "selected " << entry.selected << " hovered " << entry.hovered;
        EXPECT_EQ(look.active(), entry.active) << row;
        EXPECT_EQ(look.shownIconName(), QLatin1String(entry.icon)) << row;
        EXPECT_EQ(look.titleColorRole(), entry.title) << row;
        EXPECT_EQ(look.plateScale(), entry.scale) << row;
        EXPECT_EQ(look.plateOpacity(), entry.opacity) << row;
        EXPECT_EQ(look.plateShadowRadius(), entry.shadow) << row;
        EXPECT_EQ(look.activeIconOpacity(), entry.activeIconOpacity) << row;
        // The shadow colour is the same black with a fixed alpha in every row, computed in float
        // as the expectation does, so only its radius follows the flags.
        EXPECT_EQ(look.plateShadowColor(), QColor::fromRgbF(0, 0, 0, float(0.33 * 0.26)));
    }
}

} // namespace
