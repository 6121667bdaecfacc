#include "support/cleanup/CleanupTestTree.h"

#include "cleanup/CleanupError.h"
#include "cleanup/CleanupScanError.h"
#include "cleanup/CleanupService.h"
#include "cleanup/UnusableHomeError.h"
#include "shared/async/CancellationError.h"
#include "shared/logging/LogOutput.h"
#include "shared/model/CleanupScanData.h"
#include "support/Privilege.h"
#include "support/StoppedLockHolder.h"
#include "support/TemporaryHome.h"
#include "support/LoadAdjustedStopwatch.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// Two equal files in two folders, scanned: the set's first copy stays, the
// other is listed. Returns the folders of the first and of the listed copy.
class TwoFolderSetTest : public CleanupServiceTest {
protected:
    void SetUp() override
    {
        writePatternFile(at("A/song.mp3"), 300'000, 7);
        writePatternFile(at("B/song.mp3"), 300'000, 7);
        service = makeService();
        payload = await(service->scan()).payload;
        ASSERT_EQ(payload.duplicates.size(), 1u);
        const auto& set = payload.duplicates.front();
        ASSERT_TRUE(set.firstCopy);
        ASSERT_EQ(set.files.size(), 1u);
        keptFolder = set.firstCopy->path.path().substr(0, set.firstCopy->path.path().rfind('/'));
        listedFolder = set.files.front().path.path().substr(0, set.files.front().path.path().rfind('/'));
    }

    // Deletes the listed copy through the duplicates review; the count deleted.
    std::int64_t deleteListedCopy()
    {
        CleanupDeletionSelection selection;
        selection.duplicateURLs = {payload.duplicates.front().files.front().path};
        const auto scope = CleanupFixScope::only({CleanupSubStepId::duplicateFiles});
        return await(service->fix(payload, GrandScanFixMode::manual, scope, selection)).result.data.cleanup()->duplicateCleaned;
    }

    std::unique_ptr<CleanupService> service;
    CleanupFixPayload payload;
    std::string keptFolder;
    std::string listedFolder;
};

// The copy that stays is looked for as deletions reach files, from the home
// down without following a link, and counts only as another file than the one
// about to go: the kept copy's folder replaced by a link to the listed copy's
// folder shows the listed copy under both names, and it is the last copy.
TEST_F(TwoFolderSetTest, AKeptCopyReachedThroughAFolderLinkIsNotAnotherCopy)
{
    removeTree(keptFolder);
    makeLink(listedFolder, keptFolder);

    EXPECT_EQ(deleteListedCopy(), 0);
    EXPECT_TRUE(exists(listedFolder + "/song.mp3"));
}

// The same through a folder bound over the kept copy's folder: no link on the
// way, but the same file as the one about to go.
TEST_F(TwoFolderSetTest, AKeptCopyThatIsTheSameFileThroughAMountIsNotAnotherCopy)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    mountOver(listedFolder, keptFolder);
    ASSERT_TRUE(exists(keptFolder + "/song.mp3"));

    EXPECT_EQ(deleteListedCopy(), 0);
    EXPECT_TRUE(exists(listedFolder + "/song.mp3"));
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

// The names deleted in a folder, in the order the kernel saw them go.
class DeletionOrder {
public:
    explicit DeletionOrder(const std::string& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.c_str(), IN_DELETE) < 0)
            throw std::system_error(errno, std::generic_category(), "inotify " + folder);
    }
    ~DeletionOrder() { ::close(m_fd); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> deleted;
        alignas(struct inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                if (event->len > 0)
                    deleted.emplace_back(event->name);
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        return deleted;
    }

private:
    int m_fd;
};

// Large copies, so that comparing them takes long enough for the other
// deletion to come in the middle.
constexpr std::int64_t largeCopyBytes = 8 << 20;

// A set of two large old copies, scanned: both are listed among the large and
// old files, the second also among the duplicates.
struct LargeOldSet {
    CleanupFixPayload payload;
    FileUrl first;
    FileUrl other;
};

LargeOldSet scanLargeOldSet(CleanupService& service, const std::function<std::string(const std::string&)>& at,
                            unsigned seed)
{
    removeTree(at("Music"));
    for (const char* name : {"Music/x.bin", "Music/y.bin"}) {
        writePatternFile(at(name), largeCopyBytes, seed);
        setAge(at(name), 3 * 31'536'000.0);
    }
    LargeOldSet set{await(service.scan()).payload, {}, {}};
    if (set.payload.duplicates.size() != 1 || !set.payload.duplicates.front().firstCopy)
        throw std::runtime_error("the scan found no set of two copies");
    set.first = set.payload.duplicates.front().firstCopy->path;
    set.other = set.payload.duplicates.front().files.front().path;
    return set;
}

QCoro::Task<CleanupService::Outcome> deleteAs(CleanupService& service, const CleanupFixPayload& payload,
                                              CleanupSubStepId step, const FileUrl& url)
{
    CleanupDeletionSelection selection;
    (step == CleanupSubStepId::duplicateFiles ? selection.duplicateURLs : selection.largeOldURLs) = {url};
    return service.fix(payload, GrandScanFixMode::manual, CleanupFixScope::only({step}), selection);
}

std::string nameOf(const FileUrl& url)
{
    return url.lastPathComponent();
}

// The window holds two services (the Cleanup section's and the dashboard's):
// one deletes a set's first copy as a large and old file while the other
// deletes its other copy as a duplicate, which leans on the first staying.
// Each deletion's check and its removal are one step that the other cannot
// come between: the duplicate goes only while the first copy is still there,
// so when both go, the duplicate went first. Rounds, as the two meet at
// varying points.
TEST_F(CleanupServiceTest, TwoServicesCleaningAtOnceNeverDeleteACopyLeaningOnOneGone)
{
    auto largeOldCleaner = makeService();
    auto duplicateCleaner = makeService();
    for (unsigned round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const LargeOldSet set = scanLargeOldSet(*largeOldCleaner, [this](const std::string& p) { return at(p); }, round);
        const DeletionOrder order(at("Music"));

        auto duplicateDeletion =
            settle(deleteAs(*duplicateCleaner, set.payload, CleanupSubStepId::duplicateFiles, set.other));
        await(deleteAs(*largeOldCleaner, set.payload, CleanupSubStepId::largeAndOldFiles, set.first));
        const auto [outcome, failure] = await(std::move(duplicateDeletion));
        ASSERT_FALSE(failure);

        EXPECT_FALSE(exists(set.first.path()));
        if (!exists(set.other.path()))
            EXPECT_EQ(order.names(), (std::vector<std::string>{nameOf(set.other), nameOf(set.first)}))
                << "the duplicate was deleted after the copy it leaned on";
    }
}

// Something outside the application deletes the copy that stays while the
// duplicate is being compared with it (the comparison still reads it through
// its open descriptor): just before the removal the copy is looked for again,
// and the duplicate stays. Rounds where the comparison ended first show
// nothing and are tried again.
TEST_F(CleanupServiceTest, ACopyThatStaysDeletedDuringTheComparisonKeepsTheDuplicate)
{
    auto service = makeService();
    bool seenDuringComparison = false;
    for (unsigned round = 0; round < 5 && !seenDuringComparison; ++round) {
        SCOPED_TRACE(round);
        const LargeOldSet set = scanLargeOldSet(*service, [this](const std::string& p) { return at(p); }, round);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, set.first.path().c_str(), IN_ACCESS | IN_ONESHOT), 0);
        // Deletes the first copy as soon as the comparison first reads it.
        std::thread outsider([&] {
            alignas(struct inotify_event) char event[sizeof(struct inotify_event) + NAME_MAX + 1];
            if (::read(watch, event, sizeof event) > 0)
                ::unlink(set.first.path().c_str());
        });
        const DeletionOrder order(at("Music"));

        await(deleteAs(*service, set.payload, CleanupSubStepId::duplicateFiles, set.other));
        if (exists(set.first.path()))
            ::unlink(set.first.path().c_str());  // never read: ends the outsider's wait
        outsider.join();
        ::close(watch);

        const std::vector<std::string> deleted = order.names();
        if (!deleted.empty() && deleted.front() == nameOf(set.other))
            continue;  // the comparison was over before the outsider came
        seenDuringComparison = true;
        EXPECT_TRUE(exists(set.other.path())) << "the duplicate went after the copy it leaned on";
    }
    if (!seenDuringComparison)
        GTEST_SKIP() << "every comparison ended before the copy that stays was deleted";
}

// Another process (a headless run beside the window) holds the deletion lock
// and is stopped there: the cleanup waits a bounded time, then deletes
// nothing, and says which lock it could not have.
TEST_F(CleanupServiceTest, ADeletionLockHeldByAStoppedProcessDeletesNothing)
{
    writePatternFile(at("Documents/a.bin"), 10, 1);
    writePatternFile(at("Documents/b.bin"), 10, 2);
    writePatternFile(at(".local/share/Trash/files/junk.txt"), 100, 1);
    for (const char* name : {"Documents/a.bin", "Documents/b.bin"})
        setAge(at(name), 3 * 31'536'000.0);
    environment.deletionLockWait = std::chrono::milliseconds(200);
    auto service = makeService();
    const CleanupFixPayload payload = await(service->scan()).payload;
    const QString lockPath = CleanupFileManager::deletionLockPath();
    QStringList warnings;
    const LogSink previous = LogOutput::setSink([&](const LogRecord& record) { warnings.push_back(record.message); });

    testsupport::StoppedLockHolder holder(lockPath);
    ASSERT_TRUE(holder.holds());
    CleanupDeletionSelection selection;
    selection.largeOldURLs = {FileUrl::fromPath(at("Documents/a.bin")), FileUrl::fromPath(at("Documents/b.bin"))};
    selection.junkGroupsIds = {JunkFileGroup::trash};
    std::optional<CleanupService::Outcome> outcome;
    testsupport::runAgainstStoppedHolder(holder, [&] {
        outcome = await(service->fix(payload, GrandScanFixMode::manual,
                                     CleanupFixScope::only({CleanupSubStepId::junkFiles, CleanupSubStepId::largeAndOldFiles}),
                                     selection));
    });
    LogOutput::setSink(previous);

    for (const char* name : {"Documents/a.bin", "Documents/b.bin", ".local/share/Trash/files/junk.txt"})
        EXPECT_TRUE(exists(at(name))) << name;
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result.data.cleanup()->largeAndOldFilesCleaned, 0);
    EXPECT_EQ(outcome->result.data.cleanup()->junkFilesCleaned, 0);
    EXPECT_EQ(warnings.filter(QStringLiteral("the lock file ") + lockPath).size(), 3) << warnings.join('\n').toStdString();
}

// The cleanup findings that still name `path`, among the large and old files
// or among the duplicate copies.
bool listedLargeOld(const CleanupFixPayload& payload, const std::string& path)
{
    for (const auto& group : payload.largeOld)
        for (const FileEntry& file : group.files)
            if (file.path == path)
                return true;
    return false;
}

bool listedDuplicate(const CleanupFixPayload& payload, const std::string& path)
{
    for (const auto& group : payload.duplicates)
        for (const DuplicateFileEntry& file : group.files)
            if (file.path.path() == path)
                return true;
    return false;
}

// Applies `change` to the file at `path` until its change time (stamped from
// a coarse clock) differs from `scanned`'s: a change within the same tick
// would leave the file as the scan measured it.
void changeUntilItsChangeTimeMoves(const std::string& path, const struct stat& scanned,
                                   const std::function<void(const std::string&)>& change)
{
    struct stat now {};
    do {
        change(path);
        ASSERT_EQ(::stat(path.c_str(), &now), 0) << path;
    } while (now.st_ctim.tv_sec == scanned.st_ctim.tv_sec && now.st_ctim.tv_nsec == scanned.st_ctim.tv_nsec);
}

// A chosen file that the fix rightly leaves on disk (it changed since the
// scan: a new mode, a new hard link, an extended attribute, a link in its
// place, a folder on its way moved out of the home) stays among the findings,
// large and old and duplicate alike, and the summary counts it as left. A
// file another clean took first is gone: it is neither listed nor counted as
// cleaned by this one.
TEST_F(CleanupServiceTest, AChosenFileTheFixLeavesStaysListedAndCountsAsLeft)
{
    QTemporaryDir outside;
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const struct stat& scanned)> change;
        bool staysListed;
        bool deleted;
    };
    const auto chmodded = [](const std::string& path, const struct stat& scanned) {
        changeUntilItsChangeTimeMoves(path, scanned, [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0600), 0); });
    };
    const auto linked = [](const std::string& path, const struct stat& scanned) {
        changeUntilItsChangeTimeMoves(path, scanned, [](const std::string& p) {
            ::unlink((p + "-second-name").c_str());
            ASSERT_EQ(::link(p.c_str(), (p + "-second-name").c_str()), 0);
        });
    };
    const auto tagged = [](const std::string& path, const struct stat& scanned) {
        changeUntilItsChangeTimeMoves(path, scanned, [](const std::string& p) {
            ASSERT_EQ(::setxattr(p.c_str(), "user.origin", "web", 3, 0), 0) << std::strerror(errno);
        });
    };
    const auto replacedByALink = [](const std::string& path, const struct stat&) {
        ASSERT_EQ(::rename(path.c_str(), (path + ".moved").c_str()), 0);
        makeLink(path + ".moved", path);
    };
    const std::string away = outside.path().toStdString();
    const auto folderMovedOut = [away](const std::string& path, const struct stat& scanned) {
        const std::string folder = path.substr(0, path.rfind('/'));
        const std::string moved = away + "/" + std::to_string(scanned.st_ino);
        ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0) << std::strerror(errno);
        makeLink(moved, folder);
    };
    const auto takenFirst = [](const std::string& path, const struct stat&) { ASSERT_EQ(::unlink(path.c_str()), 0); };
    const std::vector<Case> cases = {
        {"a new mode", chmodded, true, false},
        {"a new hard link", linked, true, false},
        {"an extended attribute", tagged, true, false},
        {"a link in its place", replacedByALink, true, false},
        {"its folder moved out of the home, a link left in its place", folderMovedOut, true, false},
        {"taken first by another clean", takenFirst, false, false},
        {"as the scan found it", [](const std::string&, const struct stat&) {}, false, true},
    };
    const auto largeOldPath = [this](std::size_t i) { return at("Documents/" + std::to_string(i) + "/report.pdf"); };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        writePatternFile(largeOldPath(i), 4096, unsigned(i + 1));
        setAge(largeOldPath(i), 3 * 31'536'000.0);
        for (const char* copy : {"a.mp3", "b.mp3"})
            writePatternFile(at("Music/" + std::to_string(i) + "/" + copy), 300'000, unsigned(100 + i));
    }
    auto service = makeService();
    const CleanupFixPayload payload = await(service->scan()).payload;

    // Of each case's set of two copies, the one the findings list (the other is its first copy).
    std::vector<std::string> duplicatePaths(cases.size());
    for (const auto& group : payload.duplicates)
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (group.files.size() == 1 && group.files.front().path.path().find("/Music/" + std::to_string(i) + "/") != std::string::npos)
                duplicatePaths[i] = group.files.front().path.path();
    CleanupDeletionSelection selection;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_FALSE(duplicatePaths[i].empty()) << "no set of two copies for " << cases[i].name;
        ASSERT_TRUE(listedLargeOld(payload, largeOldPath(i))) << cases[i].name;
        selection.largeOldURLs.push_back(FileUrl::fromPath(largeOldPath(i)));
        selection.duplicateURLs.push_back(FileUrl::fromPath(duplicatePaths[i]));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        for (const std::string& path : {largeOldPath(i), duplicatePaths[i]}) {
            struct stat scanned {};
            ASSERT_EQ(::stat(path.c_str(), &scanned), 0);
            cases[i].change(path, scanned);
        }
    }

    const auto scope = CleanupFixScope::only({CleanupSubStepId::largeAndOldFiles, CleanupSubStepId::duplicateFiles});
    const auto [result, after] = await(service->fix(payload, GrandScanFixMode::manual, scope, selection));

    std::int64_t staying = 0;
    std::int64_t deleted = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(listedLargeOld(after, largeOldPath(i)), cases[i].staysListed);
        EXPECT_EQ(listedDuplicate(after, duplicatePaths[i]), cases[i].staysListed);
        if (cases[i].staysListed) {
            EXPECT_TRUE(exists(largeOldPath(i)));
            EXPECT_TRUE(exists(duplicatePaths[i]));
        }
        if (cases[i].deleted) {
            EXPECT_FALSE(exists(largeOldPath(i)));
            EXPECT_FALSE(exists(duplicatePaths[i]));
        }
        staying += cases[i].staysListed ? 1 : 0;
        deleted += cases[i].deleted ? 1 : 0;
    }
    const CleanupScanData& summary = *result.data.cleanup();
    EXPECT_EQ(summary.largeAndOldFilesCount, staying) << "what the fix left counts as left";
    EXPECT_EQ(summary.duplicateGroups, 2 * staying) << "each set left keeps its two copies";
    EXPECT_EQ(summary.largeAndOldFilesCleaned, deleted);
    EXPECT_EQ(summary.duplicateCleaned, deleted);
    EXPECT_TRUE(summary.finishedItsWork()) << "a file left for a reason of its own is no failure of the clean";
}

// Another process holds the deletion lock for longer than the fix waits: the
// fix deletes nothing, and its findings and summary still list all it found,
// with why it stopped. Automatic (the dashboard's fix of everything) and manual alike.
TEST_F(CleanupServiceTest, ADeletionLockHeldElsewhereLeavesEverythingListedAndSaysWhy)
{
    writePatternFile(at(".local/share/Trash/files/junk-1.txt"), 100, 1);
    writePatternFile(at(".local/share/Trash/files/junk-2.txt"), 100, 2);
    writePatternFile(at(".cache/google-chrome/Default/cache.bin"), 100, 3);
    for (const char* name : {"Documents/a.bin", "Documents/b.bin"}) {
        writePatternFile(at(name), 10, unsigned(name[10]));
        setAge(at(name), 3 * 31'536'000.0);
    }
    environment.deletionLockWait = std::chrono::milliseconds(200);
    auto service = makeService();
    const auto [scanned, payload] = await(service->scan());
    ASSERT_GE(scanned.data.cleanup()->junkFilesCount, 3);
    const QString lockPath = CleanupFileManager::deletionLockPath();

    CleanupDeletionSelection selection;
    selection.junkGroupsIds = {JunkFileGroup::trash, JunkFileGroup::applicationChrome};
    selection.largeOldURLs = {FileUrl::fromPath(at("Documents/a.bin")), FileUrl::fromPath(at("Documents/b.bin"))};
    const struct {
        const char* name;
        GrandScanFixMode mode;
        std::optional<CleanupFixScope> scope;
        std::optional<CleanupDeletionSelection> selection;
    } cases[] = {
        {"automatic", GrandScanFixMode::automatic, CleanupFixScope::only({CleanupSubStepId::junkFiles}), std::nullopt},
        {"manual", GrandScanFixMode::manual,
         CleanupFixScope::only({CleanupSubStepId::junkFiles, CleanupSubStepId::largeAndOldFiles}), selection},
    };
    testsupport::StoppedLockHolder holder(lockPath);
    ASSERT_TRUE(holder.holds());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CleanupService::Outcome> outcome;
        testsupport::runAgainstStoppedHolder(
            holder, [&] { outcome = await(service->fix(payload, c.mode, c.scope, c.selection)); });

        ASSERT_TRUE(outcome);
        for (const char* name : {".local/share/Trash/files/junk-1.txt", ".cache/google-chrome/Default/cache.bin",
                                 "Documents/a.bin", "Documents/b.bin"})
            EXPECT_TRUE(exists(at(name))) << name;
        EXPECT_EQ(outcome->payload, payload) << "nothing went, so nothing leaves the findings";
        const CleanupScanData& summary = *outcome->result.data.cleanup();
        EXPECT_EQ(summary.junkFilesCount, scanned.data.cleanup()->junkFilesCount);
        EXPECT_EQ(summary.largeAndOldFilesCount, scanned.data.cleanup()->largeAndOldFilesCount);
        EXPECT_EQ(summary.cleanedTotalFiles, 0);
        EXPECT_FALSE(summary.finishedItsWork());
        ASSERT_EQ(summary.stoppedBecause.size(), 1u);
        EXPECT_NE(summary.whyItStopped().find("the lock file " + lockPath.toStdString() + " was held elsewhere"),
                  std::string::npos)
            << summary.whyItStopped();
    }
}

// The lock is taken elsewhere once the junk is gone: the junk leaves the
// findings, the large and old files after it stay, and the result says why.
TEST_F(CleanupServiceTest, ADeletionLockTakenElsewhereBetweenStepsLeavesWhatCameAfter)
{
    writePatternFile(at(".local/share/Trash/files/junk.txt"), 100, 1);
    writePatternFile(at("Documents/a.bin"), 10, 2);
    setAge(at("Documents/a.bin"), 3 * 31'536'000.0);
    environment.deletionLockWait = std::chrono::milliseconds(200);
    auto service = makeService();
    const CleanupFixPayload payload = await(service->scan()).payload;
    testsupport::StoppedLockHolder holder(CleanupFileManager::deletionLockPath(), testsupport::StoppedLockHolder::OnRequest{});
    const LogSink previous = LogOutput::setSink([&](const LogRecord& record) {
        if (!holder.holds() && record.message.contains(QStringLiteral("Manual Junk Cleanup")))
            holder.take();
    });
    CleanupDeletionSelection selection;
    selection.junkGroupsIds = {JunkFileGroup::trash};
    selection.largeOldURLs = {FileUrl::fromPath(at("Documents/a.bin"))};
    const auto [result, after] = await(service->fix(
        payload, GrandScanFixMode::manual,
        CleanupFixScope::only({CleanupSubStepId::junkFiles, CleanupSubStepId::largeAndOldFiles}), selection));
    LogOutput::setSink(previous);
    ASSERT_TRUE(holder.holds());

    EXPECT_FALSE(exists(at(".local/share/Trash/files/junk.txt")));
    EXPECT_TRUE(exists(at("Documents/a.bin")));
    EXPECT_EQ(result.data.cleanup()->junkFilesCleaned, 1);
    EXPECT_EQ(after.largeOld, payload.largeOld);
    EXPECT_EQ(result.data.cleanup()->largeAndOldFilesCount, 1);
    for (const auto& group : after.junk)
        for (const auto& subgroup : group.subgroups.value_or(std::vector<GroupedCleanupSnapshot::Group::Subgroup>{}))
            EXPECT_NE(subgroup.id, "trash");
    EXPECT_FALSE(result.data.cleanup()->finishedItsWork());
}

// Files under `folder`, recursively (regular files only).
std::int64_t filesUnder(const std::string& folder)
{
    std::int64_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

// The lock is taken elsewhere while a junk folder is being emptied: the
// folder stays among the findings counting exactly the files still in it.
// Rounds where the emptying was over before the lock was taken show nothing
// and are tried again.
TEST_F(CleanupServiceTest, ALockTakenElsewhereWhileAFolderIsEmptiedCountsWhatIsStillInIt)
{
    constexpr int junkFiles = 2000;
    environment.deletionLockWait = std::chrono::milliseconds(200);
    auto service = makeService();
    bool stoppedPartWay = false;
    for (unsigned round = 0; round < 5 && !stoppedPartWay; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < junkFiles; ++i)
            writePatternFile(at(".local/share/Trash/files/junk-" + std::to_string(i) + ".txt"), 10, unsigned(i));
        const CleanupFixPayload payload = await(service->scan()).payload;
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, at(".local/share/Trash/files").c_str(), IN_DELETE), 0);
        // Another process takes the lock as soon as the first file goes.
        testsupport::StoppedLockHolder holder(CleanupFileManager::deletionLockPath(),
                                              testsupport::StoppedLockHolder::OnRequest{});
        std::thread outsider([&] {
            alignas(struct inotify_event) char event[sizeof(struct inotify_event) + NAME_MAX + 1];
            if (::read(watch, event, sizeof event) > 0)
                holder.take();
        });

        const auto [result, after] = await(service->fix(payload, GrandScanFixMode::automatic));
        if (exists(at(".local/share/Trash/files"))) {  // ends the outsider's wait should nothing have gone
            writePatternFile(at(".local/share/Trash/files/.end"), 1, 1);
            ::unlink(at(".local/share/Trash/files/.end").c_str());
        }
        outsider.join();
        ::close(watch);

        const std::int64_t left = filesUnder(at(".local/share/Trash"));
        const CleanupScanData& summary = *result.data.cleanup();
        EXPECT_EQ(summary.junkFilesCleaned + left, junkFiles);
        EXPECT_EQ(summary.junkFilesCount, left) << "the findings count what is still there";
        holder.release();
        if (summary.finishedItsWork() || left == 0 || left == junkFiles)
            continue;  // the walk was over before the lock was taken, or never began
        stoppedPartWay = true;
    }
    if (!stoppedPartWay)
        GTEST_SKIP() << "every emptying ended before the lock was taken elsewhere";
}

// A large-and-old file given other bytes of the same size with its times put
// back (touch -r), or removed and made anew with the same size and times
// (perhaps on the same inode), passes every check a user can set back: its
// change time, which no user can, tells it is not the file the scan measured.
TEST_F(CleanupServiceTest, AFileRewrittenWithItsTimesPutBackIsLeft)
{
    enum class Change { rewrittenInPlace, madeAnew };
    const std::vector<std::pair<const char*, Change>> cases = {{"rewritten in place", Change::rewrittenInPlace},
                                                               {"removed and made anew", Change::madeAnew}};
    auto service = makeService();
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        const std::string path = at("Documents/report.pdf");
        writePatternFile(path, 4096, 1);
        setAge(path, 3 * 31'536'000.0);
        const CleanupFixPayload payload = await(service->scan()).payload;
        struct stat scanned {};
        ASSERT_EQ(::stat(path.c_str(), &scanned), 0);

        if (change == Change::madeAnew)
            ASSERT_EQ(::unlink(path.c_str()), 0);
        writePatternFile(path, 4096, 2);
        // As touch -r does; once more until the clock that stamps the change
        // time (a coarse one) has moved on.
        const struct timespec times[2] = {scanned.st_atim, scanned.st_mtim};
        struct stat now {};
        do {
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            ASSERT_EQ(::stat(path.c_str(), &now), 0);
        } while (now.st_ctim.tv_sec == scanned.st_ctim.tv_sec && now.st_ctim.tv_nsec == scanned.st_ctim.tv_nsec);
        ASSERT_EQ(now.st_size, scanned.st_size);

        CleanupDeletionSelection selection;
        selection.largeOldURLs = {FileUrl::fromPath(path)};
        const auto [result, after] = await(
            service->fix(payload, GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::largeAndOldFiles}),
                         selection));
        EXPECT_EQ(result.data.cleanup()->largeAndOldFilesCleaned, 0);
        EXPECT_TRUE(exists(path));
    }
}

} // namespace
