/*
 * Drives LaunchTasks, the chain that runs each time the main window's content appears. Fakes
 * append each call to one shared CallLog, so the tests can check order as well as presence. Every
 * appearance builds a fresh LaunchTasks that shares the fakes and the temporary home's user
 * defaults; that is how state such as the first-launch flag carries from one launch to the next.
 * The file also checks guest reminder scheduling, launchKind and the reminder texts.
 */
#include "security/MalwareScannerServiceError.h"
#include "notifications/GuestReminder.h"
#include "app/startup/LaunchTasks.h"

#include "support/fakes/ShellFakes.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

class LaunchTasksTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    CallLog log;
    // All the fakes write to log, so its call list forms one timeline across the user, analytics,
    // scanner and notifications.
    std::shared_ptr<FakeUserManager> user = std::make_shared<FakeUserManager>(log);
    std::shared_ptr<FakeLaunchAnalytics> analytics = std::make_shared<FakeLaunchAnalytics>(log);
    std::shared_ptr<CallLoggingMalwareScanner> scanner = std::make_shared<CallLoggingMalwareScanner>(log);
    FakeLocalNotifications notifications{log};

    std::unique_ptr<LaunchTasks> makeTasks()
    {
        return std::make_unique<LaunchTasks>(user, analytics, scanner, &notifications);
    }
    // One appearance of the main window's content, to the end of its chain.
    void appear()
    {
        auto tasks = makeTasks();
        QSignalSpy finished(tasks.get(), &LaunchTasks::launchTasksFinished);
        tasks->onAppear();
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    }
};

TEST_F(LaunchTasksTest, FirstLaunchWithoutAccountRunsTheWholeChainOnce)
{
    appear();
    // Without an account, the chain signs out and tracks anonymous daily activity, then sends the
    // single ShowPage event for the welcome page.
    EXPECT_EQ(log.calls, (QStringList{"requestAuthorization", "loadPartnerTracking", "trackLaunch", "initialize",
                                      "signOut", "trackDailyActivity(anonymous)", "send ShowPage"}));
    ASSERT_EQ(analytics->sent.size(), 1u);
    EXPECT_EQ(analytics->sent[0], (nlohmann::json{{"Type", "ShowPage"}, {"EventVersion", 1},
                                                  {"ProductId", "redivodivi"}, {"Launch", "InstallFirstRun"},
                                                  {"Page", "Welcome"}}));
    EXPECT_TRUE(UserDefaults::standard().boolean(LaunchTasks::didTrackFirstLaunchKey));

    // On the second appearance, the stored first-launch flag suppresses ShowPage, but the launch
    // itself is tracked again.
    log.calls.clear();
    appear();
    EXPECT_FALSE(log.calls.contains(QStringLiteral("send ShowPage")));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("trackLaunch"))) << "each appearance sends the launch again";
}

TEST_F(LaunchTasksTest, PartnerRecordIsReportedBeforeTheWelcomePage)
{
    // Any tracking record, even a default-constructed one, makes the chain report the install.
    user->record = TrackingResponse{};
    appear();
    const qsizetype install = log.calls.indexOf(QStringLiteral("sendInstallComplete"));
    ASSERT_GE(install, 0);
    EXPECT_LT(install, log.calls.indexOf(QStringLiteral("send ShowPage")));
}

TEST_F(LaunchTasksTest, FailedRefreshEndsThisLaunchAndALaterOneCatchesUp)
{
    // Signed in, but the refresh fails. The chain stops after fetchAccountData and leaves the
    // first-launch flag unset, so the welcome page is still owed to a later launch.
    user->authenticated = true;
    user->refreshFails = true;
    appear();
    EXPECT_EQ(log.calls.last(), QStringLiteral("fetchAccountData"));
    EXPECT_FALSE(UserDefaults::standard().boolean(LaunchTasks::didTrackFirstLaunchKey));

    user->refreshFails = false;
    log.calls.clear();
    appear();
    EXPECT_TRUE(log.calls.contains(QStringLiteral("trackDailyActivity(signed in)")));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("send ShowPage")));
}

TEST_F(LaunchTasksTest, EngineFailureIsReportedAndTheChainGoesOn)
{
    // The scanner throws. The error reaches analytics with the fields checked below, and the chain
    // still continues as far as signOut.
    scanner->failure = [] {
        throw MalwareScannerServiceError::plain(MalwareScannerServiceError::Case::notInitialized);
    };
    appear();
    ASSERT_EQ(analytics->errors.size(), 1u);
    EXPECT_EQ(analytics->errors[0].value(0), QStringLiteral("MalwareScanner"));
    EXPECT_EQ(analytics->errors[0].value(1), QStringLiteral("13"));
    EXPECT_EQ(analytics->errors[0].value(3), QStringLiteral("MalwareScannerInit"));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("signOut")));
}

TEST_F(LaunchTasksTest, GuestRemindersOnlyOnceAndOnlyWithAccountData)
{
    auto tasks = makeTasks();
    // Without account data nothing is scheduled. With account data, two calls schedule only once,
    // and existing notifications are removed first.
    tasks->scheduleGuestNotificationsIfNeeded();
    EXPECT_FALSE(log.calls.contains(QStringLiteral("scheduleGuestNotifications")));

    user->accountData = true;
    tasks->scheduleGuestNotificationsIfNeeded();
    tasks->scheduleGuestNotificationsIfNeeded();
    EXPECT_EQ(log.calls.count(QStringLiteral("scheduleGuestNotifications")), 1);
    EXPECT_LT(log.calls.indexOf(QStringLiteral("removeAllNotifications")),
              log.calls.indexOf(QStringLiteral("scheduleGuestNotifications")));
}

TEST(LaunchKind, FromTheThreeLaunchFacts)
{
    EXPECT_EQ(launchKind(true, false, true), QStringLiteral("AlreadyInstalled"));
    EXPECT_EQ(launchKind(true, true, false), QStringLiteral("InstallFirstRun"));
    EXPECT_EQ(launchKind(false, true, true), QStringLiteral("UpdateFirstRun"));
    EXPECT_EQ(launchKind(false, false, false), QStringLiteral("Launch"));
}

} // namespace

// The reminders were written for a Mac; what a person reads names the computer.
TEST(GuestReminderTest, RemindersNameTheComputer)
{
    // \b on both sides matches Mac only as a whole word, so words that merely contain those
    // letters pass.
    const QRegularExpression namesTheMac(QStringLiteral("\\bMac\\b"));
    for (const GuestReminder& reminder : GuestReminder::guestSeries()) {
        EXPECT_FALSE(namesTheMac.match(reminder.title).hasMatch()) << reminder.title.toStdString();
        EXPECT_FALSE(namesTheMac.match(reminder.body).hasMatch()) << reminder.body.toStdString();
    }
    // Indexing [4] assumes the series holds at least five reminders.
    EXPECT_EQ(GuestReminder::guestSeries()[0].body,
              QStringLiteral("You haven't run your first full optimization yet. Scan now to see your computer's health."));
    EXPECT_EQ(GuestReminder::guestSeries()[4].title, QStringLiteral("Computer Health Check"));
}
