#include "support/cleanup/CleanupTestTree.h"

#include "cleanup/CleanupError.h"
#include "cleanup/CleanupScanError.h"
#include "cleanup/CleanupService.h"
#include "cleanup/UnusableHomeError.h"
#include "shared/async/CancellationError.h"
#include "shared/logging/LogOutput.h"
#include "shared/model/CleanupScanData.h"
#include "support/TemporaryHome.h"
#include "support/LoadAdjustedStopwatch.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cleanuptest;
using namespace std::chrono_literals;

namespace {

class FakeFileSystem final : public FileSystemServiceProviding {
public:
    enum class Answer { figures, none, error };
    Answer answer = Answer::figures;

    std::optional<DiskSpace> getDiskSpace() const override
    {
        if (answer == Answer::error)
            throw std::system_error(EIO, std::generic_category());
        if (answer == Answer::none)
            return std::nullopt;
        return DiskSpace{100, 900, 1000};
    }
};

class FakeBookmarks final : public DiskAccessAuthorizing {
public:
    FakeBookmarks(std::string home, bool present) : m_home(std::move(home)), m_present(present) {}
    QString ensureHomeBookmark() override { return QString::fromStdString(m_home); }
    std::optional<QByteArray> storedBookmarkData() const override
    {
        if (!m_present)
            return std::nullopt;
        return makeHomeBookmark(m_home);
    }

private:
    std::string m_home;
    bool m_present;
};

class CleanupServiceTest : public ::testing::Test {
protected:
    CleanupServiceTest()
    {
        environment.junkLocations = JunkLocations::linuxTable(home.path().toStdString(), systemRoot.path().toStdString());
        for (auto& [step, pause] : environment.pauses)
            pause = 0ms;
    }

    std::string at(const std::string& relative) const { return home.path().toStdString() + "/" + relative; }

    std::unique_ptr<CleanupService> makeService(bool withBookmark = true)
    {
        return std::make_unique<CleanupService>(
            fileSystem, std::make_shared<FakeBookmarks>(home.path().toStdString(), withBookmark), environment);
    }

    testsupport::TemporaryHome home;
    QTemporaryDir systemRoot;
    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    CleanupServiceEnvironment environment;
};

TEST_F(CleanupServiceTest, AScanMovesThroughTheWeightedStepsAndReturnsTheFindings)
{
    writePatternFile(at(".local/share/Trash/files/old.txt"), 1'000, 1);
    writePatternFile(at("Documents/a.bin"), 300'000, 2);
    writePatternFile(at("Downloads/a.bin"), 300'000, 2);
    writePatternFile(at("Documents/ancient.txt"), 10, 3);
    setAge(at("Documents/ancient.txt"), 3 * 31'536'000.0);

    auto service = makeService();
    std::vector<double> seen;
    const Subscription subscription = service->progressPublisher().subscribe([&](const double& v) { seen.push_back(v); });
    const auto [result, payload] = await(service->scan());

    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.05, 0.5, 0.8, 1.0}));
    EXPECT_EQ(result.stepId, DashboardMainStep::cleanup);
    EXPECT_EQ(result.state, StepState::completed);
    ASSERT_NE(result.data.cleanup(), nullptr);
    EXPECT_EQ(result.data.cleanup()->totalBytes, 1000u);
    EXPECT_EQ(payload.junk.size(), 5u);
    EXPECT_EQ(payload.largeOld.size(), 1u);
    EXPECT_EQ(payload.duplicates.size(), 1u);
}

TEST_F(CleanupServiceTest, DiskSpaceWithoutFiguresFailsAfterEveryStepAndAnErrorFailsAtOnce)
{
    auto service = makeService();
    fileSystem->answer = FakeFileSystem::Answer::none;
    EXPECT_THROW(await(service->scan()), CleanupScanError);
    EXPECT_EQ(service->totalProgress(), 1.0);

    fileSystem->answer = FakeFileSystem::Answer::error;
    EXPECT_THROW(await(service->scan()), std::system_error);
    EXPECT_EQ(service->totalProgress(), 0.0);
}

TEST_F(CleanupServiceTest, CancellingAScanEndsItWithACancellation)
{
    environment.pauses[CleanupSubStepId::diskSpace] = 5s;
    auto service = makeService();
    QTimer::singleShot(50ms, [&] { service->cancelScan(); });
    const testsupport::LoadAdjustedStopwatch stopwatch;
    EXPECT_THROW(await(service->scan()), CancellationError);
    EXPECT_LT(stopwatch.elapsed(), 4s);
    EXPECT_EQ(service->totalProgress(), 0.05);  // the step in its pause still completed
}

// A home of "/" makes every system folder part of the home: the scan and the fix
// refuse it (and any home that is not the user's own folder) with a clear
// error, before anything is walked or deleted.
TEST_F(CleanupServiceTest, AHomeThatCannotBeTheScopeIsRefusedBeforeAnything)
{
    const std::string cache = systemRoot.path().toStdString() + "/var/cache/apt/pkgcache.bin";
    writePatternFile(cache, 10, 1);
    struct Case {
        std::string home;
        std::string because;
    };
    std::vector<Case> cases = {{"/", "it is the root folder"}, {"/usr", "it is the system folder /usr"},
                               {at("Documents/a.txt"), "it is not a folder"}, {"relative", "not an absolute path"}};
    writePatternFile(at("Documents/a.txt"), 10, 1);
    if (::geteuid() == 0) {
        makeFolder(at("other-user"));
        ASSERT_EQ(::chown(at("other-user").c_str(), 65534, 65534), 0);
        cases.push_back({at("other-user"), "it belongs to another user"});
    }
    for (const Case& c : cases) {
        environment.junkLocations = JunkLocations::linuxTable(c.home, systemRoot.path().toStdString());
        auto service = std::make_unique<CleanupService>(fileSystem, std::make_shared<FakeBookmarks>(c.home, true),
                                                        environment);
        try {
            await(service->fix(CleanupFixPayload{}, GrandScanFixMode::automatic));
            ADD_FAILURE() << "the fix ran with the home " << c.home;
        } catch (const UnusableHomeError& error) {
            EXPECT_NE(std::string(error.what()).find("\"" + c.home + "\""), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.because), std::string::npos) << error.what();
        }
        EXPECT_THROW(await(service->scan()), UnusableHomeError) << c.home;
        EXPECT_EQ(service->totalProgress(), 0.0) << c.home;
    }
    EXPECT_TRUE(exists(cache));
}

class CleanupFixTest : public CleanupServiceTest {
protected:
    void SetUp() override
    {
        writePatternFile(at(".local/share/Trash/files/junk.txt"), 100, 1);
        writePatternFile(at(".cache/epiphany/cache.bin"), 100, 1);
        writePatternFile(at("Music/x.mp3"), 300'000, 2);
        writePatternFile(at("Music/y.mp3"), 300'000, 2);
        writePatternFile(at("Music/z.mp3"), 300'000, 2);
        writePatternFile(at("Documents/ancient.txt"), 10, 3);
        setAge(at("Documents/ancient.txt"), 3 * 31'536'000.0);
        writePatternFile(at("Documents/unlisted.txt"), 10, 3);
        service = makeService();
        payload = await(service->scan()).payload;
        ASSERT_EQ(payload.duplicates.size(), 1u);
    }

    std::unique_ptr<CleanupService> service;
    CleanupFixPayload payload;
};

TEST_F(CleanupFixTest, AutomaticFixEmptiesEveryJunkFolderAndNothingElse)
{
    std::vector<double> seen;
    const Subscription subscription = service->progressPublisher().subscribe([&](const double& v) { seen.push_back(v); });
    const auto [result, after] = await(service->fix(payload, GrandScanFixMode::automatic));

    EXPECT_FALSE(exists(at(".local/share/Trash/files/junk.txt")));
    EXPECT_FALSE(exists(at(".cache/epiphany/cache.bin")));
    EXPECT_TRUE(exists(at("Documents/ancient.txt")));
    EXPECT_TRUE(exists(at("Music/y.mp3")));
    EXPECT_TRUE(after.junk.empty());
    EXPECT_EQ(after.largeOld, payload.largeOld);
    EXPECT_EQ(after.duplicates, payload.duplicates);
    EXPECT_EQ(result.data.cleanup()->junkFilesCleaned, 2);
    EXPECT_EQ(seen, (std::vector<double>{1.0, 0.0, 1.0 / 3, 1.0}));
}

// "All junk" is the junk the scan listed: a folder it found empty is not
// emptied, though files have come into it since, and neither is one the
// selection names without the scan having listed it.
TEST_F(CleanupFixTest, JunkFixEmptiesOnlyFoldersTheScanListed)
{
    writePatternFile(at(".cache/google-chrome/Default/arrived-later.bin"), 100, 4);

    await(service->fix(payload, GrandScanFixMode::automatic));
    EXPECT_FALSE(exists(at(".local/share/Trash/files/junk.txt")));
    EXPECT_TRUE(exists(at(".cache/google-chrome/Default/arrived-later.bin")));

    CleanupDeletionSelection selection;
    selection.junkGroupsIds = {JunkFileGroup::applicationChrome};
    await(service->fix(payload, GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::junkFiles}), selection));
    EXPECT_TRUE(exists(at(".cache/google-chrome/Default/arrived-later.bin")));
}

// A selection only chooses among what the scan listed: the copy that stays, a
// file the scan never listed and a file outside the home are refused.
TEST_F(CleanupFixTest, ManualFixDeletesOnlyListedSelectedItems)
{
    const auto& group = payload.duplicates.front();
    CleanupDeletionSelection selection;
    selection.duplicateURLs = {group.files.at(0).path, group.files.at(1).path, FileUrl::fromPath(at("Music/x.mp3")),
                               FileUrl::fromPath(at("Documents/unlisted.txt"))};
    selection.largeOldURLs = {FileUrl::fromPath(at("Documents/ancient.txt")), FileUrl::fromPath(at("Documents/unlisted.txt"))};
    const auto scope = CleanupFixScope::only({CleanupSubStepId::largeAndOldFiles, CleanupSubStepId::duplicateFiles});

    const auto [result, after] = await(service->fix(payload, GrandScanFixMode::manual, scope, selection));

    EXPECT_TRUE(exists(at("Music/x.mp3")));
    EXPECT_FALSE(exists(at("Music/y.mp3")));
    EXPECT_FALSE(exists(at("Music/z.mp3")));
    EXPECT_FALSE(exists(at("Documents/ancient.txt")));
    EXPECT_TRUE(exists(at("Documents/unlisted.txt")));
    EXPECT_TRUE(exists(at(".local/share/Trash/files/junk.txt")));
    EXPECT_TRUE(after.duplicates.empty());  // one file left: the set is gone
    EXPECT_TRUE(after.largeOld.empty());
    EXPECT_EQ(result.data.cleanup()->duplicateCleaned, 2);
    EXPECT_EQ(result.data.cleanup()->largeAndOldFilesCleaned, 1);
}

TEST_F(CleanupFixTest, ManualJunkRemovesOnlyTheChosenFoldersFromThePayload)
{
    CleanupDeletionSelection selection;
    selection.junkGroupsIds = {JunkFileGroup::trash};
    const auto [result, after] =
        await(service->fix(payload, GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::junkFiles}), selection));
    EXPECT_FALSE(exists(at(".local/share/Trash/files/junk.txt")));
    EXPECT_TRUE(exists(at(".cache/epiphany/cache.bin")));
    EXPECT_EQ(after.junk.size(), 4u);  // the trash category had one folder only
}

TEST_F(CleanupFixTest, WithoutABookmarkOrScopeNothingIsDeleted)
{
    auto noBookmark = makeService(false);
    EXPECT_THROW(await(noBookmark->fix(payload, GrandScanFixMode::automatic)), CleanupError);
    EXPECT_TRUE(exists(at(".local/share/Trash/files/junk.txt")));

    const auto [result, after] = await(service->fix(payload, GrandScanFixMode::automatic, std::nullopt, std::nullopt));
    EXPECT_EQ(after, payload);
    EXPECT_TRUE(exists(at(".local/share/Trash/files/junk.txt")));
    EXPECT_EQ(service->totalProgress(), 1.0);
}

TEST_F(CleanupFixTest, ACancelledFixStopsBeforeTheNextStep)
{
    CleanupDeletionSelection selection;
    selection.junkGroupsIds = {JunkFileGroup::trash};
    selection.duplicateURLs = {payload.duplicates.front().files.at(0).path};
    // The user cancels just as the junk step ends (its summary line is logged).
    const LogSink previous = LogOutput::setSink([&](const LogRecord& record) {
        if (record.message.contains(QStringLiteral("Manual Junk Cleanup")))
            service->cancelFix();
    });
    EXPECT_THROW(await(service->fix(payload, GrandScanFixMode::manual,
                                    CleanupFixScope::only({CleanupSubStepId::junkFiles, CleanupSubStepId::duplicateFiles}),
                                    selection)),
                 CancellationError);
    LogOutput::setSink(previous);
    EXPECT_FALSE(exists(at(".local/share/Trash/files/junk.txt")));
    EXPECT_TRUE(exists(payload.duplicates.front().files.at(0).path.path()));
}

// The copy the scan left unlisted (x.mp3, old, so listed among the large and
// old files) is deleted first, through that review or outside the application;
// a selection of every listed copy then leaves the set's last copy on disk,
// unless the user confirmed losing the whole set.
TEST_F(CleanupServiceTest, ADuplicateSetKeepsItsLastCopyUnlessLosingItWholeWasConfirmed)
{
    struct Case {
        const char* name;
        bool firstGoneThroughLargeOld;
        bool losingEveryCopyConfirmed;
        std::int64_t deleted;
    } const cases[] = {
        {"first copy deleted in the large-and-old review", true, false, 1},
        {"first copy deleted outside the application", false, false, 1},
        {"losing the whole set confirmed", true, true, 2},
    };
    auto service = makeService();
    unsigned seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(at("Music"));
        for (const char* name : {"Music/x.mp3", "Music/y.mp3", "Music/z.mp3"})
            writePatternFile(at(name), 300'000, seed);
        ++seed;
        setAge(at("Music/x.mp3"), 3 * 31'536'000.0);
        CleanupFixPayload payload = await(service->scan()).payload;
        ASSERT_EQ(payload.duplicates.size(), 1u);
        const auto set = payload.duplicates.front();
        ASSERT_TRUE(set.firstCopy);
        ASSERT_EQ(set.firstCopy->path.path(), at("Music/x.mp3"));

        if (c.firstGoneThroughLargeOld) {
            CleanupDeletionSelection largeOld;
            largeOld.largeOldURLs = {FileUrl::fromPath(at("Music/x.mp3"))};
            payload = await(service->fix(payload, GrandScanFixMode::manual,
                                         CleanupFixScope::only({CleanupSubStepId::largeAndOldFiles}), largeOld))
                          .payload;
            // Gone from every finding that named it: the set counts its two listed copies.
            ASSERT_EQ(payload.duplicates.size(), 1u);
            EXPECT_FALSE(payload.duplicates.front().firstCopy);
            EXPECT_EQ(payload.duplicates.front().count, 2);
        } else {
            ASSERT_EQ(::unlink(at("Music/x.mp3").c_str()), 0);
        }
        ASSERT_FALSE(exists(at("Music/x.mp3")));

        CleanupDeletionSelection duplicates;
        duplicates.duplicateURLs = {set.files.at(0).path, set.files.at(1).path};
        if (c.losingEveryCopyConfirmed)
            duplicates.duplicateSetsLosingEveryCopy = {set.id};
        const auto [result, after] = await(service->fix(
            payload, GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::duplicateFiles}), duplicates));

        EXPECT_EQ(result.data.cleanup()->duplicateCleaned, c.deleted);
        EXPECT_EQ(int(exists(at("Music/y.mp3"))) + int(exists(at("Music/z.mp3"))), 2 - c.deleted);
    }
}

// A listed file given other bytes of the same size after the scan is not what
// the scan measured, and a duplicate whose time is put back too is no longer a
// copy of the one that stays: each is left and reported not deleted. So is a
// large-and-old file rewritten or replaced by another under its name.
TEST_F(CleanupFixTest, FilesChangedSinceTheScanAreLeft)
{
    writePatternFile(at("Documents/replaced.txt"), 10, 3);
    setAge(at("Documents/replaced.txt"), 3 * 31'536'000.0);
    payload = await(service->scan()).payload;
    const auto& set = payload.duplicates.front();
    ASSERT_EQ(set.files.size(), 2u);
    const std::string rewritten = set.files.at(0).path.path();
    const std::string rewrittenInTime = set.files.at(1).path.path();

    struct stat before {};
    ASSERT_EQ(::stat(rewrittenInTime.c_str(), &before), 0);
    writePatternFile(rewritten, 300'000, 99);
    writePatternFile(rewrittenInTime, 300'000, 99);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, rewrittenInTime.c_str(), times, 0), 0);
    writePatternFile(at("Documents/ancient.txt"), 10, 4);
    writePatternFile(at("Documents/other.txt"), 10, 3);
    ASSERT_EQ(::rename(at("Documents/other.txt").c_str(), at("Documents/replaced.txt").c_str()), 0);

    CleanupDeletionSelection selection;
    selection.duplicateURLs = {set.files.at(0).path, set.files.at(1).path};
    selection.largeOldURLs = {FileUrl::fromPath(at("Documents/ancient.txt")),
                              FileUrl::fromPath(at("Documents/replaced.txt"))};
    const auto scope = CleanupFixScope::only({CleanupSubStepId::largeAndOldFiles, CleanupSubStepId::duplicateFiles});
    const auto [result, after] = await(service->fix(payload, GrandScanFixMode::manual, scope, selection));

    for (const std::string& path : {rewritten, rewrittenInTime, at("Documents/ancient.txt"), at("Documents/replaced.txt")})
        EXPECT_TRUE(exists(path)) << path;
    EXPECT_EQ(result.data.cleanup()->duplicateCleaned, 0);
    EXPECT_EQ(result.data.cleanup()->largeAndOldFilesCleaned, 0);
}

} // namespace
