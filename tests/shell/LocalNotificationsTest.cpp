/*
 * Tests LocalNotificationsManager against a fake notification center and a CPU monitor whose
 * thermal reading the test controls. The fixture gives the manager the fake center, a null second
 * argument, that monitor and a 20 ms delay. It then checks four things through the center's
 * recorded state and the manager's captured log lines. First, the guest reminder series and its
 * categories. Second, heat notices raised by thermal changes. Third, the mapping from answered
 * notices to in-app posts. Fourth, the permission and removal paths.
 */
#include "performance/CPUOptimizingService.h"
#include "shared/logging/LogCapture.h"
#include "notifications/InAppNotificationCenter.h"
#include "notifications/LocalNotificationsManager.h"

#include "support/fakes/ShellFakes.h"
#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

// A thermal reading the test sets.
class FakeThermalState final : public platform::ThermalStateReader {
public:
    // Read by the monitor on each poll, so a test changes the machine's heat just by assigning it.
    platform::ThermalState state = platform::ThermalState::nominal;
    // Mutable because readThermalState is const. Tests wait on this count growing to know the
    // monitor has seen a newly set state.
    mutable int reads = 0;

    std::optional<platform::ThermalState> readThermalState() const override
    {
        ++reads;
        return state;
    }
};

// A CPU monitor whose thermal reading the test sets.
std::shared_ptr<CPUOptimizingService> thermalSource(std::shared_ptr<const platform::ThermalStateReader> thermal)
{
    // Starts from the system readers and swaps in only the thermal one, so every other reading
    // stays real.
    CPUOptimizingService::Readers readers = CPUOptimizingService::Readers::system();
    readers.thermal = std::move(thermal);
    return std::make_shared<CPUOptimizingService>(readers);
}

class LocalNotificationsTest : public testing::Test {
protected:
    LogCapture capture;
    std::shared_ptr<FakeNotificationCenter> center = std::make_shared<FakeNotificationCenter>();
    std::shared_ptr<FakeThermalState> reading = std::make_shared<FakeThermalState>();
    // The 20 ms is the delay behind the 100 ms wait in the answered-notices test, which waits five
    // times this value.
    LocalNotificationsManager manager{center, nullptr, thermalSource(reading), 20ms};

    QStringList lines() const { return capture.messages(QStringLiteral("LocalNotificationsManager")); }
};

TEST_F(LocalNotificationsTest, GuestSeriesMatchesTheTableAndReschedulingReplaces)
{
    manager.scheduleGuestNotifications();
    // Scheduling twice still leaves six pending requests, so a second call replaces the series
    // instead of appending a second copy.
    manager.scheduleGuestNotifications();
    ASSERT_EQ(center->pending.size(), 6u);
    // Each delay is the day in the identifier times 86400 seconds, e.g. day 7 gives 7 × 86400 =
    // 604800.
    const std::vector<std::tuple<QString, QString, QString, double>> expected{
        {"guest_day1_setup", "Setup Incomplete", "smartScan", 86400},
        {"guest_day3_junk", "Junk Files Detected", "smartScan", 259200},
        {"guest_day7_speed", "Feeling Slow?", "performance", 604800},
        {"guest_day14_clutter", "Hidden Clutter", "cleanup", 1209600},
        {"guest_day21_health", "Computer Health Check", "smartScan", 1814400},
        {"guest_day30_monthly", "Monthly Maintenance", "smartScan", 2592000},
    };
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto& [id, title, category, delay] = expected[index];
        EXPECT_EQ(center->pending[index].identifier, id);
        EXPECT_EQ(center->pending[index].title, title);
        EXPECT_EQ(center->pending[index].categoryIdentifier, category);
        EXPECT_EQ(center->pending[index].delaySeconds, delay);
    }
    // Index 4 is the day-21 health notice.
    EXPECT_EQ(center->pending[4].body,
              QStringLiteral("It’s been 3 weeks since your last checkup. Check your Battery and Disk health."));
    // Three categories, none lost to the read-modify-write of six notices.
    ASSERT_EQ(center->categories.size(), 3u);
    // Each category carries exactly one action, and that action's identifier equals the category's
    // own.
    for (const NotificationCategory& category : center->categories) {
        ASSERT_EQ(category.actions.size(), 1);
        EXPECT_EQ(category.actions[0].identifier, category.identifier);
    }
    // The log prints the delay with six decimals, so 604800 appears as 604800.000000.
    EXPECT_TRUE(lines().contains(QStringLiteral("Scheduled notification id=guest_day7_speed in 604800.000000s")));
}

TEST_F(LocalNotificationsTest, SchedulingFailureIsLogged)
{
    center->addError = QStringLiteral("service gone");
    manager.scheduleGuestNotifications();
    EXPECT_TRUE(lines().contains(QStringLiteral("Failed to schedule notification: service gone")));
}

TEST_F(LocalNotificationsTest, HotMachinePostsOneNoticePerChange)
{
    // Three changes give two logged cpu_hot posts. Both use the same identifier, so the center
    // ends up holding just one pending request.
    for (auto state : {platform::ThermalState::fair, platform::ThermalState::serious, platform::ThermalState::nominal}) {
        // The monitor reads once a second; each state counts once it was read.
        const int readsBefore = reading->reads;
        reading->state = state;
        // Waiting for a new read before setting the next state makes sure no state is skipped
        // between two polls.
        ASSERT_TRUE(testsupport::waitUntil([&] { return reading->reads > readsBefore; }));
    }
    EXPECT_EQ(lines().count(QStringLiteral("Scheduled notification id=cpu_hot in 0.000000s")), 2);
    ASSERT_EQ(center->pending.size(), 1u);
    EXPECT_EQ(center->pending[0].identifier, QStringLiteral("cpu_hot"));
    // The log line reports 0 seconds, while the request handed to the center holds a 1-second
    // delay.
    EXPECT_EQ(center->pending[0].delaySeconds, 1.0);
    EXPECT_EQ(center->pending[0].title, QStringLiteral("High CPU Temperature Detected"));
}

TEST_F(LocalNotificationsTest, AnsweredNoticesBecomeInAppNotifications)
{
    QSignalSpy posted(&InAppNotificationCenter::defaultCenter(), &InAppNotificationCenter::posted);
    // Constructing the manager registered it as the center's delegate, and that is how didReceive
    // gets called by the system.
    ASSERT_EQ(center->delegate, &manager);

    struct Case {
        const char* action;
        const char* posted;
    };
    // Action identifiers map to in-app names: smartScan stays as it is, performance becomes
    // performanceTab and cleanup becomes cleanUpTab.
    for (const Case& answer : {Case{"smartScan", "smartScan"}, Case{"performance", "performanceTab"},
                               Case{"cleanup", "cleanUpTab"}}) {
        posted.clear();
        bool completed = false;
        manager.didReceive({QStringLiteral("cpu_hot"), QString::fromUtf8(answer.action)}, [&] { completed = true; });
        EXPECT_TRUE(completed) << "the system's completion is called at once";
        // The in-app post comes after the manager's delay, so the test waits for it rather than
        // checking at once.
        ASSERT_TRUE(testsupport::waitUntil([&] { return posted.count() == 1; }));
        EXPECT_EQ(posted[0][0].toString(), QString::fromUtf8(answer.posted));
    }

    posted.clear();
    capture.clear();
    // A default tap on a guest notice logs an unknown action and a dismissal logs a tracked
    // dismissal. Neither of these may post in-app.
    manager.didReceive({QStringLiteral("guest_day1_setup"), NotificationResponse::defaultActionIdentifier}, [] {});
    manager.didReceive({QStringLiteral("guest_day3_junk"), NotificationResponse::dismissActionIdentifier}, [] {});
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return lines().contains(QStringLiteral("Handling action id=unknown"))
               && lines().contains(QStringLiteral("Tracked notification dismissed id=guest_day3_junk"));
    }));
    // Five times the in-app delay, for a post that must not come.
    testsupport::processEventsFor(100ms);
    EXPECT_EQ(posted.count(), 0);
}

TEST_F(LocalNotificationsTest, PermissionAndRemoval)
{
    // The center refuses permission and also reports an error. The callback must get false, and
    // the error must be logged.
    center->granted = false;
    center->authorizationError = QStringLiteral("denied by policy");
    std::optional<bool> answer;
    manager.requestAuthorization([&](bool granted) { answer = granted; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(lines().contains(QStringLiteral("Notification authorization error: denied by policy")));

    manager.scheduleGuestNotifications();
    // Removal clears the pending requests and asks the center once to remove delivered notices.
    manager.removeAllNotifications();
    EXPECT_TRUE(center->pending.empty());
    EXPECT_EQ(center->deliveredRemovals, 1);
    EXPECT_TRUE(lines().contains(QStringLiteral("Removed all pending and delivered notifications")));
}

} // namespace
