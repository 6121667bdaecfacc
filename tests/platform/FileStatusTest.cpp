/*
 * Checks the FileStatus readers against a temporary tree that holds a 1234-byte file, a folder, a
 * link to the file and a link to nothing. entryStatus describes an entry itself, while
 * followedStatus describes what a link leads to. The three ways of reading one file must give the
 * same figures: by path, relative to a folder descriptor, and converted from a raw statx.
 * resolvedPath must remove every link and every "..".
 */
#include "platform/FileStatus.h"
#include "platform/UniqueDescriptor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace {

using Kind = platform::FileStatus::Kind;

class FileStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QFile file(m_root.filePath(QStringLiteral("file.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1234, 'x'));
        file.close();
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("folder")));
        // The link targets are relative, so they resolve against the link's own folder: "link"
        // leads to file.txt, and "dangling" leads to an absent "missing".
        ASSERT_EQ(::symlink("file.txt", at("link").c_str()), 0);
        ASSERT_EQ(::symlink("missing", at("dangling").c_str()), 0);
    }

    // Builds the absolute path of an entry under the temporary root as a std::string, which is the
    // form the platform functions take.
    std::string at(const char* name) const { return m_root.path().toStdString() + "/" + name; }

    QTemporaryDir m_root;
};

TEST_F(FileStatusTest, AnEntryIsItselfAndAFollowedPathIsWhatItNames)
{
    // std::nullopt in a column means the read is expected to fail for that entry.
    const struct {
        const char* name;
        std::optional<Kind> entry;
        std::optional<Kind> followed;
    } cases[] = {
        {"file.txt", Kind::regularFile, Kind::regularFile},
        {"folder", Kind::folder, Kind::folder},
        {"link", Kind::symbolicLink, Kind::regularFile},
        {"dangling", Kind::symbolicLink, std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto entry = platform::entryStatus(at(c.name));
        const auto followed = platform::followedStatus(at(c.name));
        // Wraps the kind in an optional so that a failed read compares equal to an expected
        // std::nullopt.
        EXPECT_EQ(entry ? std::optional(entry->kind) : std::nullopt, c.entry) << c.name;
        EXPECT_EQ(followed ? std::optional(followed->kind) : std::nullopt, c.followed) << c.name;
    }
    // Clearing errno first proves that ENOENT was set by the failing entryStatus call and was not
    // left over from earlier.
    errno = 0;
    EXPECT_FALSE(platform::entryStatus(at("absent")));
    EXPECT_EQ(errno, ENOENT);
}

// The figures of a file are the same however they were read: by path, by
// its folder's descriptor, or from the statx a walk made. A deletion compares
// the walk's identity of a file with the one it reads just before.
TEST_F(FileStatusTest, EveryWayOfReadingGivesTheSameFigures)
{
    const auto byPath = platform::entryStatus(at("file.txt"));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->sizeBytes, 1234);
    // The test created the file, so its owner must be the effective user id.
    EXPECT_EQ(byPath->owner, unsigned(::geteuid()));

    // O_DIRECTORY makes the open fail unless the path is a folder; the descriptor is then checked
    // before it is used.
    const platform::UniqueDescriptor folder(::open(m_root.path().toUtf8().constData(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder);
    const auto byFolder = platform::entryStatus(folder.get(), "file.txt");
    ASSERT_TRUE(byFolder);

    struct statx walked {};
    // AT_SYMLINK_NOFOLLOW matches entryStatus's own semantics, and STATX_BASIC_STATS requests the
    // fields compared below.
    ASSERT_EQ(::statx(folder.get(), "file.txt", AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &walked), 0);
    const platform::FileStatus fromWalk = platform::fileStatusOf(walked);

    // Each of the two other readings is compared with the by-path reading, field by field.
    for (const platform::FileStatus& other : {*byFolder, fromWalk}) {
        EXPECT_EQ(other.kind, byPath->kind);
        EXPECT_EQ(other.device, byPath->device);
        EXPECT_EQ(other.inode, byPath->inode);
        EXPECT_EQ(other.sizeBytes, byPath->sizeBytes);
        EXPECT_EQ(other.modifiedNanoseconds, byPath->modifiedNanoseconds);
        EXPECT_EQ(other.permissions, byPath->permissions);
    }
}

TEST_F(FileStatusTest, AResolvedPathHasNoLinkLeft)
{
    // The temporary folder's own path may pass through a link, so the expectations are built from
    // its resolved form.
    const auto real = platform::resolvedPath(m_root.path().toStdString());
    ASSERT_TRUE(real);
    EXPECT_EQ(platform::resolvedPath(at("link")), *real + "/file.txt");
    EXPECT_EQ(platform::resolvedPath(at("folder") + "/../file.txt"), *real + "/file.txt");
    // A link whose target does not exist cannot be resolved, so no path is returned.
    EXPECT_FALSE(platform::resolvedPath(at("dangling")));
}

} // namespace
