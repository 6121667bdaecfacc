/*
 * Checks the review screen's header, filter chip and filter panel logic without any window, by
 * setting inputs on each look or model and reading back what it derives. Table-driven tests give
 * each case a fresh look, so no state carries from one row into the next. The filter panel test
 * depends on call order: chips and the active id are set before the signal spies attach, so the
 * spies count only the changes that follow. Each failure message names the inputs of the case that
 * failed.
 */
#include "screens/review/CleanupDetailsHeaderLook.h"
#include "screens/review/FilterChipLook.h"
#include "screens/review/FilterPanelModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Counts straddle the cap: 999 stays "999", while 1000 and 250000 both read "999+".
TEST(ReviewHeader, CountTextCapsAtNineHundredNinetyNine)
{
    struct Case {
        int count;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{1, "1"}, Case{999, "999"}, Case{1000, "999+"}, Case{250'000, "999+"}})
        EXPECT_EQ(CleanupDetailsHeaderLook::countText(c.count), QString::fromUtf8(c.text)) << c.count;
}

TEST(ReviewHeader, RemoveButtonFollowsSelectionAndFix)
{
    struct Case {
        int selected;
        bool fixing;
        double progress;
        const char* title;
        ActionButtonState::Value state;
        ActionButtonStyle::Value style;
        double height;
        bool removes;
        bool spins;
    };
    // While fixing, the title, state, style and zero height all ignore the selection count, even
    // 0. The spinning ring is expected only when progress is 0 or -1; at 0.4 it stops.
    const Case cases[] = {
        {0, false, 0, "Remove Selected (0)", ActionButtonState::Disabled, ActionButtonStyle::NormalShadow, 50, false, false},
        {3, false, 0, "Remove Selected (3)", ActionButtonState::Normal, ActionButtonStyle::NormalShadow, 50, true, false},
        {1000, false, 0, "Remove Selected (999+)", ActionButtonState::Normal, ActionButtonStyle::NormalShadow, 50, true, false},
        {3, true, 0, "Removing...", ActionButtonState::InProgress, ActionButtonStyle::Normal, 0, false, true},
        {3, true, 0.4, "Removing...", ActionButtonState::InProgress, ActionButtonStyle::Normal, 0, false, false},
        {0, true, -1, "Removing...", ActionButtonState::InProgress, ActionButtonStyle::Normal, 0, false, true},
    };
    // The label built below prints selection, mode and progress, so a failing row can be found
    // among the six cases.
    for (const Case& c : cases) {
        CleanupDetailsHeaderLook look;
        look.setSelectedCount(c.selected);
        look.setIsFixing(c.fixing);
        look.setFixProgress(c.progress);
        const std::string label = std::to_string(c.selected) + (c.fixing ? " fixing " : " idle ") + std::to_string(c.progress);
        EXPECT_EQ(look.removeTitle(), QString::fromUtf8(c.title)) << label;
        EXPECT_EQ(look.buttonState(), c.state) << label;
        EXPECT_EQ(look.buttonStyle(), c.style) << label;
        EXPECT_EQ(look.buttonHeight(), c.height) << label;
        EXPECT_EQ(look.removes(), c.removes) << label;
        EXPECT_EQ(look.isFixing(), c.fixing) << label;
        EXPECT_EQ(look.ringSpins(), c.spins) << label;
    }
}

TEST(ReviewFilterChip, IconTextFillAndBorder)
{
    struct Case {
        bool active;
        bool clean;
        bool hovered;
        const char* icon;
        DSColor::Text role;
        bool bright;
        bool border;
    };
    // Six combinations of active, clean and hovered. Hover alone brightens the fill but changes
    // neither the icon nor the text role.
    const Case cases[] = {
        {false, false, false, "plain", DSColor::Text::Text80, false, false},
        {false, false, true, "plain", DSColor::Text::Text80, true, false},
        {true, false, false, "active", DSColor::Text::Text100, true, true},
        // Hovering the active chip hides its border and keeps the brighter fill.
        {true, false, true, "active", DSColor::Text::Text100, true, false},
        // Clean wins over active; a clean chip that is not active is bright too.
        {true, true, false, "clean", DSColor::Text::Text100, true, true},
        {false, true, false, "clean", DSColor::Text::Text100, false, false},
    };
    // All three icon names are set up front, so iconName shows which of them the flags chose.
    for (const Case& c : cases) {
        FilterChipLook look;
        look.setIcon(QStringLiteral("plain"));
        look.setIconActive(QStringLiteral("active"));
        look.setIconClean(QStringLiteral("clean"));
        look.setIsActive(c.active);
        look.setIsClean(c.clean);
        look.setIsHovered(c.hovered);
        const std::string label = std::to_string(c.active) + std::to_string(c.clean) + std::to_string(c.hovered);
        EXPECT_EQ(look.iconName(), QString::fromUtf8(c.icon)) << label;
        EXPECT_EQ(look.textRole(), c.role) << label;
        EXPECT_EQ(look.brightFill(), c.bright) << label;
        EXPECT_EQ(look.showsBorder(), c.border) << label;
    }
}

// The two chips differ between calls only in the first chip's last flag, which row 0 later reports
// as IsCleanRole.
std::vector<FilterChip> chips(bool firstClean)
{
    return {{QStringLiteral("All"), QStringLiteral("All"), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a_s"), firstClean},
            {QStringLiteral("Category(trash)"), QStringLiteral("Trash"), QStringLiteral("t"), QStringLiteral("t_s"),
             QStringLiteral("t_s"), false}};
}

TEST(ReviewFilterPanel, TellsOnlyTheChangedChipsAndHandsTapsToItsOwner)
{
    FilterPanelModel model;
    model.setChips(chips(false));
    model.setActiveId(QStringLiteral("All"));
    // Spies attached after the initial setChips and setActiveId, so only the changes made from
    // here on are counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The new list keeps the same ids and changes only row 0, so the model must emit one
    // dataChanged for that row and never reset.
    model.setChips(chips(true));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(model.data(model.index(0), FilterPanelModel::IsCleanRole).toBool());

    changed.clear();
    // Moving the active id from All to the trash chip touches two rows, the one losing active and
    // the one gaining it, hence two signals.
    model.setActiveId(QStringLiteral("Category(trash)"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(model.data(model.index(0), FilterPanelModel::IsActiveRole).toBool());
    EXPECT_TRUE(model.data(model.index(1), FilterPanelModel::IsActiveRole).toBool());

    QStringList tapped;
    model.setOnChange([&](const QString& id) { tapped << id; });
    model.tap(QStringLiteral("All"));
    EXPECT_EQ(tapped, QStringList{QStringLiteral("All")});
    // The panel keeps no active state of its own: the owner decides.
    EXPECT_EQ(model.activeId(), QStringLiteral("Category(trash)"));

    // Replacing the chips with an empty list is expected to reset the model rather than report
    // per-row changes.
    model.setChips({});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
