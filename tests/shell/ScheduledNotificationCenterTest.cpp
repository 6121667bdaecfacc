/*
 * Tests ScheduledNotificationCenter, which saves scheduled requests to a JSON file inside a
 * temporary home. When a request falls due, it shows it through a desktop presenter and passes the
 * presenter's answers on to a delegate. Time comes from a clock function the fixture reads from
 * its own member, so a test moves time forward by adding to that member. A center loads the file
 * only when started. The tests build several centers over one file to check what survives a
 * restart, what happens to missed notices, and that bad, linked or FIFO files are survived.
 */
#include "shared/logging/LogCapture.h"
#include "notifications/ScheduledNotificationCenter.h"

#include "support/HangGuard.h"
#include "support/HostileContents.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The desktop as the tests see it: what was shown, and answers on demand.
class FakePresenter final : public platform::DesktopNotificationPresenter {
public:
    struct Shown {
        QString title;
        QList<std::pair<QString, QString>> actions;
    };
    std::vector<Shown> shown;
    std::vector<std::uint32_t> closedIds;

    bool isAvailable() const override { return true; }
    // Ids count up from 1 in the order notices are shown. The first notice is therefore id 1,
    // which the tests later use in actionInvoked and expect in closedIds.
    std::optional<std::uint32_t> show(const QString& title, const QString&,
                                      const QList<std::pair<QString, QString>>& actions, QString*) override
    {
        shown.push_back({title, actions});
        return std::uint32_t(shown.size());
    }
    void close(std::uint32_t id) override { closedIds.push_back(id); }
};

class RecordingDelegate final : public UserNotificationCenterDelegate {
public:
    std::vector<NotificationResponse> responses;
    int willPresent(const NotificationRequest&) override { return banner | list | sound; }
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override
    {
        responses.push_back(response);
        // The completion runs right away, so each presenter signal leaves its response recorded
        // before the next line.
        completion();
    }
};

class ScheduledCenterTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
    // Seconds, starting at 1000. Fire dates in the tests are this value plus the request's delay.
    double clock = 1000;
    QString file = home.filePath(QStringLiteral(".local/share/Redivodivi/scheduled_notifications.json"));

    std::unique_ptr<ScheduledNotificationCenter> makeCenter()
    {
        // The lambda captures this and reads clock on each call, so later changes to clock reach
        // centers that already exist.
        auto center = std::make_unique<ScheduledNotificationCenter>(presenter, file, [this] { return Date(clock); });
        // One smartScan category whose single action is also called smartScan. Shown notices take
        // their buttons from this category.
        center->setNotificationCategories({{QStringLiteral("smartScan"), {{QStringLiteral("smartScan"),
                                                                           QStringLiteral("Smart Scan"), true}}}});
        return center;
    }
    // The identifier is also used as the title, so a shown notice's title names the request it
    // came from.
    static NotificationRequest request(const char* id, double delay)
    {
        return {QString::fromUtf8(id), QString::fromUtf8(id), QStringLiteral("body"), QStringLiteral("smartScan"),
                delay};
    }
};

TEST_F(ScheduledCenterTest, DueNoticeShowsWithItsCategoryButtonsAndAnswersReachTheDelegate)
{
    auto center = makeCenter();
    RecordingDelegate delegate;
    center->setDelegate(&delegate);
    // Due at 1000.05. Moving the clock to 1001 puts that time in the past, so the notice fires on
    // the loop.
    center->add(request("soon", 0.05), [](auto) {});
    clock += 1;
    ASSERT_TRUE(testsupport::waitUntil([&] { return presenter->shown.size() == 1; }));
    EXPECT_EQ(presenter->shown[0].actions.value(0).first, QStringLiteral("smartScan"));
    // A notice that has been shown is no longer pending.
    EXPECT_TRUE(center->pending().empty());

    emit presenter->actionInvoked(1, QStringLiteral("smartScan"));
    // The presenter's default key and its dismissed signal become the response's default and
    // dismiss identifiers, and a named action passes through unchanged.
    emit presenter->actionInvoked(1, platform::DesktopNotificationPresenter::defaultActionKey);
    emit presenter->dismissed(1);
    ASSERT_EQ(delegate.responses.size(), 3u);
    EXPECT_EQ(delegate.responses[0].requestIdentifier, QStringLiteral("soon"));
    EXPECT_EQ(delegate.responses[0].actionIdentifier, QStringLiteral("smartScan"));
    EXPECT_EQ(delegate.responses[1].actionIdentifier, NotificationResponse::defaultActionIdentifier);
    EXPECT_EQ(delegate.responses[2].actionIdentifier, NotificationResponse::dismissActionIdentifier);

    center->removeAllDeliveredNotifications();
    // Removing delivered notices closes the presenter id of the one that was shown.
    EXPECT_EQ(presenter->closedIds, std::vector<std::uint32_t>{1});
}

TEST_F(ScheduledCenterTest, ScheduleOutlivesTheProcessAndOnlyTheLatestMissedNoticeShows)
{
    {
        auto center = makeCenter();
        center->add(request("day1", 86400), [](auto) {});
        center->add(request("day3", 3 * 86400), [](auto) {});
        center->add(request("day7", 7 * 86400), [](auto) {});
        // Adding an identifier again replaces the earlier entry, so three remain pending.
        center->add(request("day3", 3 * 86400), [](auto) {}); // replaces, not adds
        EXPECT_EQ(center->pending().size(), 3u);
    }
    // The clock becomes 1000 + 345600. Day1 (due at 87400) and day3 (due at 260200) are both past,
    // while day7 (due at 605800) is still ahead. The start shows only day3, the later missed one,
    // drops day1 with a log line and keeps day7 pending.
    clock += 4 * 86400; // closed for four days
    LogCapture capture;
    auto center = makeCenter();
    center->start();
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].title, QStringLiteral("day3"));
    EXPECT_TRUE(capture.contains(QStringLiteral("Dropped missed notification id=day1")));
    ASSERT_EQ(center->pending().size(), 1u);
    EXPECT_EQ(center->pending()[0].request.identifier, QStringLiteral("day7"));

    // Shown once: the next start finds nothing missed.
    auto again = makeCenter();
    // A second start over the same file shows nothing new, which means the first start removed the
    // shown and dropped entries from the file.
    again->start();
    EXPECT_EQ(presenter->shown.size(), 1u);
}

TEST_F(ScheduledCenterTest, UnreadableScheduleStartsEmpty)
{
    home.writeFile(QStringLiteral(".local/share/Redivodivi/scheduled_notifications.json"), "{not json");
    auto center = makeCenter();
    center->start();
    EXPECT_TRUE(center->pending().empty());
    center->add(request("day1", 86400), [](auto) {});
    // A center that was never started has not read the file yet, so it reports nothing pending
    // even though day1 was saved.
    EXPECT_EQ(makeCenter()->pending().size(), 0u) << "loading happens at start";
    auto reloaded = makeCenter();
    reloaded->start();
    // A restart finds day1, so the add wrote a readable schedule over the invalid text.
    EXPECT_EQ(reloaded->pending().size(), 1u);
}

// The schedule is the application's own file: a FIFO there is no schedule and
// does not hold the start, and a link there is replaced, never written through.
TEST_F(ScheduledCenterTest, AScheduleThatIsALinkOrFifoIsNeitherFollowedNorWaitedOn)
{
    QDir().mkpath(QFileInfo(file).path());
    // The schedule path is a FIFO. The start runs while the hang guard is in scope and must come
    // back with nothing pending.
    testsupport::makeFifo(file);
    {
        const testsupport::FifoHangGuard guard(file);
        auto center = makeCenter();
        center->start();
        EXPECT_TRUE(center->pending().empty());
    }
    QFile::remove(file);

    const QString target = home.writeFile(QStringLiteral("Documents/precious.txt"), "precious");
    // The schedule path becomes a symlink to a user file. After an add, that file still reads
    // precious, the path is no longer a link, and a restart finds the added entry.
    ASSERT_TRUE(QFile::link(target, file));
    auto center = makeCenter();
    center->start();
    center->add(request("day1", 86400), [](auto) {});

    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    auto reloaded = makeCenter();
    reloaded->start();
    EXPECT_EQ(reloaded->pending().size(), 1u);
}

// The schedule is read at every start: an entry with a number or null where
// a text belongs once ended the application there, and again at every start
// after. Whatever the file holds, the start goes on; an entry that cannot be
// read is skipped with a line and every other entry is kept.
TEST_F(ScheduledCenterTest, AnyScheduleContentIsSurvivedAndItsReadableEntriesKept)
{
    // Builds one schedule entry in the file's JSON form. Its fireDate is an absolute time: clock
    // plus the given seconds.
    const auto entry = [&](const char* identifier, double inSeconds) {
        return nlohmann::json{{"identifier", identifier}, {"title", "Smart Scan"}, {"body", "Time for a scan"},
                              {"categoryIdentifier", "smartScan"}, {"fireDate", clock + inSeconds}};
    };
    const std::string sample = nlohmann::json::array({entry("day1", 86400), entry("day2", 2 * 86400)}).dump();
    // Each variant is a hostile version of the two-entry sample. The second argument passed is 2
    // << 20, which is 2097152.
    for (const testsupport::HostileContents& variant : testsupport::hostileJsonContents(sample, 2 << 20)) {
        SCOPED_TRACE(variant.name);
        home.writeFile(QStringLiteral(".local/share/Redivodivi/scheduled_notifications.json"),
                       QByteArray::fromStdString(variant.bytes));
        // Clearing the shown list and using a fresh log capture for each variant keeps every count
        // to that variant's own run.
        presenter->shown.clear();
        LogCapture capture;
        auto center = makeCenter();
        center->start();

        // Parsing without exceptions turns bad bytes into a discarded value. That value is not an
        // array, so it counts as zero entries.
        const nlohmann::json stored = nlohmann::json::parse(variant.bytes, nullptr, false);
        const std::size_t entries = stored.is_array() ? stored.size() : 0;
        // Entries that were due at start are shown rather than pending, so both lists count as
        // kept.
        const std::size_t kept = center->pending().size() + presenter->shown.size();
        // A file the reader refuses whole (not a list, beyond its size limit)
        // is named so; one it reads names how many entries it skipped.
        const bool refusedWhole = capture.contains(QStringLiteral("The notification schedule is unreadable"));
        // A non-array must be refused as a whole. An array that loses entries must either be
        // refused or log the exact number skipped, e.g. 2 entries with 1 kept gives "Skipped 1".
        if (!stored.is_array())
            EXPECT_TRUE(refusedWhole);
        else if (kept < entries)
            EXPECT_TRUE(refusedWhole
                        || capture.contains(QStringLiteral("Skipped %1 unreadable entries of the notification schedule")
                                                .arg(entries - kept)));
        // rfind at position 0 checks for a prefix. For variants whose names begin with /0, the
        // day2 entry must survive in the pending list.
        if (variant.name.rfind("/0", 0) == 0) {
            const auto pending = center->pending();
            EXPECT_TRUE(std::any_of(pending.begin(), pending.end(),
                                    [](const auto& pendingEntry) { return pendingEntry.request.identifier == QStringLiteral("day2"); }))
                << "the other entry is kept";
        }
    }
}

} // namespace
