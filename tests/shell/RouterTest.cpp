/*
 * Tests Router, which keeps a path of routes that starts at a default route. go appends a route,
 * trims back to a route already on the path, or refuses when the route is already last. The back
 * variants, replaceLast and reset are covered too. Each check compares the resulting path, the
 * change signals, and the tagged log lines under the Router category. The fixture clears the log
 * in SetUp, so the start line written while the router member is built does not show up in the
 * tests.
 */
#include "shared/logging/LogCapture.h"
#include "shell/navigation/Router.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using namespace Routes;

// Fixed routes for the tests: a is dashboard home, b is cleanup home, c is cleanup duplicates and
// r is security home. r is never placed on a path before a test navigates to it.
const Route a = Route::dashboard(Dashboard::home());
const Route b = Route::cleanup(Cleanup::Route::home());
const Route c = Route::cleanup(Cleanup::Route::detailOf(Cleanup::Detail::duplicates));
const Route r = Route::security(Security::Route::home());

class RouterTest : public testing::Test {
protected:
    LogCapture capture;
    Router router{a};

    void SetUp() override { capture.clear(); }
    QStringList lines() const { return capture.messages(QStringLiteral("Router")); }
    std::vector<Route> path() const { return router.path(); }
};

TEST(RouterStart, StartsOnTheDefaultRouteAndSaysSo)
{
    LogCapture capture;
    Router router(a);
    EXPECT_EQ(router.path(), std::vector<Route>{a});
    EXPECT_EQ(capture.messages(QStringLiteral("Router")),
              QStringList{QStringLiteral("ℹ️ [Router] 🚀 Router started with default route: dashboard(home)")});
}

TEST_F(RouterTest, GoAppendsTrimsOrRefuses)
{
    QSignalSpy changes(&router, &Router::pathChanged);
    // Going to the route that is already last changes nothing, emits no pathChanged and logs a
    // refusal.
    router.go(a);
    EXPECT_EQ(path(), std::vector<Route>{a});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("📌 [Router] ⛔️ Already on dashboard(home)")});

    capture.clear();
    router.go(b);
    // Plain appends log nothing.
    router.go(c);
    EXPECT_EQ(path(), (std::vector<Route>{a, b, c}));
    EXPECT_TRUE(lines().isEmpty());

    // Going to a route already on the path cuts off everything after it: from a, b, c the path
    // becomes just a.
    router.go(a);
    EXPECT_EQ(path(), std::vector<Route>{a});
    EXPECT_EQ(lines(), QStringList{QStringLiteral("✅ [Router] 🔁 Trimmed to dashboard(home)")});
}

TEST_F(RouterTest, DuplicatesAreCutAfterTheFirstOccurrence)
{
    router.setPath({a, b, a, c});
    // On the path a, b, a, c, going to a cuts after the first a rather than the later one, which
    // leaves a alone.
    router.go(a);
    EXPECT_EQ(path(), std::vector<Route>{a});

    router.setPath({a, b, a, c});
    router.back(a);
    EXPECT_EQ(path(), std::vector<Route>{a});
}

TEST_F(RouterTest, BackToTheLastRouteStillAnnouncesAChange)
{
    router.setPath({a, b});
    capture.clear();
    QSignalSpy willChange(&router, &Router::pathAboutToChange);
    // Going back to the route that is already last leaves the path unchanged, but still announces
    // a coming change exactly once.
    router.back(b);
    EXPECT_EQ(path(), (std::vector<Route>{a, b}));
    EXPECT_EQ(willChange.count(), 1);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("✅ [Router] ← Back to cleanup(home)")});
}

TEST_F(RouterTest, BackToAnAbsentRoutePopsOneAndWarns)
{
    router.setPath({a, b});
    capture.clear();
    // When the target is not on the path, back pops a single route (a, b becomes a) and logs the
    // route it removed.
    router.back(r);
    EXPECT_EQ(path(), std::vector<Route>{a});
    EXPECT_EQ(lines(), QStringList{QStringLiteral(
                           "⚠️ [Router] Back to security(home) not found — popped Optional(cleanup(home))")});
    router.back(r);
    EXPECT_TRUE(path().empty());
    capture.clear();
    // Going back on an empty path only logs a failure.
    router.back(r);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("❌ [Router] Back failed — path is empty")});
}

TEST_F(RouterTest, BackOneStepResetAndReplaceLast)
{
    // backOneStep on the one-route start path empties it. A second call finds nothing to pop and
    // logs a warning.
    router.backOneStep();
    EXPECT_TRUE(path().empty());
    EXPECT_EQ(lines().value(0), QStringLiteral("✅ [Router] ⬅️ Back one step — popped dashboard(home)"));
    capture.clear();
    router.backOneStep();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("⚠️ [Router] Nothing to pop — path is empty")});

    capture.clear();
    // replaceLast on an empty path does not fail. It starts the path with the given route.
    router.replaceLast(r);
    EXPECT_EQ(path(), std::vector<Route>{r});
    EXPECT_EQ(lines(), QStringList{QStringLiteral("📌 [Router] 📥 Replace on empty — started with security(home)")});

    router.setPath({a, b});
    capture.clear();
    QSignalSpy changes(&router, &Router::pathChanged);
    // Replacing the last route removes b and then appends r, so the path goes a, b to a, r with
    // two pathChanged emissions.
    router.replaceLast(r);
    EXPECT_EQ(path(), (std::vector<Route>{a, r}));
    EXPECT_EQ(changes.count(), 2); // the shortened path, then the final one
    EXPECT_EQ(lines(), QStringList{QStringLiteral("✅ [Router] ♻️ Replaced cleanup(home) with security(home)")});

    // Reset leaves a path holding only the given route.
    router.reset(c);
    EXPECT_EQ(path(), std::vector<Route>{c});
    EXPECT_EQ(lines().last(), QStringLiteral("✅ [Router] 🔄 Reset to cleanup(detail(duplicates))"));
}

} // namespace
