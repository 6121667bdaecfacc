/*
 * Drives CleanupFileManager against a temporary home on disk. deleteFiles removes chosen items
 * after checking a home bookmark, emptyFolders clears the contents of junk folders, and
 * deleteScannedFiles deletes only files whose recorded identity still matches. Each test builds a
 * tree with the cleanup test helpers and awaits the returned task. It then checks the outcome or
 * report, the progress fractions caught by a signal spy, and what is left on disk. Cases cover
 * links, mount points, path escapes, permissions, cancellation, deep trees, an unusable home scope
 * and a manager destroyed mid-walk.
 */
#include "support/cleanup/CleanupTestTree.h"
#include "support/Privilege.h"

#include "cleanup/CleanupFileManager.h"
#include "cleanup/FileIdentityReading.h"
#include "cleanup/HomeItemWalk.h"
#include "shared/async/CancellationError.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

using namespace cleanuptest;

namespace {

class CleanupFileManagerTest : public ::testing::Test {
protected:
    // Joins a relative path under the temporary home as plain text; url and bookmark build on the
    // same root.
    std::string at(const std::string& relative) const { return home.path().toStdString() + "/" + relative; }
    FileUrl url(const std::string& relative) const { return FileUrl::fromPath(at(relative)); }
    QByteArray bookmark() const { return makeHomeBookmark(home.path().toStdString()); }

    // Collects the first argument of every progress emission, in order, as a double so a test can
    // compare the whole sequence.
    static std::vector<double> fractions(const QSignalSpy& spy)
    {
        std::vector<double> values;
        for (const QList<QVariant>& signal : spy)
            values.push_back(signal.at(0).toDouble());
        return values;
    }

    testsupport::TemporaryHome home;
    CleanupFileManager manager{AppLogger(QStringLiteral("🛠🧹 Dashboard/CleanupService/Fix")), home.path().toStdString()};
    // The spy is declared after the manager, so it is constructed after it and catches every
    // progress emission the test causes.
    QSignalSpy progress{&manager, &CleanupFileManager::progress};
};

TEST_F(CleanupFileManagerTest, AnEmptyListSendsOnlyTheEnd)
{
    // With nothing to delete, the only progress emission is the final 1.0.
    const auto outcome = await(manager.deleteFiles({}, bookmark(), {}));
    EXPECT_EQ(outcome.deletedCount, 0);
    EXPECT_EQ(outcome.freedBytes, 0u);
    EXPECT_EQ(fractions(progress), std::vector<double>{1.0});
}

TEST_F(CleanupFileManagerTest, DeletesEachFileAndReportsProgressAndFreedBytes)
{
    // Sizes of 1,000, 2,000, 3,000 and 4,000 bytes add up to the 10,000 freed. Progress steps by
    // 1/4 per file and then repeats 1.0 once at the end.
    for (int i = 0; i < 4; ++i)
        writePatternFile(at("Documents/f" + std::to_string(i)), 1'000 * (i + 1), 1);
    const auto outcome = await(manager.deleteFiles(
        {url("Documents/f0"), url("Documents/f1"), url("Documents/f2"), url("Documents/f3")}, bookmark(), {}));
    EXPECT_EQ(outcome.deletedCount, 4);
    EXPECT_EQ(outcome.freedBytes, 10'000u);
    EXPECT_TRUE(outcome.notDeletedURLs.empty());
    EXPECT_EQ(fractions(progress), (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0}));
    EXPECT_FALSE(exists(at("Documents/f0")));
}

TEST_F(CleanupFileManagerTest, RefusesWhatIsGoneOutsideOrTheHomeItselfAndGoesOn)
{
    // The sibling's path starts with the home path as text, so refusing it shows that containment
    // is judged by whole path components.
    QTemporaryDir sibling(home.path() + QStringLiteral("2"));  // /tmp/...XXXX2: a name prefix, not a child
    const std::string siblingFile = sibling.path().toStdString() + "/keep.txt";
    writePatternFile(siblingFile, 10, 1);
    writePatternFile(at("Documents/ok.txt"), 10, 1);
    // A missing file, a file outside the home, the home itself and a path climbing out with ".."
    // are each refused. The one valid file among them is still deleted, and refused URLs come back
    // in input order.
    const std::vector<FileUrl> urls = {url("Documents/missing.txt"), FileUrl::fromPath(siblingFile),
                                       FileUrl::fromPath(home.path().toStdString()), url("Documents/ok.txt"),
                                       url("Documents/../../escape.txt")};

    const auto outcome = await(manager.deleteFiles(urls, bookmark(), {}));

    EXPECT_EQ(outcome.deletedCount, 1);
    EXPECT_EQ(outcome.freedBytes, 10u);
    EXPECT_EQ(outcome.notDeletedURLs, (std::vector<FileUrl>{urls[0], urls[1], urls[2], urls[4]}));
    EXPECT_TRUE(exists(siblingFile));
    EXPECT_TRUE(exists(home.path().toStdString()));
}

TEST_F(CleanupFileManagerTest, ALinkIsRemovedItselfNeverWhatItPointsTo)
{
    QTemporaryDir outside;
    const std::string target = outside.path().toStdString() + "/precious.txt";
    writePatternFile(target, 10, 1);
    // One link points at a file and one at a folder, both outside the home; deleting them must
    // unlink only the links.
    makeLink(target, at("Documents/link.txt"));
    makeLink(outside.path().toStdString(), at("Documents/folder-link"));

    const auto outcome = await(manager.deleteFiles({url("Documents/link.txt"), url("Documents/folder-link")}, bookmark(), {}));

    EXPECT_EQ(outcome.deletedCount, 2);
    EXPECT_FALSE(exists(at("Documents/link.txt")));
    EXPECT_FALSE(exists(at("Documents/folder-link")));
    EXPECT_TRUE(exists(target));
}

TEST_F(CleanupFileManagerTest, APackageGoesWithItsContentsAndFreesTheirSize)
{
    writePatternFile(at("Apps/Tool.app/Contents/a.bin"), 100'000, 1);
    writePatternFile(at("Apps/Tool.app/Contents/.hidden"), 100'000, 1);
    // freedBytes must match HomeItemWalk::packageSize taken over the whole package before it is
    // deleted.
    const std::uint64_t expected = std::uint64_t(HomeItemWalk::packageSize(at("Apps/Tool.app")));
    const auto outcome = await(manager.deleteFiles({url("Apps/Tool.app")}, bookmark(), {}));
    EXPECT_EQ(outcome.deletedCount, 1);
    EXPECT_EQ(outcome.freedBytes, expected);
    EXPECT_FALSE(exists(at("Apps/Tool.app")));
}

TEST_F(CleanupFileManagerTest, AStaleOrUnreadableBookmarkDeletesNothing)
{
    writePatternFile(at("Documents/a.txt"), 10, 1);
    QTemporaryDir other;
    // Three bookmarks must each stop the deletion: text that does not parse, a valid bookmark for
    // another folder, and one naming the home's path with device and inode numbers that are not
    // the folder's.
    for (const QByteArray& data : {QByteArray("not a bookmark"), makeHomeBookmark(other.path().toStdString()),
                                   QByteArray("{\"path\":\"") + home.path().toUtf8() + "\",\"device\":1,\"inode\":2}"}) {
        const auto outcome = await(manager.deleteFiles({url("Documents/a.txt")}, data, {}));
        EXPECT_EQ(outcome.deletedCount, 0);
    }
    EXPECT_TRUE(exists(at("Documents/a.txt")));
}

TEST_F(CleanupFileManagerTest, ACancelStopsBeforeTheNextFile)
{
    writePatternFile(at("a"), 10, 1);
    CancellationToken token;
    // Because the token is cancelled before the call, the task throws CancellationError before
    // touching the first file and before any progress is sent.
    token.cancel();
    EXPECT_THROW(await(manager.deleteFiles({url("a")}, bookmark(), token)), CancellationError);
    EXPECT_TRUE(exists(at("a")));
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(CleanupFileManagerTest, EmptyingFoldersReportsProgressAndSkipsMissingOnes)
{
    // Emptying reports 0.0 up front and 1.0 at the end, even for an empty list.
    EXPECT_TRUE(await(manager.emptyFolders({})).folderResults.empty());
    EXPECT_EQ(fractions(progress), (std::vector<double>{0.0, 1.0}));
    progress.clear();

    writePatternFile(at("one/a"), 100, 1);
    writePatternFile(at("three/sub/b"), 200, 1);
    // The missing "two/" is skipped without a result, yet progress still steps by 1/3 per
    // requested folder and then repeats 1.0. Only contents go: 100 plus 200 bytes in two files.
    // The "one" folder itself stays, and "three" without a trailing slash is emptied too.
    const DeletionPerformanceReport report =
        await(manager.emptyFolders({url("one/"), url("two/"), url("three")}));

    EXPECT_EQ(fractions(progress), (std::vector<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0, 1.0}));
    EXPECT_EQ(report.folderResults.size(), 2u);
    EXPECT_EQ(report.totalFilesDeleted, 2);
    EXPECT_EQ(report.totalSizeDeleted, 300u);
    EXPECT_EQ(report.folderResults.at(1).deletedFiles.at(0).path, at("three/sub/b"));
    EXPECT_TRUE(exists(at("one")));
    EXPECT_FALSE(exists(at("three/sub")));
}

// A manager that goes while it empties a folder: the walk, once started, runs
// to its end (nothing is left half emptied) and never uses a manager that is
// gone; the manager's end waits for it.
TEST_F(CleanupFileManagerTest, AManagerThatGoesWhileEmptyingWaitsForTheWalkToEnd)
{
    // Many files give the walk work left to do when the manager is destroyed right after starting
    // it.
    constexpr int files = 400;
    for (int i = 0; i < files; ++i)
        writePatternFile(at("big/f" + std::to_string(i)), 10, 1);
    auto leaving = std::make_unique<CleanupFileManager>(AppLogger(QStringLiteral("🛠🧹 Dashboard/CleanupService/Fix")),
                                                        home.path().toStdString());
    auto emptying = leaving->emptyFolders({url("big/")});
    // Destroying the manager must block until the walk is over. So every file is already gone when
    // the loop below counts them, and the folder itself remains.
    leaving.reset();

    int left = 0;
    for (int i = 0; i < files; ++i)
        left += exists(at("big/f" + std::to_string(i))) ? 1 : 0;
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(exists(at("big")));
    EXPECT_TRUE(await(std::move(emptying)).folderResults.empty()) << "nothing reported to a manager that is gone";
}

TEST_F(CleanupFileManagerTest, EmptyingKeepsHiddenTopLevelEntriesAndNeverLeavesTheFolder)
{
    QTemporaryDir outside;
    const std::string precious = outside.path().toStdString() + "/precious.txt";
    writePatternFile(precious, 10, 1);
    // The cache folder mixes hidden top-level entries, a subfolder holding a hidden file, a name
    // with a newline, a name that is not valid UTF-8, links leaving the folder and a link to
    // itself.
    const std::string cache = at(".cache/app");
    writePatternFile(cache + "/.keep", 10, 1);
    writePatternFile(cache + "/only-hidden/.dot", 10, 1);
    writePatternFile(cache + "/sub/gone.txt", 10, 1);
    writePatternFile(cache + "/sub/.leftover", 10, 1);
    writePatternFile(cache + "/line\nbreak.txt", 10, 1);
    writePatternFile(cache + "/bad\xff" "name.txt", 10, 1);
    makeLink(outside.path().toStdString(), cache + "/to-outside");
    makeLink(precious, cache + "/to-precious");
    makeLink(cache + "/loop", cache + "/loop");

    const DeletionPerformanceReport report = await(manager.emptyFolders({FileUrl::fromPath(cache + "/")}));

    // Top-level hidden entries stay, and links are unlinked without being followed. "sub" goes
    // whole, its hidden file included, because only the top level keeps hidden names.
    EXPECT_TRUE(exists(precious));
    EXPECT_TRUE(exists(cache + "/.keep"));
    EXPECT_TRUE(exists(cache + "/only-hidden/.dot"));
    EXPECT_FALSE(exists(cache + "/sub"));
    EXPECT_FALSE(exists(cache + "/line\nbreak.txt"));
    EXPECT_TRUE(exists(cache + "/bad\xff" "name.txt"));
    EXPECT_FALSE(exists(cache + "/to-outside"));
    EXPECT_FALSE(exists(cache + "/loop"));
    EXPECT_EQ(report.totalFilesDeleted, 5);  // gone.txt, line break, three links
    // The walk leaves the name that is not valid UTF-8 behind, so it is removed here by hand.
    removeTree(cache + "/bad\xff" "name.txt");
}

TEST_F(CleanupFileManagerTest, AFolderGivenAsALinkIsNotEmptied)
{
    QTemporaryDir outside;
    const std::string precious = outside.path().toStdString() + "/precious.txt";
    writePatternFile(precious, 10, 1);
    makeLink(outside.path().toStdString(), at("cache-link"));
    // A folder reached through a link is refused outright: there is no result, and the linked-to
    // file stays.
    EXPECT_TRUE(await(manager.emptyFolders({url("cache-link/")})).folderResults.empty());
    EXPECT_TRUE(exists(precious));
}

// With ~/.cache a link to /var/cache, emptying ~/.cache/google-chrome would
// empty /var/cache/google-chrome: every folder from the home down (from "/"
// down for the machine-wide ones) is opened without following links.
TEST_F(CleanupFileManagerTest, EmptyingNeverFollowsALinkHigherUpThePath)
{
    QTemporaryDir outside;
    QTemporaryDir system;
    const std::string o = outside.path().toStdString();
    writePatternFile(o + "/cache/google-chrome/Default/data_1", 10, 1);
    writePatternFile(o + "/var/cache/apt/pkgcache.bin", 10, 1);
    // .cache is swapped for a link to a folder outside the home, and the system-wide "var" is a
    // link too, so both requested folders lie below a link.
    removeTree(at(".cache"));
    makeLink(o + "/cache", at(".cache"));
    makeLink(o + "/var", system.path().toStdString() + "/var");

    const DeletionPerformanceReport report = await(manager.emptyFolders(
        {url(".cache/google-chrome/"), FileUrl::fromPath(system.path().toStdString() + "/var/cache/")}));

    EXPECT_TRUE(report.folderResults.empty());
    EXPECT_TRUE(exists(o + "/cache/google-chrome/Default/data_1"));
    EXPECT_TRUE(exists(o + "/var/cache/apt/pkgcache.bin"));
}

// A bind mount in the trash (same device) and a tmpfs there keep their
// contents; so does a bind mount inside a package chosen for deletion.
TEST_F(CleanupFileManagerTest, EmptyingAndDeletingNeverCrossMountPoints)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    QTemporaryDir outside;
    const std::string precious = outside.path().toStdString() + "/precious.txt";
    writePatternFile(precious, 10, 1);
    const std::string trash = at(".local/share/Trash/files");
    writePatternFile(trash + "/gone.txt", 10, 1);
    makeFolder(trash + "/bound");
    makeFolder(trash + "/memory");
    mountOver(outside.path().toStdString(), trash + "/bound");
    mountOver("", trash + "/memory");
    writePatternFile(trash + "/memory/kept.txt", 10, 1);
    writePatternFile(at("Apps/Tool.app/binary"), 10, 1);
    makeFolder(at("Apps/Tool.app/data"));
    // A bind mount inside the package makes the deletion refuse the package, so its URL comes back
    // not deleted.
    mountOver(outside.path().toStdString(), at("Apps/Tool.app/data"));

    const DeletionPerformanceReport report = await(manager.emptyFolders({url(".local/share/Trash/")}));
    const auto outcome = await(manager.deleteFiles({url("Apps/Tool.app")}, bookmark(), {}));
    // The mounts are undone before the checks so the temporary folders can be removed afterwards.
    for (const std::string& mounted : {trash + "/bound", trash + "/memory", at("Apps/Tool.app/data")})
        ::umount(mounted.c_str());

    EXPECT_EQ(report.totalFilesDeleted, 1);
    EXPECT_FALSE(exists(trash + "/gone.txt"));
    EXPECT_TRUE(exists(precious));
    EXPECT_TRUE(exists(trash + "/memory"));
    EXPECT_EQ(outcome.notDeletedURLs.size(), 1u);
}

// A junk folder that is itself a mount point (another folder bound over the
// trash) holds files that live elsewhere: it is left as it is, not emptied.
TEST_F(CleanupFileManagerTest, AJunkFolderThatIsItselfAMountPointIsLeftAlone)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    QTemporaryDir outside;
    const std::string precious = outside.path().toStdString() + "/files/precious.txt";
    writePatternFile(precious, 10, 1);
    const std::string trash = at(".local/share/Trash");
    makeFolder(trash);
    // Binding the outside folder over the trash makes the requested folder itself a mount point.
    mountOver(outside.path().toStdString(), trash);

    const DeletionPerformanceReport report = await(manager.emptyFolders({url(".local/share/Trash/")}));
    ::umount(trash.c_str());

    EXPECT_EQ(report.totalFilesDeleted, 0);
    EXPECT_TRUE(report.folderResults.empty());
    EXPECT_TRUE(exists(precious));
}

// Deeper than a walk holding every ancestor open can go with 256 descriptors,
// and deeper than a recursive walk's call stack allows.
TEST_F(CleanupFileManagerTest, DeepTreesAreEmptiedAndDeletedToTheBottom)
{
    // The cases are 3,000 levels with only 256 descriptors allowed, and 30,000 levels with no
    // limit set, deeper than a recursive walk's stack allows.
    struct Case {
        int depth;
        unsigned long descriptorLimit;
    } const cases[] = {{3'000, 256}, {30'000, 0}};
    for (const Case& c : cases) {
        QTemporaryDir deepHome(deepTreeTemplate(QStringLiteral("deep-home")));
        const std::string h = deepHome.path().toStdString();
        CleanupFileManager deepManager(AppLogger(QStringLiteral("🛠🧹 Dashboard/CleanupService/Fix")), h);
        makeDeepChain(h + "/.local/share/Trash/files", c.depth, "d", 100);
        makeDeepChain(h + "/Apps/Deep.app", c.depth, "d", 100);
        DeletionPerformanceReport report;
        CleanupFileManager::FileDeletionOutcome outcome;
        {
            // The descriptor limit exists only inside these braces, so it ends before the checks
            // and before the deep trees are removed.
            std::optional<DescriptorLimit> limit;
            if (c.descriptorLimit)
                limit.emplace(c.descriptorLimit);
            report = await(deepManager.emptyFolders({FileUrl::fromPath(h + "/.local/share/Trash/")}));
            outcome = await(deepManager.deleteFiles({FileUrl::fromPath(h + "/Apps/Deep.app")}, makeHomeBookmark(h), {}));
        }
        // One file is counted for the trash chain, the chain under "files" is gone entirely, and
        // the deep package is deleted as a single item.
        EXPECT_EQ(report.totalFilesDeleted, 1) << c.depth;
        EXPECT_EQ(chainDepth(h + "/.local/share/Trash/files"), 0) << c.depth;
        EXPECT_EQ(outcome.deletedCount, 1) << c.depth;
        EXPECT_FALSE(exists(h + "/Apps/Deep.app")) << c.depth;
        removeDeepTree(h + "/.local");
        removeDeepTree(h + "/Apps");
    }
}

// A home of "/" would make every path "inside the home": nothing is emptied
// or deleted under it, nor under a folder of another user.
TEST_F(CleanupFileManagerTest, AHomeThatCannotBeTheScopeDeletesNothing)
{
    QTemporaryDir system;
    const std::string log = system.path().toStdString() + "/var/log/syslog.1";
    writePatternFile(log, 10, 1);
    writePatternFile(at("Documents/a.txt"), 10, 1);
    // As root, the temporary home is also given to a different owner, making a second unusable
    // home; its ownership is set back to root afterwards.
    std::vector<std::string> homes = {"/"};
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(home.path().toStdString().c_str(), 65534, 65534), 0);
        homes.push_back(home.path().toStdString());
    }
    for (const std::string& unusable : homes) {
        CleanupFileManager unscoped(AppLogger(QStringLiteral("🛠🧹 Dashboard/CleanupService/Fix")), unusable);
        const DeletionPerformanceReport report =
            await(unscoped.emptyFolders({FileUrl::fromPath(system.path().toStdString() + "/var/log/")}));
        // The bookmark names the unusable home itself, so the refusal must come from the scope and
        // not from a bookmark mismatch.
        const auto outcome = await(unscoped.deleteFiles({url("Documents/a.txt")}, makeHomeBookmark(unusable), {}));
        EXPECT_TRUE(report.folderResults.empty()) << unusable;
        EXPECT_EQ(outcome.deletedCount, 0) << unusable;
    }
    ::chown(home.path().toStdString().c_str(), 0, 0);
    EXPECT_TRUE(exists(log));
    EXPECT_TRUE(exists(at("Documents/a.txt")));
}

// Measuring a package walks its whole tree: that happens on a pool thread,
// never on the main thread the deletion is driven from.
TEST_F(CleanupFileManagerTest, WhatADeletionFreesIsMeasuredOffTheMainThread)
{
    writePatternFile(at("Apps/Tool.app/Contents/a.bin"), 1'000, 1);
    writePatternFile(at("Documents/b.txt"), 10, 1);
    std::vector<bool> onMainThread;
    // The extra constructor arguments swap in a size callback. It records whether it runs on the
    // application's main thread, then delegates to sizeToFree.
    CleanupFileManager measured(
        AppLogger(QStringLiteral("🛠🧹 Dashboard/CleanupService/Fix")), home.path().toStdString(), resolveHomeBookmark,
        nullptr, [&](const std::string& path) {
            onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            return sizeToFree(path);
        });
    const auto outcome = await(measured.deleteFiles({url("Apps/Tool.app"), url("Documents/b.txt")}, bookmark(), {}));
    EXPECT_EQ(outcome.deletedCount, 2);
    EXPECT_GE(outcome.freedBytes, 1'010u);
    // There is one call per deleted item, and both run off the main thread.
    EXPECT_EQ(onMainThread, (std::vector<bool>{false, false}));
}

TEST_F(CleanupFileManagerTest, AsRootMachineWideFoldersAreNeverEmptied)
{
    // As root, even a plain folder outside the home given to emptyFolders yields no result and
    // keeps its file.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root is kept out of machine-wide folders";
    QTemporaryDir outside;
    writePatternFile(outside.path().toStdString() + "/log.1", 10, 1);
    EXPECT_TRUE(await(manager.emptyFolders({FileUrl::fromPath(outside.path().toStdString())})).folderResults.empty());
    EXPECT_TRUE(exists(outside.path().toStdString() + "/log.1"));
}

TEST_F(CleanupFileManagerTest, WhatTheUserMayNotDeleteStays)
{
    RUN_UNPRIVILEGED_OR_SKIP();
    writePatternFile(at("locked/file.txt"), 10, 1);
    writePatternFile(at("cache/locked/inner.txt"), 10, 1);
    writePatternFile(at("cache/free.txt"), 10, 1);
    ::chmod(at("locked").c_str(), 0555);
    ::chmod(at("cache/locked").c_str(), 0555);
    // Mode 0555 removes write permission on the folders, so their entries cannot be unlinked. The
    // modes are restored before the checks so the temporary home can be removed.
    const auto outcome = await(manager.deleteFiles({url("locked/file.txt")}, bookmark(), {}));
    const DeletionPerformanceReport report = await(manager.emptyFolders({url("cache")}));
    ::chmod(at("locked").c_str(), 0755);
    ::chmod(at("cache/locked").c_str(), 0755);
    EXPECT_EQ(outcome.notDeletedURLs.size(), 1u);
    EXPECT_TRUE(exists(at("locked/file.txt")));
    // Only cache/free.txt goes; the locked subfolder and its file stay.
    EXPECT_EQ(report.totalFilesDeleted, 1);
    EXPECT_TRUE(exists(at("cache/locked/inner.txt")));
}

// What was no longer there when its turn came is told apart from what stays
// on disk undeleted: a file in a folder that may be read but not searched
// cannot be looked at, which does not make it gone.
TEST_F(CleanupFileManagerTest, OnlyWhatIsNoLongerThereIsReportedAlreadyGone)
{
    RUN_UNPRIVILEGED_OR_SKIP();
    writePatternFile(at("Documents/kept.txt"), 10, 1);
    writePatternFile(at("unsearchable/inside.txt"), 10, 2);
    writePatternFile(at("unsearchable/deeper/inside.txt"), 10, 3);
    ::chmod(at("unsearchable").c_str(), 0600);
    // Mode 0600 lets the folder be read but not searched, so its entries cannot be looked up. The
    // other two URLs name paths that really do not exist.
    const std::vector<FileUrl> urls = {url("Documents/missing.txt"), url("Missing/inside.txt"),
                                       url("unsearchable/inside.txt"), url("unsearchable/deeper/inside.txt")};

    const auto outcome = await(manager.deleteFiles(urls, bookmark(), {}));
    ::chmod(at("unsearchable").c_str(), 0755);

    EXPECT_EQ(outcome.deletedCount, 0);
    EXPECT_EQ(outcome.notDeletedURLs, urls);
    // All four stay undeleted, but only the two that truly do not exist are reported as already
    // gone.
    EXPECT_EQ(outcome.alreadyGoneURLs, (std::vector<FileUrl>{urls[0], urls[1]}));
    EXPECT_TRUE(exists(at("unsearchable/inside.txt")));
    EXPECT_TRUE(exists(at("unsearchable/deeper/inside.txt")));
}

} // namespace

// A scanned file goes only while all of its identity agrees; an identity coded
// before the change time was kept cannot tell a rewritten file, so it stays.
TEST(CleanupFileManagerIdentityTest, AScannedFileGoesOnlyWhileItsWholeIdentityAgrees)
{
    struct Case {
        const char* name;
        std::function<void(FileIdentity&)> alter;
        bool deleted;
    };
    // The identity is taken from the file as written and then altered per case. A change time off
    // by one nanosecond, or cleared to zero, must keep the file.
    const std::vector<Case> cases = {
        {"as measured", [](FileIdentity&) {}, true},
        {"another change time", [](FileIdentity& identity) { identity.changedNanoseconds += 1; }, false},
        {"measured without a change time", [](FileIdentity& identity) { identity.changedNanoseconds = 0; }, false},
    };
    testsupport::TemporaryHome home;
    CleanupFileManager manager(AppLogger(QStringLiteral("🛠🧹 Dashboard/CleanupService/Fix")), home.path().toStdString());
    const std::string path = home.path().toStdString() + "/Documents/report.pdf";
    for (const Case& c : cases) {
        // Rewriting the file each round brings it back after a case that deleted it.
        writePatternFile(path, 100, 1);
        const auto status = platform::entryStatus(path);
        ASSERT_TRUE(status);
        FileIdentity identity = fileIdentity(*status);
        c.alter(identity);
        const auto outcome = await(manager.deleteScannedFiles({{FileUrl::fromPath(path), identity, {}}},
                                                              makeHomeBookmark(home.path().toStdString()), {}));
        EXPECT_EQ(outcome.deletedCount, c.deleted ? 1 : 0) << c.name;
        EXPECT_EQ(exists(path), !c.deleted) << c.name;
    }
}
