#include "support/cleanup/CleanupTestTree.h"

#include "cleanup/ContentHasher.h"
#include "cleanup/DuplicateFilesScanner.h"
#include "cleanup/DuplicateScannerKeepRecommender.h"
#include "cleanup/LargeOldFilesScanner.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <stdexcept>

using namespace cleanuptest;

namespace {

std::string sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

class DuplicateFilesScannerTest : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return home.path().toStdString() + "/" + relative; }

    FileScannerScanResult scan(CancellationToken token = {}) const
    {
        DuplicateFilesScanner scanner;
        return await(scanner.scan(token));
    }

    static std::vector<std::string> listedPaths(const GroupedCleanupSnapshot::DuplicateGroup& group)
    {
        std::vector<std::string> paths;
        for (const DuplicateFileEntry& entry : group.files)
            paths.push_back(entry.path.path());
        return paths;
    }

    testsupport::TemporaryHome home;
};

TEST_F(DuplicateFilesScannerTest, KeepsOnlyItemsAboveTheThresholdAndGroupsEqualContents)
{
    writePatternFile(at("Documents/exact.bin"), 200'000, 1);
    writePatternFile(at("Downloads/exact.bin"), 200'000, 1);
    writePatternFile(at("Documents/above.bin"), 200'001, 2);
    writePatternFile(at("Downloads/above.bin"), 200'001, 2);

    const FileScannerScanResult result = scan();

    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.totalSizeBytes, 400'002u);
    EXPECT_FALSE(result.cleanupGroups.has_value());
    ASSERT_TRUE(result.duplicateGroups.has_value());
    ASSERT_EQ(result.duplicateGroups->size(), 1u);
    const auto& group = result.duplicateGroups->front();
    EXPECT_EQ(group.count, 2);
    ASSERT_EQ(group.files.size(), 1u);
    EXPECT_EQ(group.totalSizeBytes, 200'001);
    EXPECT_EQ(group.files.front().sizeBytes, group.totalSizeBytes);
    // Below 512,000 bytes the set's id is the SHA-256 of the whole file.
    const std::string content = readAll(at("Documents/above.bin"));
    EXPECT_EQ(group.id, QCryptographicHash::hash(QByteArray(content.data(), qsizetype(content.size())),
                                                 QCryptographicHash::Sha256)
                            .toHex()
                            .toStdString());
}

TEST_F(DuplicateFilesScannerTest, AnEmptyHomeGivesNothingButPresentEmptyGroups)
{
    const FileScannerScanResult result = scan();
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.totalSizeBytes, 0u);
    EXPECT_FALSE(result.cleanupGroups.has_value());
    ASSERT_TRUE(result.duplicateGroups.has_value());
    EXPECT_TRUE(result.duplicateGroups->empty());
}

// Head and tail only pre-filter: files that differ anywhere are never copies.
TEST_F(DuplicateFilesScannerTest, FilesEqualInHeadAndTailButNotInTheMiddleAreNotDuplicates)
{
    struct Case {
        std::int64_t size;
        std::int64_t differingByte;
    } const cases[] = {{511'999, 300'000}, {512'000, 256'000}, {1'000'000, 65'536}, {1'000'000, 934'463},
                       {5'000'000, 2'500'000}};
    int index = 0;
    for (const Case& c : cases) {
        const std::string a = at("near/" + std::to_string(index) + "a.dat");
        const std::string b = at("near/" + std::to_string(index) + "b.dat");
        writePatternFile(a, c.size, 100 + index);
        writePatternFile(b, c.size, 100 + index);
        patchByte(b, c.differingByte, char(readAll(b)[size_t(c.differingByte)] ^ 0x55));
        ++index;
    }
    // And one true pair of a large size, to show large copies are still found.
    writePatternFile(at("near/true-a.dat"), 3'000'000, 7);
    writePatternFile(at("near/true-b.dat"), 3'000'000, 7);

    const FileScannerScanResult result = scan();

    ASSERT_EQ(result.duplicateGroups->size(), 1u);
    EXPECT_EQ(listedPaths(result.duplicateGroups->front()), std::vector<std::string>{at("near/true-b.dat")});
    EXPECT_EQ(result.count, 12);
}

// Four files agree in head and tail; two pairs differ in the middle: two sets,
// each named by the digest of its own content.
TEST_F(DuplicateFilesScannerTest, CandidatesThatSplitHalfWayFormSeparateSets)
{
    for (const char* name : {"a1", "a2", "b1", "b2"})
        writePatternFile(at(std::string("split/") + name + ".iso"), 3'000'000, 11);
    for (const char* name : {"b1", "b2"})
        patchByte(at(std::string("split/") + name + ".iso"), 1'500'000, 'x');

    const FileScannerScanResult result = scan();

    ASSERT_EQ(result.duplicateGroups->size(), 2u);
    const auto& a = result.duplicateGroups->at(0);
    const auto& b = result.duplicateGroups->at(1);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(listedPaths(a), std::vector<std::string>{at("split/a2.iso")});
    EXPECT_EQ(listedPaths(b), std::vector<std::string>{at("split/b2.iso")});
}

// A set of large files is named by its first and last 65,536 bytes; sets that
// share that name (other middles, or other lengths of zeros) are named by
// their whole contents, so every set keeps a name of its own.
TEST_F(DuplicateFilesScannerTest, LargeSetsNamedAlikeByStartAndEndAreNamedByTheirWholeContents)
{
    writePatternFile(at("named/alone-1.bin"), 700'001, 3);
    writePatternFile(at("named/alone-2.bin"), 700'001, 3);
    for (const char* name : {"middle-a1", "middle-a2", "middle-b1", "middle-b2"})
        writePatternFile(at(std::string("named/") + name + ".bin"), 800'000, 4);
    for (const char* name : {"middle-b1", "middle-b2"})
        patchByte(at(std::string("named/") + name + ".bin"), 400'000, 'x');
    for (const char* name : {"zeros-600-1", "zeros-600-2"})
        writeSparseFile(at(std::string("named/") + name + ".img"), 600'000);
    for (const char* name : {"zeros-900-1", "zeros-900-2"})
        writeSparseFile(at(std::string("named/") + name + ".img"), 900'000);

    const FileScannerScanResult result = scan();

    std::map<std::string, std::string> idByListedFile;
    for (const auto& group : *result.duplicateGroups)
        idByListedFile[listedPaths(group).front()] = group.id;
    const auto whole = [&](const char* name) { return sha256(readAll(at(std::string("named/") + name))); };
    const std::string alone = readAll(at("named/alone-1.bin"));
    EXPECT_EQ(idByListedFile, (std::map<std::string, std::string>{
                                  {at("named/alone-2.bin"), sha256(alone.substr(0, 65'536) + alone.substr(alone.size() - 65'536))},
                                  {at("named/middle-a2.bin"), whole("middle-a1.bin")},
                                  {at("named/middle-b2.bin"), whole("middle-b1.bin")},
                                  {at("named/zeros-600-2.img"), whole("zeros-600-1.img")},
                                  {at("named/zeros-900-2.img"), whole("zeros-900-1.img")},
                              }));
}

// More copies of one size than are read side by side: each is digested alone.
TEST_F(DuplicateFilesScannerTest, ManyFilesOfOneSizeAreStillSortedIntoTheirSets)
{
    for (int i = 0; i < 140; ++i)
        writePatternFile(at("many/" + std::to_string(1000 + i) + ".dat"), 512'000, i < 130 ? 5 : 6);
    const FileScannerScanResult result = scan();
    ASSERT_EQ(result.duplicateGroups->size(), 2u);
    EXPECT_EQ(result.duplicateGroups->at(0).count + result.duplicateGroups->at(1).count, 140);
}

TEST_F(DuplicateFilesScannerTest, SetsAreOrderedByCategoryAndListEveryCopyButTheFirst)
{
    writePatternFile(at("a/song.mp3"), 300'000, 1);
    writePatternFile(at("b/song.mp3"), 300'000, 1);
    writePatternFile(at("a/clip.mkv"), 300'001, 2);
    writePatternFile(at("b/clip.mkv"), 300'001, 2);
    writePatternFile(at("c/clip.MKV"), 300'001, 2);
    writePatternFile(at("a/notes.txt"), 300'002, 3);
    writePatternFile(at("b/notes.bin"), 300'002, 3);
    writePatternFile(at("a/photo.JPG"), 300'003, 4);
    writePatternFile(at("b/photo.jpg"), 300'003, 4);

    const FileScannerScanResult result = scan();

    std::vector<DuplicateFileCategory> order;
    for (const auto& group : *result.duplicateGroups)
        order.push_back(group.category);
    EXPECT_EQ(order, (std::vector<DuplicateFileCategory>{DuplicateFileCategory::video, DuplicateFileCategory::image,
                                                         DuplicateFileCategory::document, DuplicateFileCategory::audio}));
    const auto& video = result.duplicateGroups->front();
    EXPECT_EQ(video.count, 3);
    EXPECT_EQ(video.files.size(), 2u);
    EXPECT_EQ(video.totalSizeBytes, 2 * 300'001);
}

TEST_F(DuplicateFilesScannerTest, HardLinksToOneFileAreOneItem)
{
    writePatternFile(at("Documents/original.bin"), 400'000, 5);
    ASSERT_EQ(::link(at("Documents/original.bin").c_str(), at("Documents/second-name.bin").c_str()), 0);

    const FileScannerScanResult result = scan();

    EXPECT_TRUE(result.duplicateGroups->empty());
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.totalSizeBytes, 400'000u);
}

TEST_F(DuplicateFilesScannerTest, HiddenExcludedLinkedAndPackagedItemsAreNeverMembers)
{
    writePatternFile(at("Documents/visible.bin"), 250'000, 9);
    writePatternFile(at(".hidden.bin"), 250'000, 9);
    writePatternFile(at("Documents/.also-hidden.bin"), 250'000, 9);
    writePatternFile(at("project/node_modules/dep.bin"), 250'000, 9);
    writePatternFile(at("Documents/Library/stuff.bin"), 250'000, 9);
    writePatternFile(at("Documents/Tool.app/Contents/payload.bin"), 250'000, 9);
    makeLink(at("Documents/visible.bin"), at("Desktop/link.bin"));

    const FileScannerScanResult result = scan();

    EXPECT_TRUE(result.duplicateGroups->empty());
    // The visible file, and the package as one item of its own.
    EXPECT_EQ(result.count, 2);
}

// Packages with the same names and sizes but other contents are not copies.
TEST_F(DuplicateFilesScannerTest, PackagesCompareByContentsNotOnlyByNamesAndSizes)
{
    for (const char* name : {"One", "Two", "Three"}) {
        const std::string package = at(std::string("Apps/") + name + ".app");
        writePatternFile(package + "/Contents/payload.bin", 300'000, std::string(name) == "Three" ? 8 : 6);
        writePatternFile(package + "/Contents/Info.plist", 1'024, 1);
    }

    const FileScannerScanResult result = scan();

    ASSERT_EQ(result.duplicateGroups->size(), 1u);
    EXPECT_EQ(listedPaths(result.duplicateGroups->front()), std::vector<std::string>{at("Apps/Two.app")});
}

// A package's identity is every member: relative path, size and content, hidden
// members and odd names included. Each pair below has equal package sizes
// (hidden members and odd names do not count there) but is no pair of copies;
// only the last pair, equal in everything, is.
TEST_F(DuplicateFilesScannerTest, PackagesThatDifferOnlyInHiddenOrOddlyNamedMembersAreNotCopies)
{
    struct Member {
        std::string name;
        std::int64_t size;
        unsigned seed;
    };
    struct Case {
        const char* description;
        std::vector<Member> first;
        std::vector<Member> second;
    };
    const std::vector<Case> cases = {
        {"hidden file content", {{"payload.bin", 300'000, 1}, {".state", 64, 2}},
         {{"payload.bin", 300'000, 1}, {".state", 64, 3}}},
        {"an extra hidden file", {{"payload.bin", 300'001, 1}}, {{"payload.bin", 300'001, 1}, {".keys", 64, 4}}},
        {"hidden folder", {{"payload.bin", 300'002, 1}, {".data/x", 64, 5}},
         {{"payload.bin", 300'002, 1}, {".data/x", 64, 6}}},
        {"a name that is not UTF-8", {{"payload.bin", 300'003, 1}, {"odd\xff", 64, 7}},
         {{"payload.bin", 300'003, 1}, {"odd\xff", 64, 8}}},
        {"equal in everything", {{"payload.bin", 300'005, 1}, {".state", 64, 2}},
         {{"payload.bin", 300'005, 1}, {".state", 64, 2}}},
    };
    int index = 0;
    for (const Case& c : cases) {
        for (const auto& [package, members] : {std::pair{"A", &c.first}, std::pair{"B", &c.second}})
            for (const Member& member : *members)
                writePatternFile(at("Apps/" + std::to_string(index) + package + ".app/" + member.name), member.size,
                                 member.seed);
        ++index;
    }

    const FileScannerScanResult result = scan();

    std::vector<std::vector<std::string>> listed;
    for (const auto& group : *result.duplicateGroups)
        listed.push_back(listedPaths(group));
    EXPECT_EQ(listed, std::vector<std::vector<std::string>>{{at("Apps/4B.app")}});
    EXPECT_EQ(result.count, 10);
    removeTree(home.path().toStdString() + "/Apps");
}

// A link's target may hold a line feed; it must not spell out the listing of
// another member, so a package with the link alone is not one with both.
TEST_F(DuplicateFilesScannerTest, APackageListingCannotBeForgedByALinkTarget)
{
    const std::string both = at("Apps/Both.app");
    const std::string forged = at("Apps/Forged.app");
    writePatternFile(both + "/g", 100, 3);
    makeLink("X", both + "/f");
    const std::string g = readAll(both + "/g");
    const std::string gDigest = QCryptographicHash::hash(QByteArray(g.data(), qsizetype(g.size())),
                                                         QCryptographicHash::Sha256).toHex().toStdString();
    makeFolder(forged);
    makeLink("X\n/g:100:" + gDigest, forged + "/f");

    const auto bothDigest = ContentHasher::packageHash(both, {});
    const auto forgedDigest = ContentHasher::packageHash(forged, {});
    ASSERT_TRUE(bothDigest && forgedDigest);
    EXPECT_NE(*bothDigest, *forgedDigest);
}

// Last use is the access time: the scans' own reads (hashing, comparing,
// sizing packages) must leave it, or an old item is old for one scan only.
TEST_F(DuplicateFilesScannerTest, ScansLeaveAccessTimesSoOldItemsStayOld)
{
    constexpr double twoYears = 2 * 31'536'000.0;
    // relatime updates an access time older than a day; noatime never does.
    const std::string probe = at("probe.txt");
    writePatternFile(probe, 10, 1);
    setAge(probe, twoYears);
    struct stat before {};
    ::stat(probe.c_str(), &before);
    readAll(probe);
    struct stat after {};
    ::stat(probe.c_str(), &after);
    ::unlink(probe.c_str());
    if (after.st_atim.tv_sec == before.st_atim.tv_sec)
        GTEST_SKIP() << "this file system does not update access times on reads";

    writePatternFile(at("Documents/tax-2019.ods"), 300'000, 1);
    writePatternFile(at("Backup/tax-2019.ods"), 300'000, 1);
    writePatternFile(at("Videos/take-a.mkv"), 700'000, 2);
    writePatternFile(at("Videos/take-b.mkv"), 700'000, 2);
    patchByte(at("Videos/take-b.mkv"), 400'000, 'x');
    for (const char* package : {"Apps/Old.app", "Apps/Twin.app"}) {
        writePatternFile(at(std::string(package) + "/Contents/payload.bin"), 250'000, 3);
        setAge(at(std::string(package) + "/Contents/payload.bin"), twoYears);
        setAge(at(std::string(package) + "/Contents"), twoYears);
        setAge(at(package), twoYears);
    }
    for (const char* file : {"Documents/tax-2019.ods", "Backup/tax-2019.ods", "Videos/take-a.mkv", "Videos/take-b.mkv"})
        setAge(at(file), twoYears);
    const auto oldItems = [] {
        LargeOldFilesScanner scanner;
        const FileScannerScanResult result = await(scanner.scan({}));
        std::set<std::string> paths;
        for (const auto& group : *result.cleanupGroups)
            for (const FileEntry& file : group.files)
                paths.insert(file.path);
        return paths;
    };

    const std::set<std::string> first = oldItems();
    const FileScannerScanResult duplicates = scan();
    const std::set<std::string> second = oldItems();

    EXPECT_EQ(first.size(), 6u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(duplicates.duplicateGroups->size(), 2u);
}

TEST_F(DuplicateFilesScannerTest, ACancelledScanReturnsZerosAndEmptyLists)
{
    writePatternFile(at("Documents/a.bin"), 300'000, 1);
    writePatternFile(at("Downloads/a.bin"), 300'000, 1);
    CancellationToken token;
    token.cancel();

    const FileScannerScanResult result = scan(token);

    EXPECT_EQ(result, FileScannerScanResult::cancelled());
    EXPECT_TRUE(result.cleanupGroups.has_value());
    EXPECT_TRUE(result.duplicateGroups.has_value());
}

TEST_F(DuplicateFilesScannerTest, TheRecommendedCopyIsMarkedUnlessItIsTheUnlistedFirst)
{
    // Walk order is name order: Documents < Downloads < Pictures.
    writePatternFile(at("Documents/report.pdf"), 300'000, 3);
    writePatternFile(at("Downloads/report.pdf"), 300'000, 3);
    writePatternFile(at("Downloads/photo.png"), 300'001, 4);
    writePatternFile(at("Pictures/photo.png"), 300'001, 4);

    const FileScannerScanResult result = scan();

    ASSERT_EQ(result.duplicateGroups->size(), 2u);
    const auto& image = result.duplicateGroups->at(0);
    const auto& document = result.duplicateGroups->at(1);
    EXPECT_EQ(image.files.front().path.path(), at("Pictures/photo.png"));
    EXPECT_TRUE(image.files.front().keep);
    EXPECT_EQ(document.files.front().path.path(), at("Downloads/report.pdf"));
    EXPECT_FALSE(document.files.front().keep);
}

// --- content comparison ---

// Files of one recorded size: which are equal to the last byte. Each case
// writes copies of one pattern and changes some of them; `expected` lists the
// sets by file number.
TEST(ContentHasherTest, EqualContentsAreEqualToTheLastByteWhereverFilesDiffer)
{
    testsupport::TemporaryHome home;
    struct Change {
        int file;
        std::int64_t offset;  // a byte flipped; -1 appends one, -2 cuts the last off, -3 makes it a folder
    };
    struct Case {
        const char* description;
        std::int64_t size;
        int files;
        std::vector<Change> changes;
        std::vector<std::vector<std::size_t>> expected;
    };
    const auto allBut = [](std::size_t files, std::set<std::size_t> left) {
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < files; ++i)
            if (!left.count(i))
                members.push_back(i);
        return members;
    };
    const std::vector<Case> cases = {
        {"first byte", 300'000, 3, {{2, 0}}, {{0, 1}}},
        {"last byte", 300'000, 3, {{0, 299'999}}, {{1, 2}}},
        {"just past the start probe", 300'000, 3, {{1, 4096}}, {{0, 2}}},
        {"just before the end probe", 300'000, 3, {{1, 300'000 - 4097}}, {{0, 2}}},
        {"between two chunks", 3'000'000, 2, {{1, 4096 + 65'536}}, {}},
        {"deep in the middle, in pairs", 3'000'000, 4, {{2, 2'000'000}, {3, 2'000'000}}, {{0, 1}, {2, 3}}},
        {"start and end probes overlap", 5'000, 3, {{0, 4'500}}, {{1, 2}}},
        {"longer than recorded", 300'000, 3, {{0, -1}}, {{1, 2}}},
        {"shorter than recorded", 300'000, 3, {{2, -2}}, {{0, 1}}},
        {"not a file", 300'000, 3, {{1, -3}}, {{0, 2}}},
        {"more than are compared side by side", 300'000, 40, {{7, 150'000}, {8, 150'000}}, {allBut(40, {7, 8}), {7, 8}}},
    };
    int caseIndex = 0;
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (int i = 0; i < c.files; ++i) {
            paths.push_back(home.path().toStdString() + "/" + std::to_string(caseIndex) + "/" + std::to_string(i));
            writePatternFile(paths.back(), c.size, 42);
        }
        for (const Change& change : c.changes) {
            const std::string& path = paths[std::size_t(change.file)];
            if (change.offset >= 0) {
                patchByte(path, change.offset, char(readAll(path)[std::size_t(change.offset)] ^ 0x01));
            } else if (change.offset == -1) {
                patchByte(path, c.size, 'x');
            } else if (change.offset == -2) {
                ASSERT_EQ(::truncate(path.c_str(), c.size - 1), 0);
            } else {
                ::unlink(path.c_str());
                makeFolder(path);
            }
        }

        const auto equal = ContentHasher::equalContents(paths, c.size, {});

        std::vector<std::vector<std::size_t>> sets;
        for (const auto& found : equal) {
            sets.push_back(found.members);
            // Named by the whole content, or above 511,999 bytes by its first
            // and last 65,536 bytes (sets hashed file by file: the whole).
            std::string named = readAll(paths[found.members.front()]);
            if (c.size > ContentHasher::largestFileNamedWhole && c.files <= 32)
                named = named.substr(0, 65'536) + named.substr(named.size() - 65'536);
            EXPECT_EQ(found.digest, sha256(named)) << c.description;
        }
        EXPECT_EQ(sets, c.expected) << c.description;
        ++caseIndex;
    }
}

// A set's name is what it always was, the SHA-256 of the whole content up to
// 511,999 bytes and of the first and last 65,536 bytes above, now that it is
// hashed from the comparison's own reads: for every size on either side of
// the probes, the first chunk and the naming limit, for sets that split into
// several (each part going on from a copy of the digest so far, or hashed
// from its own files when they are all held in the read buffer), and for
// holes that the comparison passes over instead of reading.
TEST(ContentHasherTest, SetsAreNamedAsTheirWholeOrTheirStartAndEndWhateverTheirSize)
{
    testsupport::TemporaryHome home;
    struct Case {
        const char* description;
        std::int64_t size;
        // Per file, the byte flipped in its copy of the pattern (-1: none).
        std::vector<std::int64_t> flipped;
        bool sparse;  // the pattern written only near the middle, holes around it
    };
    const std::vector<Case> cases = {
        {"one byte", 1, {-1, -1}, false},
        {"within the start probe", 4'096, {-1, -1}, false},
        {"one byte past the start probe", 4'097, {-1, -1}, false},
        {"start and end probes touch", 8'192, {-1, -1}, false},
        {"start and end probes apart", 8'193, {-1, -1}, false},
        {"past the first chunk", 69'633, {-1, -1}, false},
        {"largest named whole", 511'999, {-1, -1, -1}, false},
        {"smallest named by start and end", 512'000, {-1, -1}, false},
        {"named whole, split in two sets half-way", 400'000, {-1, -1, 200'000, 200'000}, false},
        {"named whole, all held in the read buffer, split in two sets half-way", 250'000, {-1, -1, 125'000, 125'000}, false},
        {"named by start and end, split in the first chunk", 2'000'000, {-1, -1, 30'000, 30'000}, false},
        {"named whole, holes at both ends", 450'000, {-1, -1}, true},
        {"named by start and end, holes at both ends", 9'000'000, {-1, -1}, true},
    };
    int caseIndex = 0;
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.flipped.size(); ++i) {
            paths.push_back(home.path().toStdString() + "/named-" + std::to_string(caseIndex) + "/" + std::to_string(i));
            if (c.sparse) {
                writeSparseFile(paths.back(), c.size);
                const int fd = ::open(paths.back().c_str(), O_WRONLY);
                const std::string middle(std::size_t(c.size / 10), 'm');
                ASSERT_EQ(::pwrite(fd, middle.data(), middle.size(), c.size / 2), ssize_t(middle.size()));
                ::close(fd);
            } else {
                writePatternFile(paths.back(), c.size, 7);
            }
            if (c.flipped[i] >= 0)
                patchByte(paths.back(), c.flipped[i], char(readAll(paths.back())[std::size_t(c.flipped[i])] ^ 0x01));
        }

        const auto equal = ContentHasher::equalContents(paths, c.size, {});

        std::set<std::int64_t> kinds(c.flipped.begin(), c.flipped.end());
        EXPECT_EQ(equal.size(), kinds.size()) << c.description;
        for (const auto& found : equal) {
            std::string named = readAll(paths[found.members.front()]);
            if (c.size > ContentHasher::largestFileNamedWhole)
                named = named.substr(0, 65'536) + named.substr(named.size() - 65'536);
            EXPECT_EQ(found.digest, sha256(named)) << c.description;
        }
        ++caseIndex;
    }
}

// Sparse files compare by what they read, holes as zeros: the same layout,
// a hole written out as zeros, a byte in one file's hole, a changed byte in
// data. The holes lie in the middle, where files are compared side by side.
TEST_F(DuplicateFilesScannerTest, SparseFilesCompareHolesAsZeros)
{
    constexpr std::int64_t size = 8 << 20;
    const std::string data(100'000, 'd');
    struct Region {
        std::int64_t offset;
        std::string bytes;
    };
    const auto write = [&](const std::string& name, const std::vector<Region>& regions, bool zerosWritten) {
        const std::string path = at("sparse/" + name);
        writeSparseFile(path, size);
        const int fd = ::open(path.c_str(), O_WRONLY);
        const auto put = [&](const std::string& bytes, std::int64_t offset) {
            if (::pwrite(fd, bytes.data(), bytes.size(), offset) != ssize_t(bytes.size()))
                throw std::runtime_error("write " + path);
        };
        if (zerosWritten)
            for (std::int64_t offset = 0; offset < size; offset += 1 << 20)
                put(std::string(1 << 20, '\0'), offset);
        for (const Region& region : regions)
            put(region.bytes, region.offset);
        ::close(fd);
        return path;
    };
    const std::vector<Region> layout = {{0, "head"}, {3 << 20, data}, {6 << 20, "x"}, {size - 4, "tail"}};
    std::vector<Region> byteInHole = layout;
    byteInHole.push_back({5 << 20, "z"});
    std::vector<Region> otherData = layout;
    otherData[1].bytes[50'000] = 'e';
    const std::vector<std::string> paths = {
        write("a", layout, false),         write("same-layout", layout, false), write("zeros-written", layout, true),
        write("byte-in-hole", byteInHole, false), write("byte-in-hole-written", byteInHole, true),
        write("other-data", otherData, false)};

    struct stat status {};
    ASSERT_EQ(::stat(paths[0].c_str(), &status), 0);
    if (status.st_blocks * 512 >= size)
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";

    std::vector<std::vector<std::size_t>> sets;
    for (const auto& found : ContentHasher::equalContents(paths, size, {}))
        sets.push_back(found.members);
    EXPECT_EQ(sets, (std::vector<std::vector<std::size_t>>{{0, 1, 2}, {3, 4}}));
}

// --- keep recommender ---

using Scored = DuplicateScannerKeepRecommender::ScoredPath;

TEST(DuplicateScannerKeepRecommenderTest, ScoresFoldersAndCopyMarks)
{
    struct Case {
        const char* path;
        int score;
    } const cases[] = {
        {"/home/a/Documents/a.pdf", 3},          {"/home/a/Downloads/a.pdf", 1},
        {"/home/a/Projects2/a.txt", 2},          {"/home/a/Documents/Backups/a.txt", 3},
        {"/home/a/documents/a.txt", 2},          {"/home/a/Documents/report copy.pdf", 1},
        {"/home/a/x/Scan_OLD.pdf", 0},           {"/home/a/Movies/clip (1).mov", 1},
        {"/home/a/Library/Application Support/x", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DuplicateScannerKeepRecommender::folderScore(c.path) + DuplicateScannerKeepRecommender::nameScore(c.path),
                  c.score)
            << c.path;
}

TEST(DuplicateScannerKeepRecommenderTest, ChoosesByScoreThenOlderThenLargerThenShorter)
{
    EXPECT_FALSE(DuplicateScannerKeepRecommender::best({}).has_value());
    EXPECT_EQ(DuplicateScannerKeepRecommender::best({{"/n/only", 2, 0, 0}}), "/n/only");
    // Half a second apart counts as the same time: the shorter path wins.
    EXPECT_EQ(DuplicateScannerKeepRecommender::best({{"/n/longer-name", 2, 10, 100.0}, {"/n/short", 2, 10, 100.5}}),
              "/n/short");
    // Two seconds apart: the older wins whatever the size and path.
    EXPECT_EQ(DuplicateScannerKeepRecommender::best({{"/n/longer-name", 2, 5, 100.0}, {"/n/short", 2, 10, 102.0}}),
              "/n/longer-name");
    EXPECT_EQ(DuplicateScannerKeepRecommender::best({{"/n/a", 1, 10, 0}, {"/n/b", 3, 10, 500}}), "/n/b");
}

// Path lengths count what a reader sees: an accented letter is one character,
// whether stored precomposed (two bytes) or as a letter and a combining accent.
TEST(DuplicateScannerKeepRecommenderTest, ShorterPathIsCountedInCharactersNotBytes)
{
    struct Case {
        const char* accented;  // three characters, more bytes than "/n/abcd"
        const char* description;
    } const cases[] = {
        {"/n/\u00e9\u00e9\u00e9", "precomposed"},
        {"/n/e\u0301e\u0301e\u0301", "combining accents"},
        {"/n/\u65e5\u672c\u8a9e", "CJK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DuplicateScannerKeepRecommender::best({{"/n/abcd", 2, 10, 100.0}, {c.accented, 2, 10, 100.0}}),
                  c.accented)
            << c.description;
        EXPECT_EQ(DuplicateScannerKeepRecommender::best({{c.accented, 2, 10, 100.0}, {"/n/abcd", 2, 10, 100.0}}),
                  c.accented)
            << c.description;
    }
}

// Dates chained less than a second apart are not a strict order; the choice
// must still be one of the best-scored candidates and never crash or wander.
TEST(DuplicateScannerKeepRecommenderTest, ChainedDatesWithinToleranceStillGiveOneBestScoredChoice)
{
    std::vector<Scored> candidates;
    for (int i = 0; i < 200; ++i)
        candidates.push_back({"/n/" + std::string(size_t(1 + (i * 7) % 13), 'x'), i % 3 == 0 ? 3 : 2, 100 + i % 5,
                              1000.0 + 0.6 * i});
    const auto chosen = DuplicateScannerKeepRecommender::best(candidates);
    ASSERT_TRUE(chosen.has_value());
    int score = 0;
    for (const Scored& c : candidates)
        if (c.path == *chosen)
            score = c.score;
    EXPECT_EQ(score, 3);
}

} // namespace
