/*
 * Drives platform::SafeRemoval::removeItem, which deletes a path below a given root and returns 0
 * or an errno value. The tests cover trees deep enough to break descriptor-bound or stack-bound
 * walks, and a link on the way from the root to the item. They also cover mount points inside the
 * item or at it, where a callback hears of each path left in place.
 */
#include "support/cleanup/CleanupTestTree.h"
#include "support/Privilege.h"

#include "platform/SafeRemoval.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/mount.h>

#include <cerrno>
#include <map>
#include <optional>

using namespace cleanuptest;

namespace {

TEST(SafeRemovalTest, RemovesTreesOfAnyDepth)
{
    struct Case {
        int depth;
        unsigned long descriptorLimit;
    } const cases[] = {{3'000, 256}, {30'000, 0}};
    for (const Case& c : cases) {
        QTemporaryDir root(deepTreeTemplate(QStringLiteral("deep-tree")));
        const std::string r = root.path().toStdString();
        makeDeepChain(r + "/Tool.app", c.depth);
        // A hidden file inside must go too, or the package folder itself could not be removed.
        writePatternFile(r + "/Tool.app/d/.hidden", 10, 1);
        int result = -1;
        {
            std::optional<DescriptorLimit> limit;
            if (c.descriptorLimit)
                limit.emplace(c.descriptorLimit);
            // The descriptor limit ends with this block, before the checks and before
            // removeDeepTree clears anything left behind.
            result = platform::SafeRemoval().removeItem(r + "/Tool.app", r);
        }
        EXPECT_EQ(result, 0) << c.depth;
        EXPECT_FALSE(exists(r + "/Tool.app")) << c.depth;
        removeDeepTree(r + "/Tool.app");
    }
}

TEST(SafeRemovalTest, ALinkOnTheWayToTheItemRefusesTheRemoval)
{
    QTemporaryDir root;
    QTemporaryDir outside;
    const std::string r = root.path().toStdString();
    const std::string precious = outside.path().toStdString() + "/Tool.app/precious.txt";
    writePatternFile(precious, 10, 1);
    makeLink(outside.path().toStdString(), r + "/Apps");
    // Apps is a link to the outside folder, so the call fails with ENOTDIR and precious.txt
    // survives.
    EXPECT_EQ(platform::SafeRemoval().removeItem(r + "/Apps/Tool.app", r), ENOTDIR);
    EXPECT_TRUE(exists(precious));
}

// A bind mount (same device) and a tmpfs below the item stay with their
// contents, and so does an item that is itself a mount point.
TEST(SafeRemovalTest, NeverDescendsIntoAMountPoint)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    QTemporaryDir root;
    QTemporaryDir outside;
    const std::string r = root.path().toStdString();
    const std::string o = outside.path().toStdString();
    writePatternFile(o + "/precious.txt", 10, 1);
    writePatternFile(r + "/Tool.app/Contents/binary", 10, 1);
    makeFolder(r + "/Tool.app/Contents/bound");
    makeFolder(r + "/Tool.app/memory");
    makeFolder(r + "/Mounted.app");
    mountOver(o, r + "/Tool.app/Contents/bound");
    // With an empty source this is the tmpfs of the comment above. kept.txt is written only after
    // mounting, so it lives on that tmpfs.
    mountOver("", r + "/Tool.app/memory");
    writePatternFile(r + "/Tool.app/memory/kept.txt", 10, 1);
    mountOver(o, r + "/Mounted.app");

    std::map<std::string, int> problems;
    // The callback records each path the removal leaves behind, with its error. The map must end
    // up holding the three mount points and nothing else.
    const platform::SafeRemoval removal({}, [&](const std::string& path, int error) { problems[path] = error; });
    // EXDEV reports that something was left. Contents/binary is still deleted, so the removal
    // works around a mount instead of stopping at it.
    EXPECT_EQ(removal.removeItem(r + "/Tool.app", r), EXDEV);
    EXPECT_EQ(removal.removeItem(r + "/Mounted.app", r), EXDEV);

    EXPECT_FALSE(exists(r + "/Tool.app/Contents/binary"));
    EXPECT_TRUE(exists(o + "/precious.txt"));
    EXPECT_TRUE(exists(r + "/Tool.app/memory/kept.txt"));
    EXPECT_EQ(problems, (std::map<std::string, int>{{r + "/Tool.app/Contents/bound", EXDEV},
                                                    {r + "/Tool.app/memory", EXDEV},
                                                    {r + "/Mounted.app", EXDEV}}));
    for (const char* mounted : {"/Tool.app/Contents/bound", "/Tool.app/memory", "/Mounted.app"})
        ::umount((r + mounted).c_str());
}

} // namespace
