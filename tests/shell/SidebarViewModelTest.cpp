/*
 * Drives SidebarViewModel with a real Router and a NavigateAction that only records each request
 * and confirm policy, so the router's path changes only through setPath. The tests check four
 * things: the four fixed items; that highlighting follows the section of the current path rather
 * than its exact top route; that pressing a button replaces the top page within its own section,
 * pushes into another section, and does nothing but log when its page is already on screen; and
 * the Qt model signals and roles the sidebar emits.
 */
#include "ShellRoutes.h"

#include "shared/logging/LogCapture.h"
#include "shell/sidebar/SidebarViewModel.h"

#include <gtest/gtest.h>

namespace {

using namespace Routes;
using namespace shelltest;

// A cleanup detail page, deeper than cleanupHome, used to show that the Cleanup button is
// highlighted for any page in its section.
const Route review = Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::largeAndOldFiles));

class SidebarTest : public testing::Test {
protected:
    // The router starts on dashboardHome alone. Tests that never call setPath therefore have
    // Home's own page on screen.
    Router router{dashboardHome};
    std::vector<NavigationType> requests;
    std::vector<ConfirmPolicy> policies;
    // Requests and policies are filled together, so entry i of each belongs to the same navigation
    // request.
    SidebarViewModel sidebar{&router, NavigateAction{[this](const NavigationType& type, const ConfirmPolicy& policy) {
                                 requests.push_back(type);
                                 policies.push_back(policy);
                             }}};

    // at() throws on an index beyond the four items instead of reading past the end.
    const SidebarItemModel& item(int index) const { return sidebar.items().at(std::size_t(index)); }
    // One flag per item, in sidebar order, for comparing the whole highlight state at once.
    std::vector<bool> highlighted() const
    {
        std::vector<bool> flags;
        for (const auto& entry : sidebar.items())
            flags.push_back(sidebar.isSelected(entry.route));
        return flags;
    }
};

TEST_F(SidebarTest, FourSectionsInOrder)
{
    ASSERT_EQ(sidebar.items().size(), 4u);
    EXPECT_EQ(item(0).title, QStringLiteral("Home"));
    EXPECT_EQ(item(0).icon, QStringLiteral("sidebar_home"));
    EXPECT_EQ(item(1).route, cleanupHome);
    EXPECT_EQ(item(2).icon, QStringLiteral("sidebar_performance"));
    EXPECT_EQ(item(3).title, QStringLiteral("Security"));
}

TEST_F(SidebarTest, SectionButtonOfTheCurrentSectionReplacesTheTopPage)
{
    router.setPath({dashboardHome, dashboardScan});
    EXPECT_EQ(highlighted(), (std::vector<bool>{true, false, false, false}));
    // Home is highlighted but dashboardScan is on top, so pressing Home replaces that page rather
    // than skipping.
    sidebar.select(item(0));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], NavigationType::replaceLast(dashboardHome));
    EXPECT_EQ(policies[0], ConfirmPolicy::automatic());

    // The earlier request did not move the router, since the action only records it, so the path
    // is set by hand.
    router.setPath({dashboardHome, review});
    EXPECT_EQ(highlighted(), (std::vector<bool>{false, true, false, false}));
    sidebar.select(item(1));
    // Security belongs to another section than the one on screen, so it is reached with go instead
    // of replaceLast.
    sidebar.select(item(3));
    EXPECT_EQ(requests.at(1), NavigationType::replaceLast(cleanupHome));
    EXPECT_EQ(requests.at(2), NavigationType::go(securityHome));
}

TEST_F(SidebarTest, PressingThePageOnScreenOnlyLogs)
{
    LogCapture capture;
    // The path is still just dashboardHome, exactly Home's route, so no request is sent and only
    // the skip message is logged.
    sidebar.select(item(0));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(capture.messages(QStringLiteral("SidebarView")),
              QStringList{QStringLiteral("📌 [SidebarView] ⛔️ Already on Home (dashboard(home)) — skipping navigation")});
}

TEST_F(SidebarTest, EmptyPathHighlightsHomeOnly)
{
    // With no path at all, Home is still highlighted. Pressing it sends replaceLast(dashboardHome)
    // instead of being skipped, because no page is on screen.
    router.setPath({});
    EXPECT_EQ(highlighted(), (std::vector<bool>{true, false, false, false}));
    sidebar.select(item(0));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], NavigationType::replaceLast(dashboardHome));
}

TEST_F(SidebarTest, PathChangeAnnouncesTheRowsWhoseHighlightChanged)
{
    QList<int> rows;
    QObject::connect(&sidebar, &QAbstractItemModel::dataChanged, [&](const QModelIndex& first, const QModelIndex& last) {
        for (int row = first.row(); row <= last.row(); ++row)
            rows.append(row);
    });
    // A reset is recorded as -1, so announcing a change by resetting the whole model would break
    // the row expectations below.
    QObject::connect(&sidebar, &QAbstractItemModel::modelReset, [&] { rows.append(-1); });

    router.setPath({dashboardHome, dashboardScan});
    // Both paths belong to the dashboard section, so no highlight flips and nothing is announced.
    EXPECT_TRUE(rows.isEmpty()) << "Home stays highlighted";
    router.setPath({dashboardHome, review});
    // Only rows 0 (losing the highlight) and 1 (gaining it) are announced; rows 2 and 3 keep
    // theirs.
    EXPECT_EQ(rows, (QList<int>{0, 1}));
    EXPECT_TRUE(sidebar.data(sidebar.index(1), SidebarViewModel::SelectedRole).toBool());
    EXPECT_FALSE(sidebar.data(sidebar.index(0), SidebarViewModel::SelectedRole).toBool());
    EXPECT_EQ(sidebar.data(sidebar.index(2), SidebarViewModel::IconRole).toString(), QStringLiteral("sidebar_performance"));
}

TEST_F(SidebarTest, ItemsDumpListsTitlesAndRoutes)
{
    LogCapture capture;
    // All items are dumped as one message under the SidebarView category, holding each title and
    // route.
    sidebar.logItems();
    const QStringList lines = capture.messages(QStringLiteral("SidebarView"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("📋 Sidebar Items")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Performance")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("performance(home)")));
}

} // namespace
