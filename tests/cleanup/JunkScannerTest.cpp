/*
 * Builds a throwaway home and a throwaway machine root, plants files, links and mounts in the junk
 * folders that JunkLocations::linuxTable maps onto them, then runs a JunkScanner and checks its
 * counts and byte totals per subgroup. Every test goes through the fixture: folder() gives the
 * real path of one junk group, scan() builds a fresh scanner from the same table and waits for it,
 * and subgroup() pulls one group's figures out of the nested result. Tests that need private
 * mounts or a non-root user open with a RUN_..._OR_SKIP guard.
 */
#include "support/cleanup/CleanupTestTree.h"
#include "support/Privilege.h"

#include "cleanup/JunkScanner.h"
#include "shared/logging/LogCapture.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

using namespace cleanuptest;

namespace {

class JunkScannerTest : public ::testing::Test {
protected:
    std::string home() const { return homeFolder.path().toStdString(); }
    std::string system() const { return systemRoot.path().toStdString(); }
    // Rebuilt on each call from the two temporary roots, so folder() and scan() always agree on
    // where each junk group lives.
    JunkLocations locations() const { return JunkLocations::linuxTable(home(), system()); }
    std::string folder(JunkFileGroup group) const { return locations().folderURL(group).path(); }

    // Blocks on await until the scan ends, so every test reads a finished result and never a
    // partial one.
    FileScannerScanResult scan(CancellationToken token = {}) const
    {
        JunkScanner scanner(UnifiedLogger(QStringLiteral("CleanupService"), QStringLiteral("JunkScanner")), false,
                            locations());
        return await(scanner.scan(token));
    }

    // Walks every group's subgroups and matches on the raw id. Throwing when nothing matches turns
    // a missing category into a test failure instead of a dangling reference.
    static const GroupedCleanupSnapshot::Group::Subgroup& subgroup(const FileScannerScanResult& result, JunkFileGroup group)
    {
        for (const auto& g : *result.cleanupGroups)
            for (const auto& s : *g.subgroups)
                if (s.id == rawValue(group))
                    return s;
        throw std::runtime_error("no subgroup");
    }

    testsupport::TemporaryHome homeFolder;
    // Stands in for "/", so machine-wide folders such as the system logs sit under a folder the
    // test owns and deletes.
    QTemporaryDir systemRoot;
};

// Even with nothing planted, the result lists all 5 groups holding 10 subgroups between them, with
// no loose files and no duplicate groups.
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
    // Only data_1 and data_2 count: 1'000 + 3'000 = 4'000 bytes in 2 files. Each 50'000- or
    // 70'000-byte file below would show up in those totals if it were wrongly included.
    writePatternFile(chrome + "/Default/Cache/data_1", 1'000, 1);
    writePatternFile(chrome + "/Default/Cache/data_2", 3'000, 1);
    writePatternFile(chrome + "/.hidden", 50'000, 1);
    writePatternFile(chrome + "/.hidden-folder/inside", 50'000, 1);
    writePatternFile(chrome + "/Helper.app/Contents/binary", 50'000, 1);
    writePatternFile(home() + "/Documents/precious.txt", 70'000, 1);
    makeLink(home() + "/Documents/precious.txt", chrome + "/link-to-file");
    makeLink(home() + "/Documents", chrome + "/link-to-folder");
    // A link that points at itself can never be resolved, so the scan has to pass over it rather
    // than fail on it.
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
    // Here epiphany under .cache is the applicationSafari group's folder, so that subgroup stays
    // at 0 despite the 9'000-byte file the link reaches.
    makeLink(home() + "/Documents", home() + "/.cache/epiphany");
    EXPECT_EQ(subgroup(scan(), JunkFileGroup::applicationSafari).count, 0);
}

// A link anywhere on the way from the home (or from "/") down to a junk folder
// leads the count nowhere, as it leads the emptying nowhere.
TEST_F(JunkScannerTest, AFolderReachedThroughALinkHigherUpCountsNothing)
{
    QTemporaryDir outside;
    const std::string o = outside.path().toStdString();
    writePatternFile(o + "/cache/google-chrome/Default/data_1", 1'000, 1);
    writePatternFile(o + "/var/log/syslog.1", 1'000, 1);
    removeTree(home() + "/.cache");
    // The whole .cache becomes a link to a folder outside the home, and the fake root's var does
    // likewise. Both the chrome and the system-log folders are then reached only through a link.
    makeLink(o + "/cache", home() + "/.cache");
    makeLink(o + "/var", system() + "/var");

    const FileScannerScanResult result = scan();

    EXPECT_EQ(subgroup(result, JunkFileGroup::applicationChrome).count, 0);
    EXPECT_EQ(subgroup(result, JunkFileGroup::systemLogs).count, 0);
    EXPECT_EQ(result.count, 0);
}

TEST_F(JunkScannerTest, MountPointsInsideAFolderAreNotCounted)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    QTemporaryDir outside;
    writePatternFile(outside.path().toStdString() + "/disk-image.bin", 9'000, 1);
    const std::string trash = folder(JunkFileGroup::trash);
    writePatternFile(trash + "/files/gone.txt", 700, 1);
    makeFolder(trash + "/files/bound");
    // The bind mount puts the 9'000-byte image inside the trash without it belonging there, so
    // only the 700-byte gone.txt counts.
    mountOver(outside.path().toStdString(), trash + "/files/bound");
    const FileScannerScanResult result = scan();
    ::umount((trash + "/files/bound").c_str());
    // The umount above runs before any check and before the temporary folders are deleted, so
    // teardown never works through a live mount.
    EXPECT_EQ(subgroup(result, JunkFileGroup::trash).count, 1);
    EXPECT_EQ(subgroup(result, JunkFileGroup::trash).totalSizeBytes, 700);
}

// Nor is a junk folder that is itself a mount point: its files live elsewhere.
TEST_F(JunkScannerTest, AJunkFolderThatIsItselfAMountPointIsNotCounted)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    QTemporaryDir outside;
    // The image sits under files/, so through the mount it would lie exactly where trash files do.
    writePatternFile(outside.path().toStdString() + "/files/disk-image.bin", 9'000, 1);
    const std::string trash = folder(JunkFileGroup::trash);
    makeFolder(trash);
    mountOver(outside.path().toStdString(), trash);
    const FileScannerScanResult result = scan();
    ::umount(trash.c_str());
    EXPECT_EQ(subgroup(result, JunkFileGroup::trash).count, 0);
    EXPECT_EQ(subgroup(result, JunkFileGroup::trash).totalSizeBytes, 0);
}

// A home of "/" (service managers and containers set it) or another user's
// folder is no scope for a cleanup: nothing counts, the home's own folders and
// the machine-wide ones alike.
TEST_F(JunkScannerTest, AHomeThatCannotBeTheScopeCountsNothing)
{
    writePatternFile(system() + "/var/log/syslog.1", 500, 1);
    writePatternFile(folder(JunkFileGroup::trash) + "/files/gone.txt", 700, 1);
    // "/" is tried as any user. The temporary home becomes another user's folder only as root,
    // because only root may chown it to uid 65534.
    std::vector<std::string> homes = {"/"};
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(home().c_str(), 65534, 65534), 0);
        homes.push_back(home());
    }
    for (const std::string& unusable : homes) {
        JunkScanner scanner(UnifiedLogger(QStringLiteral("CleanupService"), QStringLiteral("JunkScanner")), false,
                            JunkLocations::linuxTable(unusable, system()));
        // Captures log messages for this one scan, so each unusable home's refusal is checked on
        // its own.
        LogCapture log;
        const FileScannerScanResult result = await(scanner.scan({}));
        EXPECT_EQ(result.count, 0) << unusable;
        EXPECT_TRUE(log.contains(QStringLiteral("cannot be scanned or cleaned"))) << unusable;
    }
    ::chown(home().c_str(), 0, 0);
}

TEST_F(JunkScannerTest, MachineWideFoldersCountOnlyWhenNotRoot)
{
    writePatternFile(folder(JunkFileGroup::systemLogs) + "/syslog.1", 500, 1);
    writePatternFile(folder(JunkFileGroup::trash) + "/files/gone.txt", 700, 1);
    const FileScannerScanResult result = scan();
    // The trash folder lies in the home, so it counts for root and non-root alike.
    EXPECT_EQ(subgroup(result, JunkFileGroup::trash).count, 1);
    // As root a machine-wide folder is never counted (nor emptied); as anyone
    // else only what that user may delete counts, which this folder allows.
    EXPECT_EQ(subgroup(result, JunkFileGroup::systemLogs).count, ::geteuid() == 0 ? 0 : 1);
}

TEST_F(JunkScannerTest, ACancelledScanReturnsZerosAndEmptyLists)
{
    writePatternFile(folder(JunkFileGroup::trash) + "/files/gone.txt", 700, 1);
    CancellationToken token;
    // Cancelled before the scan begins, so the planted trash file must not leak in: the result has
    // to equal the canonical cancelled result exactly.
    token.cancel();
    EXPECT_EQ(scan(token), FileScannerScanResult::cancelled());
}

TEST_F(JunkScannerTest, FilesTheUserCannotDeleteAreNotCounted)
{
    // Root ignores permission bits, so only an unprivileged run can show a file the user may not
    // delete.
    RUN_UNPRIVILEGED_OR_SKIP();
    const std::string logs = folder(JunkFileGroup::userLogs);
    writePatternFile(logs + "/mine.log", 100, 1);
    writePatternFile(logs + "/locked/readable.log", 100, 1);
    // Mode 0555 takes write permission off locked, so readable.log can be read but not unlinked,
    // and only mine.log counts. The mode goes back to 0755 right after the scan so the temporary
    // home can still be removed.
    ASSERT_EQ(::chmod((logs + "/locked").c_str(), 0555), 0);
    const FileScannerScanResult result = scan();
    ::chmod((logs + "/locked").c_str(), 0755);
    EXPECT_EQ(subgroup(result, JunkFileGroup::userLogs).count, 1);
}

} // namespace
