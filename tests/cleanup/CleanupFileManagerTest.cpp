#include "CleanupTestTree.h"

#include "cleanup/CleanupFileManager.h"
#include "cleanup/HomeItemWalk.h"
#include "shared/async/CancellationError.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace cleanuptest;

namespace {

class CleanupFileManagerTest : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return home.path().toStdString() + "/" + relative; }
    FileUrl url(const std::string& relative) const { return FileUrl::fromPath(at(relative)); }
    QByteArray bookmark() const { return makeHomeBookmark(home.path().toStdString()); }

    static std::vector<double> fractions(const QSignalSpy& spy)
    {
        std::vector<double> values;
        for (const QList<QVariant>& signal : spy)
            values.push_back(signal.at(0).toDouble());
        return values;
    }

    testsupport::TemporaryHome home;
    CleanupFileManager manager{AppLogger(QStringLiteral("🛠🧹 Dashboard/CleanupService/Fix")), home.path().toStdString()};
    QSignalSpy progress{&manager, &CleanupFileManager::progress};
};

TEST_F(CleanupFileManagerTest, AnEmptyListSendsOnlyTheEnd)
{
    const auto outcome = await(manager.deleteFiles({}, bookmark(), {}));
    EXPECT_EQ(outcome.deletedCount, 0);
    EXPECT_EQ(outcome.freedBytes, 0u);
    EXPECT_EQ(fractions(progress), std::vector<double>{1.0});
}

TEST_F(CleanupFileManagerTest, DeletesEachFileAndReportsProgressAndFreedBytes)
{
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
    QTemporaryDir sibling(home.path() + QStringLiteral("2"));  // /tmp/...XXXX2: a name prefix, not a child
    const std::string siblingFile = sibling.path().toStdString() + "/keep.txt";
    writePatternFile(siblingFile, 10, 1);
    writePatternFile(at("Documents/ok.txt"), 10, 1);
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
    token.cancel();
    EXPECT_THROW(await(manager.deleteFiles({url("a")}, bookmark(), token)), CancellationError);
    EXPECT_TRUE(exists(at("a")));
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(CleanupFileManagerTest, EmptyingFoldersReportsProgressAndSkipsMissingOnes)
{
    EXPECT_TRUE(await(manager.emptyFolders({})).folderResults.empty());
    EXPECT_EQ(fractions(progress), (std::vector<double>{0.0, 1.0}));
    progress.clear();

    writePatternFile(at("one/a"), 100, 1);
    writePatternFile(at("three/sub/b"), 200, 1);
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

TEST_F(CleanupFileManagerTest, EmptyingKeepsHiddenTopLevelEntriesAndNeverLeavesTheFolder)
{
    QTemporaryDir outside;
    const std::string precious = outside.path().toStdString() + "/precious.txt";
    writePatternFile(precious, 10, 1);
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

    EXPECT_TRUE(exists(precious));
    EXPECT_TRUE(exists(cache + "/.keep"));
    EXPECT_TRUE(exists(cache + "/only-hidden/.dot"));
    EXPECT_FALSE(exists(cache + "/sub"));
    EXPECT_FALSE(exists(cache + "/line\nbreak.txt"));
    EXPECT_TRUE(exists(cache + "/bad\xff" "name.txt"));
    EXPECT_FALSE(exists(cache + "/to-outside"));
    EXPECT_FALSE(exists(cache + "/loop"));
    EXPECT_EQ(report.totalFilesDeleted, 5);  // gone.txt, line break, three links
    removeTree(cache + "/bad\xff" "name.txt");
}

TEST_F(CleanupFileManagerTest, AFolderGivenAsALinkIsNotEmptied)
{
    QTemporaryDir outside;
    const std::string precious = outside.path().toStdString() + "/precious.txt";
    writePatternFile(precious, 10, 1);
    makeLink(outside.path().toStdString(), at("cache-link"));
    EXPECT_TRUE(await(manager.emptyFolders({url("cache-link/")})).folderResults.empty());
    EXPECT_TRUE(exists(precious));
}

TEST_F(CleanupFileManagerTest, AsRootMachineWideFoldersAreNeverEmptied)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root is kept out of machine-wide folders";
    QTemporaryDir outside;
    writePatternFile(outside.path().toStdString() + "/log.1", 10, 1);
    EXPECT_TRUE(await(manager.emptyFolders({FileUrl::fromPath(outside.path().toStdString())})).folderResults.empty());
    EXPECT_TRUE(exists(outside.path().toStdString() + "/log.1"));
}

TEST_F(CleanupFileManagerTest, WhatTheUserMayNotDeleteStays)
{
    std::string reason;
    switch (runUnprivileged(reason)) {
    case Privilege::cannotDrop:
        GTEST_SKIP() << reason;
    case Privilege::doneInChild:
        return;
    case Privilege::runHere:
        break;
    }
    writePatternFile(at("locked/file.txt"), 10, 1);
    writePatternFile(at("cache/locked/inner.txt"), 10, 1);
    writePatternFile(at("cache/free.txt"), 10, 1);
    ::chmod(at("locked").c_str(), 0555);
    ::chmod(at("cache/locked").c_str(), 0555);
    const auto outcome = await(manager.deleteFiles({url("locked/file.txt")}, bookmark(), {}));
    const DeletionPerformanceReport report = await(manager.emptyFolders({url("cache")}));
    ::chmod(at("locked").c_str(), 0755);
    ::chmod(at("cache/locked").c_str(), 0755);
    EXPECT_EQ(outcome.notDeletedURLs.size(), 1u);
    EXPECT_TRUE(exists(at("locked/file.txt")));
    EXPECT_EQ(report.totalFilesDeleted, 1);
    EXPECT_TRUE(exists(at("cache/locked/inner.txt")));
}

} // namespace
