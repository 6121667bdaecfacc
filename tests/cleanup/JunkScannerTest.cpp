#include "CleanupTestTree.h"

#include "cleanup/JunkScanner.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

using namespace cleanuptest;

namespace {

class JunkScannerTest : public ::testing::Test {
protected:
    std::string home() const { return homeFolder.path().toStdString(); }
    std::string system() const { return systemRoot.path().toStdString(); }
    JunkLocations locations() const { return JunkLocations::linuxTable(home(), system()); }
    std::string folder(JunkFileGroup group) const { return locations().folderURL(group).path(); }

    FileScannerScanResult scan(CancellationToken token = {}) const
    {
        JunkScanner scanner(UnifiedLogger(QStringLiteral("CleanupService"), QStringLiteral("JunkScanner")), false,
                            locations());
        return await(scanner.scan(token));
    }

    static const GroupedCleanupSnapshot::Group::Subgroup& subgroup(const FileScannerScanResult& result, JunkFileGroup group)
    {
        for (const auto& g : *result.cleanupGroups)
            for (const auto& s : *g.subgroups)
                if (s.id == rawValue(group))
                    return s;
        throw std::runtime_error("no subgroup");
    }

    testsupport::TemporaryHome homeFolder;
    QTemporaryDir systemRoot;
};

TEST_F(JunkScannerTest, ReportsEveryCategoryAndFolderEvenWhenEmpty)
{
    const FileScannerScanResult result = scan();
    ASSERT_TRUE(result.cleanupGroups.has_value());
    EXPECT_FALSE(result.duplicateGroups.has_value());
    EXPECT_EQ(result.cleanupGroups->size(), 5u);
    std::size_t subgroups = 0;
    for (const auto& group : *result.cleanupGroups) {
        EXPECT_TRUE(group.files.empty());
        subgroups += group.subgroups->size();
    }
    EXPECT_EQ(subgroups, 10u);
    EXPECT_EQ(result.count, 0);
}

TEST_F(JunkScannerTest, CountsDeletableRegularFilesButNotHiddenPackagedOrLinkedOnes)
{
    const std::string chrome = folder(JunkFileGroup::applicationChrome);
    writePatternFile(chrome + "/Default/Cache/data_1", 1'000, 1);
    writePatternFile(chrome + "/Default/Cache/data_2", 3'000, 1);
    writePatternFile(chrome + "/.hidden", 50'000, 1);
    writePatternFile(chrome + "/.hidden-folder/inside", 50'000, 1);
    writePatternFile(chrome + "/Helper.app/Contents/binary", 50'000, 1);
    writePatternFile(home() + "/Documents/precious.txt", 70'000, 1);
    makeLink(home() + "/Documents/precious.txt", chrome + "/link-to-file");
    makeLink(home() + "/Documents", chrome + "/link-to-folder");
    makeLink(chrome + "/loop", chrome + "/loop");

    const FileScannerScanResult result = scan();

    EXPECT_EQ(subgroup(result, JunkFileGroup::applicationChrome).count, 2);
    EXPECT_EQ(subgroup(result, JunkFileGroup::applicationChrome).totalSizeBytes, 4'000);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.totalSizeBytes, 4'000u);
}

TEST_F(JunkScannerTest, AFolderThatIsItselfALinkCountsNothing)
{
    writePatternFile(home() + "/Documents/big.bin", 9'000, 1);
    makeFolder(home() + "/.cache");
    makeLink(home() + "/Documents", home() + "/.cache/epiphany");
    EXPECT_EQ(subgroup(scan(), JunkFileGroup::applicationSafari).count, 0);
}

TEST_F(JunkScannerTest, MachineWideFoldersCountOnlyWhenNotRoot)
{
    writePatternFile(folder(JunkFileGroup::systemLogs) + "/syslog.1", 500, 1);
    writePatternFile(folder(JunkFileGroup::trash) + "/files/gone.txt", 700, 1);
    const FileScannerScanResult result = scan();
    EXPECT_EQ(subgroup(result, JunkFileGroup::trash).count, 1);
    // As root a machine-wide folder is never counted (nor emptied); as anyone
    // else only what that user may delete counts, which this folder allows.
    EXPECT_EQ(subgroup(result, JunkFileGroup::systemLogs).count, ::geteuid() == 0 ? 0 : 1);
}

TEST_F(JunkScannerTest, ACancelledScanReturnsZerosAndEmptyLists)
{
    writePatternFile(folder(JunkFileGroup::trash) + "/files/gone.txt", 700, 1);
    CancellationToken token;
    token.cancel();
    EXPECT_EQ(scan(token), FileScannerScanResult::cancelled());
}

TEST_F(JunkScannerTest, FilesTheUserCannotDeleteAreNotCounted)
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
    const std::string logs = folder(JunkFileGroup::userLogs);
    writePatternFile(logs + "/mine.log", 100, 1);
    writePatternFile(logs + "/locked/readable.log", 100, 1);
    ASSERT_EQ(::chmod((logs + "/locked").c_str(), 0555), 0);
    const FileScannerScanResult result = scan();
    ::chmod((logs + "/locked").c_str(), 0755);
    EXPECT_EQ(subgroup(result, JunkFileGroup::userLogs).count, 1);
}

} // namespace
