// What a lock held by another process, and never let go, does to the writers
// of the stored files: each waits a bounded time, then gives up with a
// message that names the lock file, and nothing is changed.
#include "EngineTestFixture.h"

#include "platform/ExclusiveFileLock.h"
#include "shared/storage/UserDefaults.h"
#include "support/StoppedLockHolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <system_error>

using namespace std::chrono_literals;

using testsupport::runAgainstStoppedHolder;
using testsupport::StoppedLockHolder;

namespace {

class HeldLockTest : public EngineTestBase {
protected:
    HeldLockTest() { platform::ExclusiveFileLock::setDefaultLongestWait(200ms); }
    ~HeldLockTest() override { platform::ExclusiveFileLock::setDefaultLongestWait(0ms); }

    bool loggedContaining(const QString& text) const
    {
        for (const QString& line : logs.messages())
            if (line.contains(text))
                return true;
        return false;
    }
};

} // namespace

TEST_F(HeldLockTest, AWaitForALockHeldElsewhereEndsWithTheLockFileNamed)
{
    const QString lockPath = home.path() + QStringLiteral("/held.lock");
    StoppedLockHolder holder(lockPath);
    ASSERT_TRUE(holder.holds());

    std::optional<std::system_error> failure;
    runAgainstStoppedHolder(holder, [&] {
        try {
            const platform::ExclusiveFileLock lock(lockPath, 200ms);
        } catch (const std::system_error& error) {
            failure = error;
        }
    });
    ASSERT_TRUE(failure) << "the lock was taken while another process held it";
    EXPECT_EQ(failure->code().value(), ETIMEDOUT);
    EXPECT_NE(std::string(failure->what()).find(lockPath.toStdString()), std::string::npos) << failure->what();

    // Let go, the lock is free at once, whatever wait is allowed.
    holder.release();
    EXPECT_NO_THROW(platform::ExclusiveFileLock(lockPath, 0ms));
}

// A holder that lets go within the wait hands the lock over: the waiter
// queues for it and is not woken before its time by anything else.
TEST_F(HeldLockTest, AHolderThatLetsGoInTimeHandsTheLockOver)
{
    const QString lockPath = home.path() + QStringLiteral("/brief.lock");
    auto holder = std::make_unique<platform::ExclusiveFileLock>(lockPath);
    auto waiting = std::async(std::launch::async, [&] { platform::ExclusiveFileLock lock(lockPath, 60s); });
    EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
    holder.reset();
    EXPECT_NO_THROW(waiting.get());
}

// The scan history and the settings, each written while a stopped process
// holds its lock: the write gives up, says which file's lock was held, and
// leaves the stored file as it was.
TEST_F(HeldLockTest, StoredFileWritesGiveUpOnALockHeldByAStoppedProcess)
{
    testsupport::runTask(history->save(ScanResult{Date(5), {}}));
    const QString historyLock = DashboardScanHistoryStorage::lockFilePath(historyPath());
    {
        StoppedLockHolder holder(historyLock);
        ASSERT_TRUE(holder.holds());
        runAgainstStoppedHolder(holder, [&] {
            testsupport::runTask(history->save(ScanResult{Date(6), {}}));
            testsupport::runTask(history->clear());
        });
    }
    EXPECT_TRUE(loggedContaining(QStringLiteral("Failed to lock the scan history: the lock file ") + historyLock));
    const auto kept = storedHistory();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->timestamp, Date(5));

    UserDefaults settings = UserDefaults::standard();
    settings.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));
    const QString settingsLock = settings.filePath() + QStringLiteral(".lock");
    {
        StoppedLockHolder holder(settingsLock);
        ASSERT_TRUE(holder.holds());
        runAgainstStoppedHolder(holder, [&] { settings.setValue(QStringLiteral("userTheme"), QStringLiteral("light")); });
    }
    EXPECT_TRUE(loggedContaining(QStringLiteral("A setting was not saved: the lock file ") + settingsLock));
    EXPECT_EQ(settings.value(QStringLiteral("userTheme")).toString(), QStringLiteral("dark"));
}
