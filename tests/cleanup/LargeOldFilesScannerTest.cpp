/*
 * Checks which files in a temporary home LargeOldFilesScanner lists as large or old, under which
 * category, and what it leaves out. Files are made either with written content or as sparse files
 * of a given size, then aged with setAge. scan() runs a default-built scanner and waits for it,
 * and listed() flattens its groups into a map keyed by path, flagging any path listed twice. One
 * test outside the fixture builds its own deep home to show that tree depth and a small descriptor
 * limit do not hide a file.
 */
#include "support/cleanup/CleanupTestTree.h"

#include "cleanup/LargeOldFilesScanner.h"
#include "shared/logging/LogCapture.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <optional>

using namespace cleanuptest;

namespace {

// 365 days of 86'400 seconds, with no leap day; every age below is an offset from this.
constexpr double year = 31'536'000;

class LargeOldFilesScannerTest : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return home.path().toStdString() + "/" + relative; }

    FileScannerScanResult scan(CancellationToken token = {}) const
    {
        LargeOldFilesScanner scanner;
        return await(scanner.scan(token));
    }

    // path -> (category, type) of every listed entry.
    static std::map<std::string, std::pair<std::string, LargeOldFileType>> listed(const FileScannerScanResult& result)
    {
        std::map<std::string, std::pair<std::string, LargeOldFileType>> entries;
        for (const auto& group : *result.cleanupGroups)
            for (const FileEntry& file : group.files) {
                // EXPECT rather than ASSERT, so a duplicate is reported and the map keeps the
                // later entry.
                EXPECT_FALSE(entries.count(file.path)) << "listed twice: " << file.path;
                entries[file.path] = {group.id, *file.type};
            }
        return entries;
    }

    testsupport::TemporaryHome home;
};

TEST_F(LargeOldFilesScannerTest, SizeAndAgeThresholds)
{
    // Sparse files reach the size bounds without writing the bytes. 500'000'000 is listed as large
    // and 499'999'999 is not, so the size bound is inclusive.
    writeSparseFile(at("Videos/exact.mkv"), 500'000'000);
    writeSparseFile(at("Videos/just-below.mkv"), 499'999'999);
    writeSparseFile(at("Videos/huge-and-ancient.mkv"), 2'000'000'000);
    // Both large and five years old, yet typed large: when both apply, large wins.
    setAge(at("Videos/huge-and-ancient.mkv"), 5 * year);
    writePatternFile(at("Documents/year-old.txt"), 10, 1);
    // One second past a year counts as old and sixty seconds short does not. The empty file below
    // shows that a zero size is no bar to being old.
    setAge(at("Documents/year-old.txt"), year + 1);
    writePatternFile(at("Documents/almost.txt"), 10, 1);
    setAge(at("Documents/almost.txt"), year - 60);
    writePatternFile(at("Documents/empty-and-old.txt"), 0, 1);
    setAge(at("Documents/empty-and-old.txt"), 2 * year);

    const auto entries = listed(scan());

    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.at(at("Videos/exact.mkv")).second, LargeOldFileType::large);
    EXPECT_EQ(entries.at(at("Videos/huge-and-ancient.mkv")).second, LargeOldFileType::large);
    EXPECT_EQ(entries.at(at("Documents/year-old.txt")), std::make_pair(std::string("document"), LargeOldFileType::old));
    EXPECT_EQ(entries.at(at("Documents/empty-and-old.txt")).second, LargeOldFileType::old);
}

// The home's own files and those of its subfolders are each met by one walk.
TEST_F(LargeOldFilesScannerTest, EveryItemIsListedOnceAndTotalsAddUp)
{
    for (const char* name : {"top.zip", "Documents/inner.gz", "Documents/deep/er/file.7z", "noext"}) {
        // Four files of 1'000 bytes give the 4'000-byte total. The one without an extension falls
        // into "other".
        writePatternFile(at(name), 1'000, 2);
        setAge(at(name), 2 * year);
    }
    const FileScannerScanResult result = scan();
    const auto entries = listed(result);

    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(result.totalSizeBytes, 4'000u);
    EXPECT_EQ(entries.at(at("top.zip")).first, "archive");
    EXPECT_EQ(entries.at(at("Documents/deep/er/file.7z")).first, "archive");
    EXPECT_EQ(entries.at(at("noext")).first, "other");
    EXPECT_FALSE(result.duplicateGroups.has_value());
}

TEST_F(LargeOldFilesScannerTest, ExclusionsHiddenItemsAndPackages)
{
    const char* excluded[] = {"Library/old.txt", "LibraryOld/x.txt", "Library.zip", "Documents/Library/film.mov",
                              "work/node_modules/x.txt",
                              "a/b/build/x.txt", "Art.xcassets/x.png", "ui/Assets.car", ".hidden.txt",
                              "Documents/.secret/x.txt", "Documents/Tool.app/Contents/inner.txt"};
    // Each of these is two years old yet must be skipped. Library at the top level is matched by
    // prefix, which also catches LibraryOld and Library.zip, and a folder named Library deeper
    // down goes as well. So do node_modules and build folders, xcassets and car items, hidden
    // files and folders, and the inside of an app package.
    for (const char* name : excluded) {
        writePatternFile(at(name), 100, 3);
        setAge(at(name), 2 * year);
    }
    // The home's Library is a text prefix at the home's top level only.
    writePatternFile(at("Documents/LibraryOld/kept.txt"), 100, 3);
    setAge(at("Documents/LibraryOld/kept.txt"), 2 * year);
    // The package folder gets an age of its own, so it can be listed as a single old item while
    // its aged contents stay out.
    setAge(at("Documents/Tool.app"), 2 * year);

    const auto entries = listed(scan());

    // The package is one item; nothing inside it, nothing excluded, nothing hidden.
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries.count(at("Documents/LibraryOld/kept.txt")));
    EXPECT_TRUE(entries.count(at("Documents/Tool.app")));
}

TEST_F(LargeOldFilesScannerTest, CategoriesFromExtensionsAndForLargeFilesFromContentTypes)
{
    struct Case {
        const char* name;
        bool large;
        const char* category;
    } const cases[] = {{"clip.MOV", false, "video"}, {"a.7z", false, "archive"}, {"b.gz", false, "archive"},
                       {"README", false, "other"},   {"song.mp3", false, "other"}, {"big.mp3", true, "document"},
                       {"big.png", true, "image"},   {"big.bin", true, "other"}};
    // Small files are typed by extension, and an upper-case .MOV still maps to video. The
    // 600'000'000-byte sparse files are large, and for them big.mp3 comes out as "document",
    // unlike the small song.mp3, which is "other".
    for (const Case& c : cases) {
        if (c.large)
            writeSparseFile(at(std::string("Media/") + c.name), 600'000'000);
        else
            writePatternFile(at(std::string("Media/") + c.name), 100, 4);
        setAge(at(std::string("Media/") + c.name), 2 * year);
    }
    const auto entries = listed(scan());
    for (const Case& c : cases)
        EXPECT_EQ(entries.at(at(std::string("Media/") + c.name)).first, c.category) << c.name;
}

// Deeper than a walk holding every ancestor open can go with 256 descriptors,
// and deeper than a recursive walk's call stack allows: the file at the bottom
// is still found.
TEST(LargeOldFilesDeepTreeTest, AFileAtTheBottomOfADeepTreeIsListed)
{
    struct Case {
        int depth;
        unsigned long descriptorLimit;
    } const cases[] = {{3'000, 256}, {30'000, 0}};
    for (const Case& c : cases) {
        QTemporaryDir deepHome(deepTreeTemplate(QStringLiteral("deep-home")));
        const std::string h = deepHome.path().toStdString();
        makeDeepChain(h + "/Videos", c.depth, "d", 600'000'000);
        FileScannerScanResult result;
        {
            // The limit lives only in this block, so it is lifted before the checks and the tree's
            // removal run.
            std::optional<DescriptorLimit> limit;
            if (c.descriptorLimit)
                limit.emplace(c.descriptorLimit);
            // Built on the deep home's path directly, not through the fixture's TemporaryHome.
            result = await(LargeOldFilesScanner(h).scan({}));
        }
        EXPECT_EQ(result.count, 1) << c.depth;
        EXPECT_EQ(result.totalSizeBytes, 600'000'000u) << c.depth;
        // Deletes the chain before the QTemporaryDir goes out of scope.
        removeDeepTree(h + "/Videos");
    }
}

TEST_F(LargeOldFilesScannerTest, TheFinishLineWritesTheTotalAsFileSizesRead)
{
    // 500'500'000 bytes is listed on size alone, and the log's total shows it in decimal megabytes
    // as 500.5 MB.
    writeSparseFile(at("Videos/film.mkv"), 500'500'000);
    LogCapture log;
    EXPECT_EQ(scan().totalSizeBytes, 500'500'000u);
    EXPECT_TRUE(log.contains(QStringLiteral("• Total size   : 500.5 MB\n"))) << log.messages().join(u'\n').toStdString();
}

TEST_F(LargeOldFilesScannerTest, NoFindingsGivesAnEmptyListAndCancellingGivesTheCancelledResult)
{
    writePatternFile(at("Documents/new.txt"), 100, 1);
    // A new 100-byte file is neither large nor old, so the groups are present but empty rather
    // than absent.
    const FileScannerScanResult empty = scan();
    ASSERT_TRUE(empty.cleanupGroups.has_value());
    EXPECT_TRUE(empty.cleanupGroups->empty());

    // Once aged, the file would be found, so the cancelled comparison shows that cancellation
    // overrides a real finding.
    setAge(at("Documents/new.txt"), 2 * year);
    CancellationToken token;
    token.cancel();
    EXPECT_EQ(scan(token), FileScannerScanResult::cancelled());
}

} // namespace
