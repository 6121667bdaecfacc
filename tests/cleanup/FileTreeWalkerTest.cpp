#include "support/cleanup/CleanupTestTree.h"
#include "support/Privilege.h"

#include "platform/FileTreeWalker.h"
#include "platform/FolderBeneath.h"
#include "platform/SafeRemoval.h"
#include "platform/SharedTreeWalk.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <new>
#include <map>
#include <optional>
#include <set>
#include <vector>

using namespace cleanuptest;

namespace {

struct WalkRecord {
    std::vector<std::string> files;
    int deepest = 0;
    int folderExits = 0;
    std::map<std::string, int> problems;
};

WalkRecord walkAll(const std::string& root, platform::FileTreeWalkOptions options = {})
{
    WalkRecord record;
    platform::FileTreeWalker walker(options);
    walker.setFolderProblemReporter([&](const std::string& path, int error) { record.problems[path] = error; });
    const bool opened = walker.walk(
        root,
        [&](const platform::WalkEntry& entry) {
            record.deepest = std::max(record.deepest, entry.depth());
            if (entry.kind() != platform::WalkEntryKind::Directory)
                record.files.push_back(entry.path());
            return platform::WalkDecision::Continue;
        },
        [&](const platform::WalkEntry&) { ++record.folderExits; });
    EXPECT_TRUE(opened);
    return record;
}

std::string chainPath(const std::string& root, int depth)
{
    std::string path = root;
    for (int level = 0; level < depth; ++level)
        path += "/d";
    return path;
}

// The paths of the folders this process holds open.
std::set<std::string> openFolderPaths()
{
    std::set<std::string> paths;
    DIR* folder = ::opendir("/proc/self/fd");
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
        char target[8192];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t got = ::readlink(link.c_str(), target, sizeof target);
        if (got > 0)
            paths.insert(std::string(target, size_t(got)));
    }
    if (folder)
        ::closedir(folder);
    return paths;
}

// Deeper than the call stack allows a recursive walk, and deeper than the
// descriptors allow one that holds every ancestor open: the walk reaches the
// bottom, meets every folder once and reports nothing.
TEST(FileTreeWalkerTest, AnyDepthIsWalkedWithBoundedDescriptors)
{
    struct Case {
        int depth;
        unsigned long descriptorLimit;
    } const cases[] = {{3'000, 256}, {30'000, 0}};
    for (const Case& c : cases) {
        QTemporaryDir root(deepTreeTemplate(QStringLiteral("deep-tree")));
        const std::string r = root.path().toStdString();
        makeDeepChain(r, c.depth);
        writePatternFile(r + "/d/d/side.txt", 10, 1);
        WalkRecord record;
        {
            std::optional<DescriptorLimit> limit;
            if (c.descriptorLimit)
                limit.emplace(c.descriptorLimit);
            record = walkAll(r);
        }
        EXPECT_EQ(record.deepest, c.depth) << c.depth;
        EXPECT_EQ(record.folderExits, c.depth) << c.depth;
        EXPECT_EQ(record.files, (std::vector<std::string>{chainPath(r, c.depth) + "/bottom.txt", r + "/d/d/side.txt"}))
            << c.depth;
        EXPECT_TRUE(record.problems.empty()) << c.depth;
        removeDeepTree(r + "/d");
    }
}

// Walking back up a deep tree re-opens folders whose descriptors were given up,
// by name and without following links: an ancestor swapped meanwhile for a link
// or for another folder is reported, never entered.
TEST(FileTreeWalkerTest, AnAncestorSwappedMidWalkIsReportedNotEntered)
{
    for (const bool withLink : {true, false}) {
        QTemporaryDir root(deepTreeTemplate(QStringLiteral("swapped-tree")));
        QTemporaryDir outside;
        const std::string r = root.path().toStdString();
        writePatternFile(outside.path().toStdString() + "/outside.txt", 10, 1);
        makeDeepChain(r, 400);
        for (int level = 2; level <= 20; ++level)
            writePatternFile(chainPath(r, level) + "/later.txt", 10, 1);  // sorts after "d"

        std::string swapped;
        std::vector<std::string> seen;
        std::map<std::string, int> problems;
        platform::FileTreeWalker walker;
        walker.setFolderProblemReporter([&](const std::string& path, int error) { problems[path] = error; });
        walker.walk(r, [&](const platform::WalkEntry& entry) {
            seen.push_back(entry.path());
            if (entry.name() != "bottom.txt")
                return platform::WalkDecision::Continue;
            // At the bottom: swap an ancestor whose descriptor the walk gave up.
            const std::set<std::string> open = openFolderPaths();
            for (int level = 20; level >= 3 && swapped.empty(); --level)
                if (!open.count(chainPath(r, level)))
                    swapped = chainPath(r, level);
            EXPECT_FALSE(swapped.empty());
            EXPECT_EQ(::rename(swapped.c_str(), (swapped + "-moved").c_str()), 0);
            if (withLink)
                makeLink(outside.path().toStdString(), swapped);
            else
                writePatternFile(swapped + "/outside.txt", 10, 1);
            return platform::WalkDecision::Continue;
        });

        EXPECT_EQ(problems, (std::map<std::string, int>{{swapped, withLink ? ENOTDIR : ESTALE}}));
        for (const std::string& path : seen)
            EXPECT_EQ(path.find("outside.txt"), std::string::npos) << path;
        // Above the swapped folder the walk went on.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), chainPath(r, 2) + "/later.txt"), 1);
        ::unlink(swapped.c_str());
        removeDeepTree(swapped);
        removeDeepTree(swapped + "-moved");
    }
}

TEST(FileTreeWalkerTest, MountPointsAreLeftAloneWhenTheWalkStaysOnItsMount)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    QTemporaryDir root;
    QTemporaryDir outside;
    const std::string r = root.path().toStdString();
    writePatternFile(outside.path().toStdString() + "/elsewhere.txt", 10, 1);
    writePatternFile(r + "/plain/here.txt", 10, 1);
    makeFolder(r + "/bound");
    makeFolder(r + "/tmpfs");
    mountOver(outside.path().toStdString(), r + "/bound");  // same device: only the mount root tells
    mountOver("", r + "/tmpfs");
    writePatternFile(r + "/tmpfs/memory.txt", 10, 1);

    const WalkRecord staying = walkAll(r, platform::FileTreeWalkOptions{.crossMountPoints = false});
    EXPECT_EQ(staying.files, std::vector<std::string>{r + "/plain/here.txt"});
    EXPECT_EQ(staying.problems, (std::map<std::string, int>{{r + "/bound", EXDEV}, {r + "/tmpfs", EXDEV}}));

    const WalkRecord crossing = walkAll(r);
    EXPECT_EQ(crossing.files.size(), 3u);
    ::umount((r + "/bound").c_str());
    ::umount((r + "/tmpfs").c_str());
}

TEST(FolderBeneathTest, EveryFolderOnTheWayIsOpenedWithoutFollowingLinks)
{
    QTemporaryDir root;
    QTemporaryDir outside;
    const std::string r = root.path().toStdString();
    makeFolder(outside.path().toStdString() + "/cache/app");
    makeFolder(r + "/real/cache/app");
    makeLink(outside.path().toStdString() + "/cache", r + "/real/linked");
    makeLink(r + "/real", r + "/through");

    struct Case {
        std::string path;
        int error;  // 0: opens
    } const cases[] = {{r + "/real/cache/app", 0},     {r + "/real/cache/app/", 0},
                       {r + "/real/linked/app", ENOTDIR}, {r + "/through/cache/app", ENOTDIR},
                       {r + "/real/../real/cache", EINVAL}, {outside.path().toStdString() + "/cache", EXDEV},
                       {r + "/real/missing", ENOENT}};
    for (const Case& c : cases) {
        errno = 0;
        const int fd = platform::openFolderBeneath(r, c.path);
        EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.path;
        if (fd >= 0)
            ::close(fd);
    }
}

// Bytes of address space this process has mapped (VmSize).
std::size_t mappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// One chain of folders, each inside the last, walked by threads that hand
// each other the folders they meet: nearly every folder becomes a part of its
// own. What the walk holds must grow with the number of folders, not with the
// sum of their paths' lengths (the square of the depth: 144 MB here). The walk
// runs in a child whose address space is capped at what it maps before the
// walk, the helpers' stacks and 16 MiB more.
TEST(SharedTreeWalkTest, ADeepChainIsWalkedInMemoryThatGrowsWithItsDepth)
{
#if VURUVIZID_TEST_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers map their shadow memory beyond any cap";
#else
    constexpr int depth = 12'000;
    constexpr int threads = 4;
    QTemporaryDir root(deepTreeTemplate(QStringLiteral("shared-chain")));
    const std::string r = root.path().toStdString();
    makeDeepChain(r, depth);
    enum Exit { found = 0, outOfMemory = 2, otherFailure = 3, wrongItems = 4 };
    const pid_t child = ::fork();
    if (child == 0) {
        // One malloc arena: the others reserve 64 MiB of address space each.
        ::mallopt(M_ARENA_MAX, 1);
        const rlim_t cap = mappedBytes() + threads * (8 << 20) + (16 << 20);
        const struct rlimit limit {cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        int code = otherFailure;
        try {
            const platform::SharedTreeWalk<std::string> walk(platform::FileTreeWalker(), threads);
            const std::vector<std::string> files
                = walk.walk({r}, [](const platform::WalkEntry& entry, std::vector<std::string>& kept) {
                      if (entry.kind() == platform::WalkEntryKind::RegularFile)
                          kept.push_back(std::string(entry.name()));
                      return platform::WalkDecision::Continue;
                  });
            code = files == std::vector<std::string>{"bottom.txt"} ? found : wrongItems;
        } catch (const std::bad_alloc&) {
            code = outOfMemory;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    removeDeepTree(r + "/d");
    ASSERT_TRUE(WIFEXITED(status)) << "the walk ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), found) << "2: out of memory, 3: another failure, 4: not the one file";
#endif
}

} // namespace
