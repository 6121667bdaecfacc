/*
 * Tests the leave-guard navigation of the main window. predictedTargetRoute works out where a
 * navigation will end, and preferences published by views combine into one leave guard and one
 * will-leave handler. DSMainWindowWrapper runs each request through these asynchronously: it
 * predicts the target, then asks the guard, which either allows the move or demands a confirm
 * dialog answered by leave() or cancelLeave(). When a move crosses into another section, the
 * will-leave coroutine is awaited before the router's path changes; moves within a section skip
 * it.
 */
#include "ShellRoutes.h"

#include "shared/logging/LogCapture.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/PredictedTargetRoute.h"
#include "shell/navigation/PreferenceKey.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {

using namespace Routes;
using namespace shelltest;

// A detail page inside the cleanup section, used as a target in the same section as cleanupHome.
const Route duplicates = Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::duplicates));

TEST(PredictedTargetRoute, PredictsAndLogsTheTarget)
{
    LogCapture capture;
    // backOneStep targets the entry before the last one. With fewer than two entries, the third
    // argument is returned instead.
    EXPECT_EQ(predictedTargetRoute(NavigationType::backOneStep(), {dashboardHome, cleanupHome}, dashboardHome),
              dashboardHome);
    EXPECT_EQ(predictedTargetRoute(NavigationType::backOneStep(), {cleanupHome}, securityHome), securityHome);
    EXPECT_EQ(predictedTargetRoute(NavigationType::backOneStep(), {}, securityHome), securityHome);
    // back predicts its route even when the path does not hold it.
    EXPECT_EQ(predictedTargetRoute(NavigationType::back(securityHome), {dashboardHome}, dashboardHome), securityHome);

    capture.clear();
    // The log entry, tagged LeaveGuard, lists the navigation, the path joined with arrows, and the
    // predicted target.
    predictedTargetRoute(NavigationType::go(duplicates), {dashboardHome, cleanupHome}, dashboardHome);
    EXPECT_EQ(capture.messages(QStringLiteral("LeaveGuard")),
              QStringList{QStringLiteral("ℹ️ [LeaveGuard] 🎯 predictedTargetRoute\n"
                                         "• navigation: go → cleanup.detail.duplicates\n"
                                         "• currentPath: dashboard.home → cleanup.home\n"
                                         "• target: cleanup.detail.duplicates")});
}

TEST(NavigationContract, DescriptionsPoliciesAndDefaults)
{
    EXPECT_EQ(NavigationType::replaceLast(cleanupHome).logDescription(), QStringLiteral("replaceLast → cleanup.home"));
    EXPECT_EQ(NavigationType::backOneStep().logDescription(), QStringLiteral("backOneStep"));
    // Policies compare by kind and message, so always() with a message differs from always()
    // without one.
    EXPECT_EQ(ConfirmPolicy::always(), ConfirmPolicy::always());
    EXPECT_NE(ConfirmPolicy::always(), ConfirmPolicy::always(QStringLiteral("Sure?")));
    EXPECT_NE(ConfirmPolicy::always(), ConfirmPolicy::automatic());

    // Without a main window the action does nothing and logs nothing.
    LogCapture capture;
    NavigateAction{}(NavigationType::go(cleanupHome), ConfirmPolicy::automatic());
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST(NavigationContract, LaterPresentPreferenceWinsAndAbsentNeverErases)
{
    // Both boxes wrap identical lambdas yet compare unequal, so equality goes by box, not by
    // behaviour.
    const auto first = LeaveGuardPreference{LeaveGuardBox::make([](const Route&, const Route&) {
        return LeaveDecision::allow();
    })};
    const auto second = LeaveGuardPreference{LeaveGuardBox::make([](const Route&, const Route&) {
        return LeaveDecision::allow();
    })};
    using Key = PreferenceKey<LeaveGuardPreference>;
    // combine keeps the last present value, skips nullopt, and yields nullopt for an empty list.
    EXPECT_EQ(Key::combine({first, second}), second);
    EXPECT_EQ(Key::combine({first, std::nullopt}), first);
    EXPECT_EQ(Key::combine({}), std::nullopt);
    // A rebuilt page publishes a new box, which compares unequal.
    EXPECT_NE(first, second);
}

TEST(NavigationContract, PublishedPreferencesCombineInViewOrder)
{
    auto guard = [] {
        return LeaveGuardPreference{LeaveGuardBox::make([](const Route&, const Route&) { return LeaveDecision::allow(); })};
    };
    NavigationPreferences preferences;
    QSignalSpy changes(&preferences, &NavigationPreferences::leaveGuardChanged);
    const auto page = guard();
    const auto header = guard();
    // The first argument orders the views. The higher number wins even when it published first.
    preferences.publishLeaveGuard(2, page);
    preferences.publishLeaveGuard(1, header);
    EXPECT_EQ(preferences.leaveGuard(), page) << "the view later in order wins";
    preferences.publishLeaveGuard(3, std::nullopt);
    EXPECT_EQ(preferences.leaveGuard(), page) << "an absent value never erases";
    // Only the first publish changed the combined guard. The lower-order header and the absent
    // value left it as it was, so neither raised a signal.
    EXPECT_EQ(changes.count(), 1);

    const auto rebuilt = guard();
    preferences.publishLeaveGuard(2, rebuilt);
    EXPECT_EQ(changes.count(), 2) << "a rebuilt page's new box is a change";
    // Withdrawing the winner falls back to the remaining view's value, and withdrawing both leaves
    // no guard.
    preferences.withdraw(2);
    EXPECT_EQ(preferences.leaveGuard(), header);
    preferences.withdraw(1);
    EXPECT_FALSE(preferences.leaveGuard());
}

class LeaveGuardFlow : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    LogCapture capture;
    // Every test starts at dashboardHome with the wrapper driving this router. Constructing the
    // wrapper also stores the theme default, as the last test shows.
    Router router{dashboardHome};
    DSMainWindowWrapper wrapper{&router};
    // The (current, target) pairs the guard was asked about, in call order.
    std::vector<std::pair<Route, Route>> evaluated;
    int willLeaveCalls = 0;
    std::vector<Route> pathWhenLeaving;

    void installGuard(std::optional<QString> confirmMessage)
    {
        // The guard allows the move when no message is given and asks for confirmation with the
        // message otherwise, recording every call either way.
        wrapper.setLeaveGuardPreference(LeaveGuardPreference{LeaveGuardBox::make(
            [this, confirmMessage](const Route& current, const Route& target) {
                evaluated.emplace_back(current, target);
                return confirmMessage ? LeaveDecision::confirm(*confirmMessage) : LeaveDecision::allow();
            })});
    }
    void installWillLeave()
    {
        // The handler copies the router path on entry and counts itself only after a 10 ms timer.
        // A count of 1 once the path has changed therefore shows the flow awaited the handler to
        // its end.
        wrapper.setFeatureWillLeavePreference(FeatureWillLeavePreference{FeatureWillLeaveBox::make(
            [this]() -> QCoro::Task<void> {
                pathWhenLeaving = router.path();
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(10);
                co_await timer;
                ++willLeaveCalls;
            })});
    }
    void navigate(const NavigationType& type, const ConfirmPolicy& policy = ConfirmPolicy::automatic())
    {
        wrapper.navigateAction()(type, policy);
    }
    // Runs the event loop for 60 ms so any queued work can happen, and returns true so it can be
    // used inside conditions.
    bool settle() { return testsupport::processEventsFor(std::chrono::milliseconds(60)), true; }
};

TEST_F(LeaveGuardFlow, NoGuardNoBoxNavigatesDirectlyWithoutADecisionLine)
{
    // The navigate call only queues the flow, so the path is unchanged right after it. With no
    // guard installed, no decision is logged.
    navigate(NavigationType::go(cleanupHome));
    EXPECT_EQ(router.path(), std::vector<Route>{dashboardHome}) << "the request only starts the flow";
    ASSERT_TRUE(testsupport::waitUntil([&] { return router.path().size() == 2; }));
    EXPECT_FALSE(capture.contains(QStringLiteral("decision =")));
}

TEST_F(LeaveGuardFlow, AllowedMoveToAnotherSectionAwaitsTheWillLeaveHandlerFirst)
{
    installGuard(std::nullopt);
    installWillLeave();
    // never() with a guard that allows: no dialog appears, and the move goes through after the
    // handler has run.
    navigate(NavigationType::go(cleanupHome), ConfirmPolicy::never());
    ASSERT_TRUE(testsupport::waitUntil([&] { return router.path().size() == 2; }));
    EXPECT_EQ(willLeaveCalls, 1);
    EXPECT_EQ(pathWhenLeaving, std::vector<Route>{dashboardHome}) << "the handler runs before the router changes";
    ASSERT_EQ(evaluated.size(), 1u);
    EXPECT_EQ(evaluated[0].first, dashboardHome);
    EXPECT_EQ(evaluated[0].second, cleanupHome);
    EXPECT_TRUE(capture.contains(QStringLiteral("ℹ️ [LeaveGuard] 📌 decision = allow")));

    // Within the section: no handler.
    navigate(NavigationType::go(duplicates));
    ASSERT_TRUE(testsupport::waitUntil([&] { return router.path().size() == 3; }));
    EXPECT_EQ(willLeaveCalls, 1);
}

TEST_F(LeaveGuardFlow, ConfirmWaitsForLeaveThenCallsTheHandlerOnce)
{
    installGuard(QStringLiteral("A scan is running. Leave anyway?"));
    installWillLeave();
    // The dialog shows the guard's message; the policy's own message is not used.
    navigate(NavigationType::go(securityHome), ConfirmPolicy::always(QStringLiteral("ignored")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return wrapper.showConfirmDialog(); }));
    EXPECT_EQ(wrapper.confirmDialogMessage(), QStringLiteral("A scan is running. Leave anyway?"));
    EXPECT_TRUE(capture.contains(
        QStringLiteral("ℹ️ [LeaveGuard] 📌 decision = confirm(\"A scan is running. Leave anyway?\")")));
    // Gives the flow time to move if it were going to, before checking that nothing moved.
    settle();
    EXPECT_EQ(router.path(), std::vector<Route>{dashboardHome}) << "nothing moves before Leave";

    wrapper.leave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return router.path().size() == 2; }));
    EXPECT_EQ(router.path().back(), securityHome);
    EXPECT_EQ(willLeaveCalls, 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("🚪 calling FeatureWillLeave.onLeave() before navigate")));
    // leave() clears the pending navigation once that navigation has run.
    EXPECT_FALSE(wrapper.pendingNavigationType().has_value());
}

TEST_F(LeaveGuardFlow, LeaveWithinTheSectionSkipsTheHandlerAndStayCancels)
{
    // dashboardScan and dashboardHome share a section, so replacing the last entry with
    // dashboardHome is a move within the section.
    router.setPath({dashboardHome, dashboardScan});
    installGuard(QStringLiteral("Stop the scan?"));
    installWillLeave();

    navigate(NavigationType::replaceLast(dashboardHome));
    ASSERT_TRUE(testsupport::waitUntil([&] { return wrapper.showConfirmDialog(); }));
    // Staying keeps both entries and drops the pending request, so the second request starts from
    // scratch.
    wrapper.cancelLeave();
    settle();
    EXPECT_EQ(router.path(), (std::vector<Route>{dashboardHome, dashboardScan}));
    EXPECT_FALSE(wrapper.pendingNavigationType().has_value());

    navigate(NavigationType::replaceLast(dashboardHome));
    ASSERT_TRUE(testsupport::waitUntil([&] { return wrapper.showConfirmDialog(); }));
    capture.clear();
    wrapper.leave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return router.path().back() == dashboardHome; }));
    // Within a section, the handler is not called and its log line never appears.
    EXPECT_EQ(willLeaveCalls, 0);
    EXPECT_FALSE(capture.contains(QStringLiteral("🚪")));
}

TEST_F(LeaveGuardFlow, BackOneStepIntoAnotherSectionIsALeave)
{
    // Stepping back from dashboardScan lands on cleanupHome, which is in another section, so the
    // handler runs.
    router.setPath({cleanupHome, dashboardScan});
    installGuard(std::nullopt);
    installWillLeave();
    navigate(NavigationType::backOneStep());
    ASSERT_TRUE(testsupport::waitUntil([&] { return router.path().size() == 1; }));
    EXPECT_EQ(willLeaveCalls, 1);
    EXPECT_EQ(evaluated.at(0).second, cleanupHome);
}

TEST_F(LeaveGuardFlow, ThemeSettingIsWrittenOnceAndKept)
{
    // The fixture's wrapper wrote dark because no theme was stored. A second wrapper must not
    // overwrite a value that is already there.
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("userTheme")), QStringLiteral("dark"));
    UserDefaults::standard().setValue(QStringLiteral("userTheme"), QStringLiteral("light"));
    DSMainWindowWrapper another(&router);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("userTheme")), QStringLiteral("light"));
}

} // namespace
