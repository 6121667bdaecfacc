/*
 * Checks AlertButtonLook, which derives an alert button's shown title, effective role and colours
 * from its place (primary or not), role, title and hover. A table covers each place and role
 * combination, including the untitled second button that becomes "Cancel". A separate test shows
 * hover raising the fill opacity for both filled and outlined buttons.
 */
#include "design/AlertButtonLook.h"

#include "design/DSColor.h"

#include <gtest/gtest.h>

namespace {

using Role = AlertButtonRole::Value;

// One row per place, role and title of a button: the first is filled unless
// it cancels (red when it destroys), the second outlined, and an untitled
// second button is the platform's "Cancel".
TEST(AlertButtonLook, PlaceAndRoleDecideTheLook)
{
    // `shown` is the title displayed and `effective` the role after substitution. A second
    // untitled Destructive button ends up as Cancel.
    struct Case {
        const char* what;
        bool primary;
        Role role;
        const char* title;
        const char* shown;
        Role effective;
        bool filled;
        QColor fill, border, text;
    };
    // Every outlined button shares these three colours, whatever its role.
    const QColor plainFill = DSColor::themed("#FFFFFF", 0.07);
    const QColor plainBorder = DSColor::themed("#FFFFFF", 0.14);
    const QColor plainText = DSColor::themed("#FFFFFF", 0.85);
    // A destructive second button is outlined, not red. Only an untitled second button is renamed,
    // so an untitled first keeps its empty title and its Default role.
    const Case cases[] = {
        {"default first", true, AlertButtonRole::Default, "Open Settings", "Open Settings", AlertButtonRole::Default,
         true, DSColor::themed("#00FFBB", 0.22), DSColor::themed("#00FFBB", 0.55), DSColor::fromHex("#D9FFF4")},
        {"destructive first", true, AlertButtonRole::Destructive, "Leave", "Leave", AlertButtonRole::Destructive, true,
         DSColor::themed("#FF5750", 0.22), DSColor::themed("#FF5750", 0.55), DSColor::fromHex("#FFD9D7")},
        {"cancelling first", true, AlertButtonRole::Cancel, "Stay", "Stay", AlertButtonRole::Cancel, false, plainFill,
         plainBorder, plainText},
        {"second", false, AlertButtonRole::Cancel, "Stay", "Stay", AlertButtonRole::Cancel, false, plainFill,
         plainBorder, plainText},
        {"destructive second", false, AlertButtonRole::Destructive, "Delete", "Delete", AlertButtonRole::Destructive,
         false, plainFill, plainBorder, plainText},
        {"untitled second", false, AlertButtonRole::Destructive, "", "Cancel", AlertButtonRole::Cancel, false,
         plainFill, plainBorder, plainText},
        {"untitled first keeps its empty title", true, AlertButtonRole::Default, "", "", AlertButtonRole::Default, true,
         DSColor::themed("#00FFBB", 0.22), DSColor::themed("#00FFBB", 0.55), DSColor::fromHex("#D9FFF4")},
    };
    for (const Case& entry : cases) {
        AlertButtonLook look;
        // Place, role and title are set in that order on a fresh look for each row.
        look.setIsPrimary(entry.primary);
        look.setRole(entry.role);
        look.setTitle(QString::fromUtf8(entry.title));
        EXPECT_EQ(look.shownTitle(), QString::fromUtf8(entry.shown)) << entry.what;
        EXPECT_EQ(look.effectiveRole(), entry.effective) << entry.what;
        EXPECT_EQ(look.filled(), entry.filled) << entry.what;
        EXPECT_EQ(look.fillColor(), entry.fill) << entry.what;
        EXPECT_EQ(look.borderColor(), entry.border) << entry.what;
        EXPECT_EQ(look.titleColor(), entry.text) << entry.what;
    }
}

TEST(AlertButtonLook, HoverBrightensTheFill)
{
    // A fresh look is primary: with only the role and hover set, it shows the destructive filled
    // fill. Hover raises that fill's opacity from 0.22 to 0.32.
    AlertButtonLook look;
    look.setRole(AlertButtonRole::Destructive);
    look.setHovered(true);
    EXPECT_EQ(look.fillColor(), DSColor::themed("#FF5750", 0.32));
    look.setIsPrimary(false);
    // The title keeps this second button from being turned into "Cancel". It is still outlined,
    // and hover raises the plain fill from 0.07 to 0.12.
    look.setTitle(QStringLiteral("Stay"));
    EXPECT_EQ(look.fillColor(), DSColor::themed("#FFFFFF", 0.12));
}

} // namespace
