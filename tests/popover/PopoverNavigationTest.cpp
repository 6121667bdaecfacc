/*
 * Checks MenuPopoverCoordinator's route stack and the JSON coding of routes. A new coordinator
 * holds only the dashboard; go pushes a route unless it already tops the stack, back pops but
 * never below the dashboard, and reset leaves the dashboard alone. Changes made through the
 * request methods apply only on a later turn of the event loop, so those tests wait.
 */
#include "popover/MenuPopoverCoordinator.h"
#include "support/QtTestLoop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using R = MenuPopoverRoute;
using Stack = std::vector<MenuPopoverRoute::Value>;

MenuPopoverNavigationType go(MenuPopoverRoute::Value route) { return MenuPopoverNavigationType::go(route); }

TEST(PopoverNavigationTest, NewCoordinatorShowsTheDashboard)
{
    // No main-app handler is given; only the bridge test below passes one.
    MenuPopoverCoordinator coordinator({});
    EXPECT_EQ(coordinator.currentRoute(), R::Dashboard);
    EXPECT_EQ(coordinator.navigationStack(), Stack{R::Dashboard});
}

TEST(PopoverNavigationTest, TransitionTable)
{
    struct Case {
        const char* name;
        Stack start;
        MenuPopoverNavigationType request;
        Stack stack;
    };
    // Each case gives a start stack, a request and the expected stack; going to the route already
    // on top changes nothing.
    const Case cases[] = {
        {"go cpu from dashboard", {R::Dashboard}, go(R::CpuDetails), {R::Dashboard, R::CpuDetails}},
        {"go cpu on cpu", {R::Dashboard, R::CpuDetails}, go(R::CpuDetails), {R::Dashboard, R::CpuDetails}},
        {"go memory from dashboard", {R::Dashboard}, go(R::MemoryDetails), {R::Dashboard, R::MemoryDetails}},
        {"go memory from cpu", {R::Dashboard, R::CpuDetails}, go(R::MemoryDetails),
         {R::Dashboard, R::CpuDetails, R::MemoryDetails}},
        {"back on dashboard", {R::Dashboard}, MenuPopoverNavigationType::back(), {R::Dashboard}},
        {"back from cpu", {R::Dashboard, R::CpuDetails}, MenuPopoverNavigationType::back(), {R::Dashboard}},
        {"reset on dashboard", {R::Dashboard}, MenuPopoverNavigationType::reset(), {R::Dashboard}},
        {"reset from cpu", {R::Dashboard, R::CpuDetails}, MenuPopoverNavigationType::reset(), {R::Dashboard}},
        // The stack is not searched: the dashboard is pushed again.
        {"go dashboard from cpu", {R::Dashboard, R::CpuDetails}, go(R::Dashboard),
         {R::Dashboard, R::CpuDetails, R::Dashboard}},
    };
    for (const Case& c : cases) {
        MenuPopoverCoordinator coordinator({});
        // The first entry is skipped because a new coordinator already has the dashboard at the
        // bottom, so every start stack must begin with it; for example, {Dashboard, CpuDetails}
        // takes one go.
        for (size_t index = 1; index < c.start.size(); ++index)
            coordinator.navigate(go(c.start[index]));
        coordinator.navigate(c.request);
        EXPECT_EQ(coordinator.navigationStack(), c.stack) << c.name;
        EXPECT_EQ(coordinator.currentRoute(), c.stack.back()) << c.name;
    }
}

TEST(PopoverNavigationTest, NotificationsFollowTheRules)
{
    MenuPopoverCoordinator coordinator({});
    QSignalSpy route(&coordinator, &MenuPopoverCoordinator::currentRouteChanged);
    QSignalSpy stack(&coordinator, &MenuPopoverCoordinator::navigationStackChanged);
    // Going to the dashboard while it is on top, then going back from the bottom entry, leaves the
    // stack unchanged, so neither signal may fire.
    coordinator.navigate(go(R::Dashboard));
    coordinator.navigate(MenuPopoverNavigationType::back());
    EXPECT_EQ(route.count(), 0);
    EXPECT_EQ(stack.count(), 0);
    // A reset assigns, and tells, even when nothing changes.
    coordinator.navigate(MenuPopoverNavigationType::reset());
    EXPECT_EQ(route.count(), 1);
    EXPECT_EQ(stack.count(), 1);
}

TEST(PopoverNavigationTest, BackWalksTheStack)
{
    MenuPopoverCoordinator coordinator({});
    coordinator.navigate(go(R::CpuDetails));
    coordinator.navigate(go(R::MemoryDetails));
    coordinator.navigate(MenuPopoverNavigationType::back());
    EXPECT_EQ(coordinator.navigationStack(), (Stack{R::Dashboard, R::CpuDetails}));
    EXPECT_EQ(coordinator.currentRoute(), R::CpuDetails);
    coordinator.navigate(MenuPopoverNavigationType::back());
    EXPECT_EQ(coordinator.navigationStack(), Stack{R::Dashboard});
    // Back on the dashboard alone leaves the dashboard, not an empty stack.
    coordinator.navigate(MenuPopoverNavigationType::back());
    EXPECT_EQ(coordinator.navigationStack(), Stack{R::Dashboard});
}

TEST(PopoverNavigationTest, PagesWithoutTheirOwnShowTheDashboard)
{
    MenuPopoverCoordinator coordinator({});
    coordinator.navigate(go(R::CpuDetails));
    // Battery details becomes the current route while the page shown falls back to the dashboard;
    // back still returns to the CPU route beneath it.
    coordinator.navigate(go(R::BatteryDetails));
    EXPECT_EQ(coordinator.currentRoute(), R::BatteryDetails);
    EXPECT_EQ(coordinator.shownPage(), R::Dashboard);
    EXPECT_EQ(MenuPopoverRoute::shownPage(R::NetworkDetails), R::Dashboard);
    EXPECT_EQ(MenuPopoverRoute::shownPage(R::StorageDetails), R::StorageDetails);
    coordinator.navigate(MenuPopoverNavigationType::back());
    EXPECT_EQ(coordinator.currentRoute(), R::CpuDetails);
}

TEST(PopoverNavigationTest, RequestsApplyOnALaterTurn)
{
    MenuPopoverCoordinator coordinator({});
    coordinator.requestGo(R::CpuDetails);
    // requestGo changes nothing yet; waitUntil has to run the event loop before the route moves.
    EXPECT_EQ(coordinator.currentRoute(), R::Dashboard);
    ASSERT_TRUE(testsupport::waitUntil([&] { return coordinator.currentRoute() == R::CpuDetails; }));
    coordinator.requestBack();
    EXPECT_EQ(coordinator.currentRoute(), R::CpuDetails);
    ASSERT_TRUE(testsupport::waitUntil([&] { return coordinator.currentRoute() == R::Dashboard; }));
}

TEST(PopoverNavigationTest, TheBridgeResetsHandsTheRouteOnAndCloses)
{
    std::vector<Routes::Cleanup::Route> handed;
    int dismissed = 0;
    MenuPopoverCoordinator coordinator([&](Routes::Cleanup::Route route) { handed.push_back(route); });
    coordinator.setDismiss([&] { ++dismissed; });
    coordinator.navigate(go(R::StorageDetails));
    const auto review = Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::duplicates);
    coordinator.requestMainAppPage(review);
    // Handing the route on also waits for a later turn, so nothing has been handed yet.
    EXPECT_TRUE(handed.empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed == 1; }));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], review);
    // After the handover the stack is reset to the dashboard alone even though storage details was
    // pushed.
    EXPECT_EQ(coordinator.navigationStack(), Stack{R::Dashboard});
}

TEST(PopoverRouteCodingTest, RoundTripOfEveryCase)
{
    for (const auto route : {R::Dashboard, R::CpuDetails, R::MemoryDetails, R::BatteryDetails, R::StorageDetails,
                             R::NetworkDetails}) {
        const nlohmann::json json = toJson(route);
        // Dumping and parsing again makes each route pass through text, not just through a json
        // value in memory.
        EXPECT_EQ(routeFromJson(nlohmann::json::parse(json.dump())), route) << json.dump();
    }
    // A case is written as an object whose one key names it, holding an empty object.
    EXPECT_EQ(toJson(R::CpuDetails).dump(), R"({"cpuDetails":{}})");
}

TEST(PopoverRouteCodingTest, NotExactlyOneKnownKeyFails)
{
    // No key, two known keys, only an unknown key, and an array all fail with the same message and
    // kind.
    const char* const bad[] = {"{}", R"({"cpuDetails": {}, "dashboard": {}})", R"({"elsewhere": {}})", "[]"};
    for (const char* text : bad) {
        try {
            routeFromJson(nlohmann::json::parse(text));
            ADD_FAILURE() << text << " decoded";
        } catch (const MenuPopoverRouteDecodingError& error) {
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.") << text;
            EXPECT_EQ(error.kind(), MenuPopoverRouteDecodingError::Kind::typeMismatch);
        }
    }
    // Keys that name no case are not counted.
    EXPECT_EQ(routeFromJson(nlohmann::json::parse(R"({"cpuDetails": {}, "note": 1})")), R::CpuDetails);
}

} // namespace
