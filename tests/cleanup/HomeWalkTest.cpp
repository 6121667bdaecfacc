#include "support/cleanup/CleanupTestTree.h"
#include "support/Privilege.h"

#include "cleanup/DuplicateFilesScanner.h"
#include "cleanup/HomeItemWalk.h"
#include "cleanup/ScanExclusions.h"
#include "platform/FileTreeWalker.h"
#include "shared/logging/LogCapture.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace cleanuptest;

namespace {

std::set<std::string> walkedPaths(const std::string& home, int threads = 3)
{
    HomeItemWalk walk(ScanExclusions(home), threads);
    std::set<std::string> paths;
    for (const HomeItem& item : await(walk.collect([](const HomeItem&) { return true; }, CancellationToken())))
        EXPECT_TRUE(paths.insert(item.path).second) << "met twice: " << item.path;
    return paths;
}

TEST(ScanExclusionsTest, PrefixRulesApplyOnlyOutsideHomeAndComponentsOnlyBelowIt)
{
    const ScanExclusions exclusions("/tmp/build/ann");
    EXPECT_FALSE(exclusions.isExcluded(std::string_view("/tmp/build/ann/Videos/a.mkv")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/elsewhere/a.mkv")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/proc/self/maps")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/build/ann/x/build/a.o")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/build/ann/Library/a")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/build/ann/LibraryOld/a")));  // a text prefix
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/build/ann/Library.txt")));
    EXPECT_FALSE(exclusions.isExcluded(std::string_view("/tmp/build/ann/x/LibraryOld/a")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/build/ann/ui/Assets.car")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/build/ann/x/Art.xcassets/a.png")));
    EXPECT_TRUE(exclusions.isExcluded(std::string_view("/tmp/build/ann/x/.hidden")));
    EXPECT_TRUE(ScanExclusions::isPackageName("Game.APP"));
    EXPECT_FALSE(ScanExclusions::isPackageName("app"));
}

// A home of "/" (or any home above a system folder) lifts no system exclusion;
// a home below one (/tmp/..., /var/lib/...) is still walked.
TEST(ScanExclusionsTest, SystemFoldersStayExcludedWhateverTheHome)
{
    struct Case {
        const char* home;
        const char* path;
        bool excluded;
    } const cases[] = {{"/", "/var/log/syslog", true},          {"/", "/proc/1/maps", true},
                       {"/", "/usr/lib/x.so", true},            {"/", "/srv/data/a.mkv", false},
                       {"/var/lib/ann", "/var/lib/ann/a.mkv", false}, {"/var/lib/ann", "/var/log/syslog", true},
                       {"/home/ann", "/var/log/syslog", true},   {"/home/ann", "/home/ann/a.mkv", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ScanExclusions(c.home).isExcluded(std::string_view(c.path)), c.excluded) << c.home << " " << c.path;
}

TEST(PathScopeTest, InsideMeansEqualOrBelowByWholeComponents)
{
    EXPECT_TRUE(platform::isPathInside("/home/ann", "/home/ann"));
    EXPECT_TRUE(platform::isPathInside("/home/ann/x", "/home/ann/"));
    EXPECT_FALSE(platform::isPathInside("/home/ann2/x", "/home/ann"));
    EXPECT_FALSE(platform::isPathInside("/home", "/home/ann"));
    EXPECT_TRUE(platform::isPathInside("/anything", "/"));
}

TEST(Utf8Test, RejectsMalformedSequences)
{
    EXPECT_TRUE(platform::isValidUtf8("plain"));
    EXPECT_TRUE(platform::isValidUtf8("caf\xc3\xa9 \xf0\x9f\x8e\x9e"));
    EXPECT_FALSE(platform::isValidUtf8("bad\xff"));
    EXPECT_FALSE(platform::isValidUtf8("\xc0\xaf"));          // overlong "/"
    EXPECT_FALSE(platform::isValidUtf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(platform::isValidUtf8("cut\xe2\x82"));
}

// Links to folders outside home, to files, loops, odd names: the walk meets
// each real item once and never leaves the home through a link.
TEST(HomeItemWalkTest, HostileTreeIsWalkedSafely)
{
    testsupport::TemporaryHome home;
    QTemporaryDir outside;
    const std::string h = home.path().toStdString();
    const std::string o = outside.path().toStdString();
    writePatternFile(o + "/outside.bin", 300'000, 1);
    writePatternFile(h + "/Documents/real.bin", 300'000, 1);
    writePatternFile(h + "/Documents/line\nbreak.bin", 300'000, 1);
    writePatternFile(h + "/Documents/bad\xff" "name.bin", 300'000, 1);
    writePatternFile(h + "/bad\xfe" "folder/inside.bin", 300'000, 1);
    makeLink(o, h + "/Documents/to-outside");
    makeLink(o + "/outside.bin", h + "/Documents/to-outside-file.bin");
    makeLink(h + "/Documents", h + "/Documents/loop");
    makeLink(h + "/Documents/self", h + "/Documents/self");

    const std::set<std::string> paths = walkedPaths(h);
    EXPECT_EQ(paths, (std::set<std::string>{h + "/Documents/line\nbreak.bin", h + "/Documents/real.bin"}));

    // Two equal files, one with a newline in its name, are found as copies; the
    // two odd names are left out with one line each.
    LogCapture log;
    const FileScannerScanResult result = await(DuplicateFilesScanner(h).scan(CancellationToken()));
    ASSERT_EQ(result.duplicateGroups->size(), 1u);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(log.messages().filter(QStringLiteral("not valid UTF-8")).size(), 2);
    removeTree(h + "/Documents/bad\xff" "name.bin");
    removeTree(h + "/bad\xfe" "folder");
}

// The bound on parallel walks holds: the keep rule, which each walk calls for
// every item it meets, never runs on more roots at once than allowed.
TEST(HomeItemWalkTest, WalksNoMoreRootsAtOnceThanAllowed)
{
    testsupport::TemporaryHome home;
    const std::string h = home.path().toStdString();
    for (const char* folder : {"Documents", "Music", "Pictures", "Videos", "Projects", "Archive"})
        for (int file = 0; file < 4; ++file)
            writePatternFile(h + "/" + folder + "/f" + std::to_string(file) + ".bin", 10, 1);

    for (const int allowed : {1, 2}) {
        SCOPED_TRACE(allowed);
        std::atomic<int> inside = 0;
        std::atomic<int> most = 0;
        HomeItemWalk walk(ScanExclusions(h), allowed);
        const HomeItemWalk::Keep keep = [&](const HomeItem&) {
            const int now = ++inside;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // lets other walks overlap, if they may
            --inside;
            return true;
        };
        EXPECT_EQ(await(walk.collect(keep, CancellationToken())).size(), 24u);
        EXPECT_LE(most.load(), allowed);
    }
}

// The files of one top-level folder, many folders deep: however many threads
// share the walk, and however they happen to hand folders to each other, the
// items are those of a plain one-thread walk, in its order (the home's own
// files first, then each top-level folder in name order).
TEST(HomeItemWalkTest, ThreadsSharingOneFolderFindWhatOneThreadFindsInItsOrder)
{
    testsupport::TemporaryHome home;
    const std::string h = home.path().toStdString();
    writePatternFile(h + "/top.bin", 10, 1);
    writePatternFile(h + "/Music/after.bin", 10, 1);
    for (int a = 0; a < 5; ++a) {
        const std::string upper = h + "/Documents/a" + std::to_string(a);
        writePatternFile(upper + "/m.bin", 10, 1);
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < 3; ++c)
                for (int f = 0; f < 3; ++f)
                    writePatternFile(upper + "/b" + std::to_string(b) + "/c" + std::to_string(c) + "/f"
                                         + std::to_string(f) + ".bin",
                                     10, 1);
    }
    std::vector<std::string> expected{h + "/top.bin"};
    for (const char* folder : {"/Documents", "/Music"})
        platform::FileTreeWalker().walk(h + folder, [&](const platform::WalkEntry& entry) {
            if (entry.kind() == platform::WalkEntryKind::RegularFile)
                expected.push_back(entry.path());
            return platform::WalkDecision::Continue;
        });
    ASSERT_EQ(expected.size(), 2u + 5u * (1u + 6u * 3u * 3u));

    for (const int threads : {1, 2, 3, 8, 16})
        for (int round = 0; round < 5; ++round) {
            HomeItemWalk walk(ScanExclusions(h), threads);
            std::vector<std::string> paths;
            for (const HomeItem& item : await(walk.collect([](const HomeItem&) { return true; }, CancellationToken())))
                paths.push_back(item.path);
            EXPECT_EQ(paths, expected) << threads << " threads, round " << round;
        }
}

TEST(HomeItemWalkTest, AnUnreadableFolderIsPassedOver)
{
    RUN_UNPRIVILEGED_OR_SKIP();
    testsupport::TemporaryHome home;
    const std::string h = home.path().toStdString();
    writePatternFile(h + "/Documents/seen.bin", 10, 1);
    writePatternFile(h + "/Documents/closed/unseen.bin", 10, 1);
    writePatternFile(h + "/Music/after.bin", 10, 1);
    ASSERT_EQ(::chmod((h + "/Documents/closed").c_str(), 0), 0);
    const std::set<std::string> paths = walkedPaths(h);
    ::chmod((h + "/Documents/closed").c_str(), 0755);
    EXPECT_EQ(paths, (std::set<std::string>{h + "/Documents/seen.bin", h + "/Music/after.bin"}));
}

// A folder that cannot be read, deep in a folder whose subfolders the walk's
// threads hand each other: passed over, reported once, its siblings walked.
TEST(HomeItemWalkTest, AnUnreadableFolderDeepInASharedWalkIsReportedOnceAndPassedOver)
{
    RUN_UNPRIVILEGED_OR_SKIP();
    testsupport::TemporaryHome home;
    const std::string h = home.path().toStdString();
    std::set<std::string> expected;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 4; ++b) {
            const std::string path = h + "/Documents/a" + std::to_string(a) + "/b" + std::to_string(b) + "/seen.bin";
            writePatternFile(path, 10, 1);
            expected.insert(path);
        }
    const std::string closed = h + "/Documents/a5/b2/closed";
    writePatternFile(closed + "/inner/unseen.bin", 10, 1);
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
    LogCapture log;
    const std::set<std::string> paths = walkedPaths(h, 8);
    ::chmod(closed.c_str(), 0755);
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(log.messages().filter(QStringLiteral("Could not walk ")).size(), 1) << log.messages().join("\n").toStdString();
    EXPECT_EQ(log.messages().filter(QString::fromStdString(closed)).size(), 1);
}

} // namespace
