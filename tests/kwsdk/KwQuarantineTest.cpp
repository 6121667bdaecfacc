// The quarantine library through dlopen: items come in through the engine's
// quarantine action, then are listed, restored and deleted.

#include "support/HostileContents.h"
#include "support/kwsdk/KwSdkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

using namespace kwsdktest;

namespace {

// One enumerated item, copied out of the library's QuarEnumItem so it can be released at once
// while the test still compares the fields. threatName is empty when the item carried no threat
// name.
struct Item {
    std::string id;
    std::string path;
    std::optional<std::string> threatName;
    int32_t status;
    int64_t time;
    uint64_t size;
};

// Each test gets fresh copies of both libraries and a temporary folder, with the store at
// folder/quarantine. The engine loads definitions from a copy of the shipped test set. handle is
// used by every helper and is replaced in the leftovers test.
class QuarantineTest : public ::testing::Test {
protected:
    Library scan{"libkwscan.dylib"};
    Library quar{"libkwquar.dylib"};
    TemporaryFolder folder;
    // Relies on folder being declared above it, because members are initialised in declaration
    // order.
    std::string store = folder.file("quarantine");
    KwQuarantine* handle = nullptr;

    // The quarantine handle must exist and have its folder set before the engine is initialised,
    // because its address goes into params2.pQuarHandle. A failed ASSERT here returns from SetUp,
    // and the test body is skipped.
    void SetUp() override
    {
        const KwQuarCreateParams params{12, 0, 0};
        ASSERT_EQ(quar.get<QuarCreateEx_t>("QuarCreateEx")(&handle, &params), KW_OK);
        ASSERT_EQ(quar.get<QuarSetStringOption_t>("QuarSetStringOption")(handle, KW_QUAR_OPT_FOLDER, store.c_str()),
                  KW_OK);
        fs::create_directories(folder.file("definitions"));
        fs::copy_file(shippedFeedDir() + "/testset.kwdb", folder.file("definitions/testset.kwdb"));
        KwInitializeParams params2{};
        // The engine refuses other sizes: the engine tests show 152 rejected with an error naming
        // 160 bytes.
        params2.nStructSize = 160;
        params2.pQuarHandle = handle;
        params2.quarMaxFileSize = -1;
        char error[KW_ERROR_BUFFER_SIZE] = {};
        // error is zero-filled, so streaming it after a failure prints the library's message, or
        // nothing if there is none.
        ASSERT_EQ(scan.get<ThreatScanner_InitializeEx_t>("ThreatScanner_InitializeEx")(
                      folder.file("definitions").c_str(), error, &params2),
                  KW_OK)
            << error;
    }

    // The engine, which was given handle at initialisation, is shut down before that handle is
    // deleted.
    void TearDown() override
    {
        scan.get<ThreatScanner_Uninitialize_t>("ThreatScanner_Uninitialize")();
        quar.get<QuarDelete_t>("QuarDelete")(handle);
    }

    // Scans `path` and answers its detection with a quarantine move.
    void quarantine(const std::string& path)
    {
        // Each call makes its own scanner instance and destroys it before returning, so the
        // callback's context never outlives outcome.
        KwScannerInstance* instance = nullptr;
        ASSERT_EQ(scan.get<ThreatScanner_CreateInstance_t>("ThreatScanner_CreateInstance")(&instance), KW_OK);
        int32_t outcome = -1;
        // A lambda without captures converts to the plain function pointer the C API takes, so
        // state reaches it only through context. The infected report is answered with a move, and
        // the follow-up report's status, the outcome of that move, lands in outcome.
        auto callback = [](const KwScanObjectRecord* record, int32_t* action, void* context) {
            if (record->nStatus == KW_STATUS_INFECTED)
                *action = KW_ACTION_QUARANTINE_MOVE;
            else
                *static_cast<int32_t*>(context) = record->nStatus;
        };
        scan.get<ThreatScanner_SetScanCallback2_t>("ThreatScanner_SetScanCallback2")(instance, callback, &outcome);
        EXPECT_EQ(scan.get<ThreatScanner_ScanPath_t>("ThreatScanner_ScanPath")(instance, 0, path.c_str(), nullptr),
                  KW_OK);
        scan.get<ThreatScanner_DestroyInstance_t>("ThreatScanner_DestroyInstance")(instance);
        // outcome stays -1 if no follow-up report came, so this also fails when the file was never
        // detected.
        EXPECT_EQ(outcome, KW_STATUS_MOVED);
    }

    // Each item is copied and released before the next is fetched. The loop ends on the first
    // result other than KW_OK, whether the store is exhausted or an error occurred, and the
    // enumeration is deleted in either case.
    std::vector<Item> list()
    {
        KwQuarEnum* enumeration = nullptr;
        EXPECT_EQ(quar.get<QuarEnumCreate_t>("QuarEnumCreate")(handle, &enumeration), KW_OK);
        std::vector<Item> items;
        QuarEnumItem* item = nullptr;
        while (quar.get<QuarEnumNext_t>("QuarEnumNext")(enumeration, &item) == KW_OK) {
            // A null threat name becomes nullopt instead of constructing a std::string from a null
            // pointer.
            items.push_back({item->szQuarId, item->szOriginalPath,
                             item->szThreatName ? std::optional<std::string>(item->szThreatName) : std::nullopt,
                             item->nScanStatus, item->tQuarantineTime, item->nFileSize});
            quar.get<QuarReleaseData_t>("QuarReleaseData")(handle, item);
        }
        quar.get<QuarEnumDelete_t>("QuarEnumDelete")(handle, enumeration);
        return items;
    }

    // Restore and delete both go through QuarRestoreFile, selected by mode. The delete calls in
    // these tests pass an empty path.
    int32_t act(const std::string& id, const std::string& path, int32_t mode)
    {
        return quar.get<QuarRestoreFile_t>("QuarRestoreFile")(handle, id.c_str(), path.c_str(), mode, 0);
    }
};

TEST_F(QuarantineTest, QuarantinesListsAndRestoresAFile)
{
    const std::string path = folder.file("downloads/tool");
    writeFile(path, standardTestFile(), 0750);
    // Last changed long ago, to the nanosecond.
    const timespec modified{1'500'000'000, 123'456'789};
    // UTIME_OMIT leaves the access time alone, so only the modification time is set, down to the
    // nanosecond, for the restore to bring back.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // Taken before quarantining, so the recorded quarantine time must be at or after it. time()
    // has whole-second resolution, which GE tolerates.
    const auto before = std::time(nullptr);
    quarantine(path);
    EXPECT_FALSE(fs::exists(path));

    const auto items = list();
    ASSERT_EQ(items.size(), 1u);
    // Ids are 32 characters long; the id test below shows they must be lowercase hex.
    EXPECT_EQ(items[0].id.size(), 32u);
    EXPECT_EQ(items[0].path, path); // as it was scanned
    EXPECT_EQ(items[0].threatName, "Test.File.AntivirusStandard");
    EXPECT_EQ(items[0].status, KW_STATUS_INFECTED);
    EXPECT_EQ(items[0].size, standardTestFile().size());
    EXPECT_GE(items[0].time, before);

    // Restoring to the original path works because the move left nothing there.
    EXPECT_EQ(act(items[0].id, items[0].path, KW_QUAR_MODE_RESTORE), KW_OK);
    EXPECT_EQ(readFile(path), standardTestFile());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The file's own 0750 mode must come back, not the non-executable mode its stored copy has.
    EXPECT_EQ(status.st_mode & 0777, 0750u);
    EXPECT_EQ(status.st_mtim.tv_sec, modified.tv_sec);
    EXPECT_EQ(status.st_mtim.tv_nsec, modified.tv_nsec);
    // A successful restore removes the item from the store.
    EXPECT_TRUE(list().empty());
}

TEST_F(QuarantineTest, StoredCopiesNeitherRunNorMatchAgain)
{
    writeFile(folder.file("a"), standardTestFile(), 0755);
    quarantine(folder.file("a"));

    KwScannerInstance* instance = nullptr;
    ASSERT_EQ(scan.get<ThreatScanner_CreateInstance_t>("ThreatScanner_CreateInstance")(&instance), KW_OK);
    int detections = 0;
    scan.get<ThreatScanner_SetScanCallback2_t>("ThreatScanner_SetScanCallback2")(
        instance, [](const KwScanObjectRecord*, int32_t*, void* count) { ++*static_cast<int*>(count); }, &detections);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(store)) {
        ++files;
        EXPECT_EQ(readFile(entry.path()).find(standardTestFile()), std::string::npos);
        struct stat status {};
        ASSERT_EQ(::stat(entry.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0111, 0u) << entry.path();
        scan.get<ThreatScanner_ScanPath_t>("ThreatScanner_ScanPath")(instance, 0, entry.path().c_str(), nullptr);
    }
    scan.get<ThreatScanner_DestroyInstance_t>("ThreatScanner_DestroyInstance")(instance);
    EXPECT_EQ(files, 2); // the content and its metadata; no temporary file is left
    EXPECT_EQ(detections, 0);
}

TEST_F(QuarantineTest, RestoreNeverOverwritesNorFollowsALink)
{
    const std::string path = folder.file("place/file");
    writeFile(path, standardTestFile());
    quarantine(path);
    const std::string id = list().at(0).id;

    writeFile(path, "newer file");
    // An existing regular file at the target blocks the restore and is left unchanged.
    EXPECT_EQ(act(id, path, KW_QUAR_MODE_RESTORE), KW_E_EXISTS);
    EXPECT_EQ(readFile(path), "newer file");

    fs::remove(path);
    // A dangling link at the target also counts as existing, so nothing is written through it into
    // elsewhere.
    fs::create_symlink(folder.file("elsewhere"), path);
    EXPECT_EQ(act(id, path, KW_QUAR_MODE_RESTORE), KW_E_EXISTS);
    EXPECT_FALSE(fs::exists(folder.file("elsewhere")));

    fs::create_directories(folder.file("real-folder"));
    fs::create_directory_symlink(folder.file("real-folder"), folder.file("linked-folder"));
    // A folder link inside the target path gets its own refusal code, and nothing appears in the
    // folder it points to.
    EXPECT_EQ(act(id, folder.file("linked-folder/file"), KW_QUAR_MODE_RESTORE), KW_E_LINK_REFUSED);
    EXPECT_TRUE(fs::is_empty(folder.file("real-folder")));

    // Every refusal kept the item; a missing folder is made again.
    EXPECT_EQ(list().size(), 1u);
    // Both missing parent levels, gone and again, are created.
    EXPECT_EQ(act(id, folder.file("gone/again/file"), KW_QUAR_MODE_RESTORE), KW_OK);
    EXPECT_EQ(readFile(folder.file("gone/again/file")), standardTestFile());
}

TEST_F(QuarantineTest, IdsAreCheckedBeforeTheyBecomePaths)
{
    writeFile(folder.file("victim.json"), "{}");
    // Each id breaks one rule: empty, a climb out of the store, uppercase hex, 16 characters, a
    // non-hex g, a trailing slash. Together they show ids must be exactly 32 lowercase hex digits.
    for (const std::string id : {"", "../victim", "ABCDEF0123456789ABCDEF0123456789", "0123456789abcdef",
                                 "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef/"}) {
        // Both modes must refuse before touching any file. victim.json sits where "../victim" plus
        // ".json" would land if the id were joined to the store path unchecked.
        EXPECT_EQ(act(id, folder.file("x"), KW_QUAR_MODE_DELETE), KW_E_INVALID_ARG) << id;
        EXPECT_EQ(act(id, folder.file("x"), KW_QUAR_MODE_RESTORE), KW_E_INVALID_ARG) << id;
    }
    // A well-formed id with no item gives KW_E_NOT_FOUND, which separates the syntax check from
    // the lookup.
    EXPECT_EQ(act("0123456789abcdef0123456789abcdef", "", KW_QUAR_MODE_DELETE), KW_E_NOT_FOUND);
    EXPECT_TRUE(fs::exists(folder.file("victim.json")));
}

TEST_F(QuarantineTest, DeleteRemovesTheItemAndDamagedMetadataIsLeftOut)
{
    writeFile(folder.file("one"), standardTestFile());
    writeFile(folder.file("two"), standardTestFile());
    quarantine(folder.file("one"));
    quarantine(folder.file("two"));
    auto items = list();
    ASSERT_EQ(items.size(), 2u);

    EXPECT_EQ(act(items[0].id, "", KW_QUAR_MODE_DELETE), KW_OK);
    // A second delete of the same id finds nothing.
    EXPECT_EQ(act(items[0].id, "", KW_QUAR_MODE_DELETE), KW_E_NOT_FOUND);
    // Mode 3 is refused, and the count of one that follows shows the item survives it.
    EXPECT_EQ(act(items[1].id, "", 3), KW_E_UNSUPPORTED);
    ASSERT_EQ(list().size(), 1u);

    // Metadata sits beside the content as <id>.json in the store. Corrupting it hides the item
    // from the list, and restore reports KW_E_INTEGRITY without recreating the original file.
    writeFile(store + "/" + items[1].id + ".json", "{ not json");
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(act(items[1].id, items[1].path, KW_QUAR_MODE_RESTORE), KW_E_INTEGRITY);
    EXPECT_FALSE(fs::exists(items[1].path));
}

// Whatever an item's metadata holds (edited, cut short, planted, noise), the
// list and a restore end in a clear answer: the item is left out and cannot
// be restored (KW_E_INTEGRITY), its stored copy stays, and every other item
// stays listed. A format of another type (null, a string) once threw out of
// the library and ended the host program.
TEST_F(QuarantineTest, AnyMetadataContentLeavesThatItemOutAndKeepsTheOthers)
{
    writeFile(folder.file("one"), standardTestFile());
    writeFile(folder.file("two"), standardTestFile());
    quarantine(folder.file("one"));
    quarantine(folder.file("two"));
    const auto items = list();
    ASSERT_EQ(items.size(), 2u);
    const std::string metadata = store + "/" + items[0].id + ".json";
    // The intact metadata is kept, both as the seed for the variants and to write back at the end.
    const std::string sample = readFile(metadata);
    const auto listedAs = [&](const std::vector<Item>& listed, const std::string& id) {
        return std::any_of(listed.begin(), listed.end(), [&](const Item& item) { return item.id == id; });
    };

    for (const testsupport::HostileContents& variant : testsupport::hostileJsonContents(sample, 64 * 1024 + 1)) {
        SCOPED_TRACE(variant.name);
        writeFile(metadata, variant.bytes, 0600);
        const auto listed = list();
        EXPECT_TRUE(listedAs(listed, items[1].id)) << "the other item stays";
        // A variant the library still accepts may stay listed; only an item left out of the list
        // must refuse its restore.
        if (!listedAs(listed, items[0].id))
            EXPECT_EQ(act(items[0].id, items[0].path, KW_QUAR_MODE_RESTORE), KW_E_INTEGRITY);
        // No variant may lead to the original path being written.
        EXPECT_FALSE(fs::exists(items[0].path));
    }
    // Putting the saved metadata back and seeing two items proves the content file survived every
    // variant.
    writeFile(metadata, sample, 0600);
    EXPECT_EQ(list().size(), 2u) << "the stored copy was kept throughout";
}

TEST_F(QuarantineTest, GetDataAndDeleteAll)
{
    writeFile(folder.file("one"), standardTestFile());
    quarantine(folder.file("one"));
    const auto id = list().at(0).id;
    QuarEnumItem* item = nullptr;
    // A single item is looked up by id, and the record it returns is released the same way as an
    // enumerated one.
    ASSERT_EQ(quar.get<QuarGetData_t>("QuarGetData")(handle, id.c_str(), &item), KW_OK);
    EXPECT_EQ(std::string(item->szQuarId), id);
    quar.get<QuarReleaseData_t>("QuarReleaseData")(handle, item);
    EXPECT_EQ(quar.get<QuarDeleteAllItems_t>("QuarDeleteAllItems")(handle), KW_OK);
    EXPECT_TRUE(list().empty());
    // Deleting all items leaves the store folder itself empty, metadata included.
    EXPECT_TRUE(fs::is_empty(store));
}

TEST_F(QuarantineTest, ANameThatIsNotUtf8IsKeptAsItsBytes)
{
    // The bytes \xff\xfe are not valid UTF-8.
    const std::string path = folder.file("downloads/bad-\xff\xfe-name");
    writeFile(path, standardTestFile());
    quarantine(path);
    EXPECT_FALSE(fs::exists(path));

    const auto items = list();
    ASSERT_EQ(items.size(), 1u);
    // The listed path holds the original bytes exactly.
    EXPECT_EQ(items[0].path, path);
    // The metadata stays JSON that any reader accepts.
    const std::string metadata = readFile(store + "/" + items[0].id + ".json");
    // The JSON holds a readable form of the name rather than the raw invalid bytes, yet the
    // restore below still uses the original bytes.
    EXPECT_NE(metadata.find("bad-\xef\xbf\xbd"), std::string::npos) << metadata;

    EXPECT_EQ(act(items[0].id, items[0].path, KW_QUAR_MODE_RESTORE), KW_OK);
    EXPECT_EQ(readFile(path), standardTestFile());
}

// The application keeps its store in $XDG_DATA_HOME/Redivodivi/quarantine. A
// link in place of the application's folder would put every quarantined copy
// somewhere else: the store refuses it and makes nothing there.
TEST_F(QuarantineTest, AStoreBelowTheDataHomeIsNeverReachedThroughALink)
{
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Saved so it can be restored at the end, because setenv changes the variable for the whole
    // process, including later tests.
    const std::string saved = previous ? previous : "";
    fs::create_directories(folder.file("data"));
    fs::create_directories(folder.file("elsewhere"));
    // The application's folder under the data home is a link to elsewhere.
    fs::create_directory_symlink(folder.file("elsewhere"), folder.file("data/Redivodivi"));
    ::setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);

    KwQuarantine* linked = nullptr;
    const KwQuarCreateParams params{12, 0, 0};
    ASSERT_EQ(quar.get<QuarCreateEx_t>("QuarCreateEx")(&linked, &params), KW_OK);
    const std::string linkedStore = folder.file("data/Redivodivi/quarantine");
    EXPECT_EQ(quar.get<QuarSetStringOption_t>("QuarSetStringOption")(linked, KW_QUAR_OPT_FOLDER, linkedStore.c_str()),
              KW_E_LINK_REFUSED);
    EXPECT_TRUE(fs::is_empty(folder.file("elsewhere")));

    const std::string plainStore = folder.file("data/Other/quarantine");
    EXPECT_EQ(quar.get<QuarSetStringOption_t>("QuarSetStringOption")(linked, KW_QUAR_OPT_FOLDER, plainStore.c_str()),
              KW_OK);
    // A path with no link in it is accepted, and setting it creates the store folder.
    EXPECT_TRUE(fs::is_directory(plainStore));
    quar.get<QuarDelete_t>("QuarDelete")(linked);
    if (previous)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(QuarantineTest, LeftoversOfAnInterruptedQuarantineGoWhenNoOtherStoreIsOpen)
{
    writeFile(folder.file("kept"), standardTestFile());
    quarantine(folder.file("kept"));
    const std::string id = list().at(0).id;
    const std::string orphan = "0123456789abcdef0123456789abcdef";
    // Two leftover shapes: a data file for an id with no metadata, and a hidden temporary metadata
    // file.
    const std::vector<std::string> leftovers = {orphan + ".data", "." + orphan + ".json.1a2b3c4d.tmp"};
    // These must survive: the kept item's data and metadata, a file not named like an item, and a
    // .data file whose name is not a 32-digit id.
    const std::vector<std::string> others = {id + ".data", id + ".json", "notes.txt", "ffff.data"};
    for (const auto& name : leftovers)
        writeFile(store + "/" + name, "half written");
    writeFile(store + "/notes.txt", "not the store's");
    writeFile(store + "/ffff.data", "not an item's");

    // Makes a new handle on the same store. Cleanup happens when the folder is set, as the checks
    // after each call show.
    const auto reopen = [&] {
        KwQuarantine* fresh = nullptr;
        const KwQuarCreateParams params{12, 0, 0};
        EXPECT_EQ(quar.get<QuarCreateEx_t>("QuarCreateEx")(&fresh, &params), KW_OK);
        EXPECT_EQ(quar.get<QuarSetStringOption_t>("QuarSetStringOption")(fresh, KW_QUAR_OPT_FOLDER, store.c_str()),
                  KW_OK);
        return fresh;
    };
    // While the store is open elsewhere, a data file without metadata may be
    // an item being written: it stays.
    KwQuarantine* second = reopen();
    for (const auto& name : leftovers)
        EXPECT_TRUE(fs::exists(store + "/" + name)) << name;
    quar.get<QuarDelete_t>("QuarDelete")(second);

    // The fixture's handle is closed first, so the reopened one is the only open store. Putting it
    // back in handle lets TearDown delete it.
    quar.get<QuarDelete_t>("QuarDelete")(handle);
    handle = reopen();
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(store + "/" + name)) << name;
    for (const auto& name : others)
        EXPECT_TRUE(fs::exists(store + "/" + name)) << name;
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(act(id, folder.file("kept"), KW_QUAR_MODE_RESTORE), KW_OK);
}

TEST_F(QuarantineTest, AFifoOrDeviceInTheStoreNeverHangsIt)
{
    writeFile(folder.file("one"), standardTestFile());
    quarantine(folder.file("one"));
    const std::string id = list().at(0).id;
    const std::string fifoId = "0123456789abcdef0123456789abcdef";
    // A fifo stands as the metadata of a made-up id, and the kept item's data file is replaced by
    // another fifo. Opening either one to read could block.
    ASSERT_EQ(::mkfifo((store + "/" + fifoId + ".json").c_str(), 0600), 0);
    fs::remove(store + "/" + id + ".data");
    ASSERT_EQ(::mkfifo((store + "/" + id + ".data").c_str(), 0600), 0);
    const std::vector<std::string> fifos = {store + "/" + fifoId + ".json", store + "/" + id + ".data"};

    // Only the kept item, whose metadata is intact, is listed; the fifo metadata is left out.
    EXPECT_EQ(callWithin(10, fifos, [&] { return int32_t(list().size()); }), 1);
    // Data that is a fifo, not a regular file, makes the restore fail integrity and writes nothing
    // to the original path.
    EXPECT_EQ(callWithin(10, fifos, [&] { return act(id, folder.file("one"), KW_QUAR_MODE_RESTORE); }),
              KW_E_INTEGRITY);
    EXPECT_FALSE(fs::exists(folder.file("one")));
}

} // namespace
