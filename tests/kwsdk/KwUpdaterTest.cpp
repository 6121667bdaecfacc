// The definitions updater through dlopen, fed from a folder (file://) and
// from a local HTTPS server whose test CA is made for the run.

#include "support/HostileContents.h"
#include "support/kwsdk/KwSdkTestSupport.h"
#include "support/kwsdk/TestFeedServer.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace kwsdktest;

namespace {

struct Event {
    int32_t code;
    std::string text;
    int64_t value = 0;
};

std::string sha256Hex(const std::string& data)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 15]);
    }
    return hex;
}

class UpdaterTest : public ::testing::Test {
protected:
    // The fields are built in declaration order, so `folder` exists before `definitions` asks it
    // for the path of app/definitions inside the test's temporary folder.
    Library library{"libkwupdatesdk.dylib"};
    TemporaryFolder folder;
    std::string definitions = folder.file("app/definitions");
    std::vector<Event> events;

    // Every test starts with an empty definitions folder. Tests that need files already installed
    // write them in before calling update().
    void SetUp() override { fs::create_directories(definitions); }

    // The data pointer's type depends on the event code. FILE_BEGIN and INVALID_FILE carry a C
    // string, FILES_TO_INSTALL and VERSION carry an int32_t, and any other code with data is read
    // as an int64_t. `context` is the fixture itself, set through KW_UPD_CALLBACK_CTX, so every
    // event of a run lands in `events` in arrival order.
    static int32_t callback(int32_t code, void* data, void* context)
    {
        // `value` stays 0 and `text` stays empty when the library passes no data.
        Event event{code, {}};
        if (data && (code == KW_UPD_EVT_FILE_BEGIN || code == KW_UPD_EVT_INVALID_FILE))
            event.text = static_cast<const char*>(data);
        else if (data && (code == KW_UPD_EVT_FILES_TO_INSTALL || code == KW_UPD_EVT_VERSION))
            event.value = *static_cast<int32_t*>(data);
        else if (data)
            event.value = *static_cast<int64_t*>(data);
        static_cast<UpdaterTest*>(context)->events.push_back(event);
        return 0;
    }

    // One update run like the application's; returns PerformUpdate's result
    // and, when files arrived, PerformInstall's through `installResult`.
    int32_t update(const std::string& server, const std::string& caFile = {}, int32_t* installResult = nullptr)
    {
        // Clearing first makes filesToInstall() and sawEvent() see only this run, even when a test
        // calls update() twice.
        events.clear();
        // Each run builds a fresh updater and destroys it at the end, so nothing but the files on
        // disk carries from one run to the next.
        auto updater = library.get<KWUpdSdkCreate_t>("KWUpdSdkCreate")();
        auto setOption = library.get<KWUpdSdkSetOption_t>("KWUpdSdkSetOption");
        EXPECT_EQ(setOption(updater, KW_UPD_SERVER, server.c_str()), KW_OK);
        EXPECT_EQ(setOption(updater, KW_UPD_LOCAL_PATH, definitions.c_str()), KW_OK);
        EXPECT_EQ(setOption(updater, KW_UPD_CALLBACK, reinterpret_cast<const void*>(&callback)), KW_OK);
        EXPECT_EQ(setOption(updater, KW_UPD_CALLBACK_CTX, this), KW_OK);
        // Without a CA file the updater uses its default trust. The HTTPS test relies on that
        // default rejecting the test CA.
        if (!caFile.empty())
            EXPECT_EQ(setOption(updater, KW_UPD_CA_INFO, caFile.c_str()), KW_OK);
        const int32_t result = library.get<KWUpdSdkPerformUpdate_t>("KWUpdSdkPerformUpdate")(updater);
        // This has to be read after PerformUpdate returns, because the count only arrives through
        // the callback during that call.
        const int64_t toInstall = filesToInstall();
        // Install runs only after a successful update that reported a positive count. A run that
        // finds nothing new reports NO_UPDATE and no FILES_TO_INSTALL, so the count is 0 and
        // install is skipped.
        if (result == KW_OK && toInstall > 0) {
            const int32_t installed = library.get<KWUpdSdkPerformInstall_t>("KWUpdSdkPerformInstall")(updater);
            if (installResult)
                *installResult = installed;
            // The install result is checked even when the caller passed no `installResult`.
            EXPECT_EQ(installed, KW_OK);
        }
        // EXPECT failures above do not return early, so the updater is destroyed on every path
        // through this method.
        library.get<KWUpdSdkDestroy_t>("KWUpdSdkDestroy")(updater);
        return result;
    }

    // Returns the first FILES_TO_INSTALL value, or 0 when no such event came. The count covers
    // downloads and retirements together, for example 2 for one new file plus one removed file.
    int64_t filesToInstall() const
    {
        for (const auto& event : events) {
            if (event.code == KW_UPD_EVT_FILES_TO_INSTALL)
                return event.value;
        }
        return 0;
    }

    bool sawEvent(int32_t code) const
    {
        return std::any_of(events.begin(), events.end(), [&](const Event& event) { return event.code == code; });
    }

    // Nothing but the definitions folder may be left beside it.
    void expectNoStagingLeft() const
    {
        // Only entry names are compared. An app folder holding just `definitions` passes, and any
        // staging file or folder beside it fails with its name in the message.
        for (const auto& entry : fs::directory_iterator(folder.file("app")))
            EXPECT_EQ(entry.path().filename(), "definitions");
    }

    // Writes each file into folder/<name> and a manifest with format 1 and version 7 that lists
    // them in std::map order, sorted by name. For {"a.kwdb","content"} the entry is name a.kwdb,
    // size 7 and the SHA-256 of "content". An entry in `publishedDigests` replaces the computed
    // digest for that file only.
    std::string makeFeed(const std::string& name, const std::map<std::string, std::string>& files,
                         const std::map<std::string, std::string>& publishedDigests = {})
    {
        const std::string feed = folder.file(name);
        std::string entries;
        for (const auto& [file, contents] : files) {
            writeFile(feed + "/" + file, contents);
            const auto digest = publishedDigests.count(file) ? publishedDigests.at(file) : sha256Hex(contents);
            // A comma goes before every entry except the first, which keeps the array valid for
            // any count, including zero files.
            entries += std::string(entries.empty() ? "" : ",") + "{\"name\":\"" + file
                + "\",\"size\":" + std::to_string(contents.size()) + ",\"sha256\":\"" + digest + "\"}";
        }
        writeFile(feed + "/manifest.json", "{\"format\":1,\"version\":7,\"files\":[" + entries + "]}");
        return feed;
    }
};

// Progress events are dropped before the sequence is compared, so only the order of the other
// events is fixed.
TEST_F(UpdaterTest, InstallsTheShippedFeedFromAFolderThenFindsNothingNew)
{
    ASSERT_EQ(update("file://" + shippedFeedDir()), KW_OK);
    std::vector<int32_t> codes;
    for (const auto& event : events) {
        if (event.code != KW_UPD_EVT_PROGRESS)
            codes.push_back(event.code);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{KW_UPD_EVT_STARTED, KW_UPD_EVT_VERSION, KW_UPD_EVT_TOTAL_SIZE,
                                           KW_UPD_EVT_FILE_BEGIN, KW_UPD_EVT_FILE_DONE, KW_UPD_EVT_FILES_TO_INSTALL,
                                           KW_UPD_EVT_DONE}));
    // This indexes the unfiltered `events`. It relies on the first three events being STARTED,
    // VERSION and TOTAL_SIZE with no PROGRESS among them.
    EXPECT_EQ(events[3].text, "testset.kwdb");
    EXPECT_EQ(filesToInstall(), 1);
    EXPECT_EQ(readFile(definitions + "/testset.kwdb"), readFile(shippedFeedDir() + "/testset.kwdb"));
    expectNoStagingLeft();

    // The second run sees that the installed file already matches the feed, so it reports
    // NO_UPDATE and update() skips PerformInstall.
    ASSERT_EQ(update("file://" + shippedFeedDir()), KW_OK);
    EXPECT_TRUE(sawEvent(KW_UPD_EVT_NO_UPDATE));
    EXPECT_FALSE(sawEvent(KW_UPD_EVT_FILES_TO_INSTALL));
}

TEST_F(UpdaterTest, ReplacesChangedFilesAndRetiresOnesNoLongerPublished)
{
    // Three files exist before the run: old.kwdb, which the feed no longer publishes, keep.kwdb,
    // which matches the feed byte for byte, and notes.txt, which is not a .kwdb file.
    writeFile(definitions + "/old.kwdb", "pattern 1 infected none 41424344 Old\n");
    writeFile(definitions + "/keep.kwdb", "pattern 1 infected none 45464748 Keep\n");
    writeFile(definitions + "/notes.txt", "not a definitions file");
    const auto feed = makeFeed("feed", {{"keep.kwdb", "pattern 1 infected none 45464748 Keep\n"},
                                        {"new.kwdb", "pattern 1 infected none 494a4b4c New\n"}});
    ASSERT_EQ(update("file://" + feed), KW_OK);
    // new.kwdb counts as a download and old.kwdb as a retirement. The unchanged keep.kwdb adds
    // nothing to the count, and notes.txt is left alone.
    EXPECT_EQ(filesToInstall(), 2); // one download, one retirement
    EXPECT_TRUE(fs::exists(definitions + "/new.kwdb"));
    EXPECT_FALSE(fs::exists(definitions + "/old.kwdb"));
    EXPECT_TRUE(fs::exists(definitions + "/keep.kwdb"));
    EXPECT_TRUE(fs::exists(definitions + "/notes.txt"));
}

// Whatever a feed's manifest holds (edited, cut short, noise, swollen), an
// update ends in a clear code, and one that fails changes nothing installed.
// A format of another type (a string, null) once threw out of the library
// and ended the host program.
TEST_F(UpdaterTest, AnyManifestContentEndsInAClearAnswerAndAFailureChangesNothing)
{
    const std::string current = "pattern 1 infected none 41424344 Current\n";
    const auto feed = makeFeed("feed", {{"a.kwdb", "pattern 1 infected none 45464748 A\n"}});
    const std::string sample = readFile(feed + "/manifest.json");
    for (const testsupport::HostileContents& variant : testsupport::hostileJsonContents(sample, 1024 * 1024 + 1)) {
        SCOPED_TRACE(variant.name);
        // The definitions folder is rebuilt for every variant, so each check starts from exactly
        // current.kwdb with known contents.
        fs::remove_all(definitions);
        writeFile(definitions + "/current.kwdb", current);
        writeFile(feed + "/manifest.json", variant.bytes);
        // A variant that still parses as a valid manifest may succeed. Only failures are checked
        // for leaving the installed set untouched.
        if (update("file://" + feed) == KW_OK)
            continue;
        expectNoStagingLeft();
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(definitions))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"current.kwdb"});
        EXPECT_EQ(readFile(definitions + "/current.kwdb"), current);
    }
}

TEST_F(UpdaterTest, RejectsTamperedOrUnsafeFeedsAndChangesNothing)
{
    writeFile(definitions + "/current.kwdb", "pattern 1 infected none 41424344 Current\n");
    // The tampered case publishes this digest in place of the one makeFeed would compute for
    // "content".
    const std::string wrongDigest(64, '0');
    struct Case {
        std::string feed;
        int32_t result;
        int32_t event;
    };
    const std::vector<Case> cases = {
        {makeFeed("tampered", {{"a.kwdb", "content"}}, {{"a.kwdb", wrongDigest}}), KW_E_INTEGRITY,
         KW_UPD_EVT_INVALID_FILE},
        {makeFeed("escape", {{"a.kwdb", "content"}}), KW_OK, 0}, // patched below to name "../escape.kwdb"
        {makeFeed("hidden", {{"a.kwdb", "content"}}), KW_OK, 0},
        {folder.file("no-feed-here"), KW_E_SERVER, KW_UPD_EVT_HTTP_404},
    };
    // Size 7 and the digest of "content" match the real file, so the relative path in the name is
    // the only thing that differs from a valid entry.
    writeFile(cases[1].feed + "/manifest.json",
              "{\"format\":1,\"version\":1,\"files\":[{\"name\":\"../escape.kwdb\",\"size\":7,\"sha256\":\""
                  + sha256Hex("content") + "\"}]}");
    // Same as the escape manifest, except the name starts with a dot.
    writeFile(cases[2].feed + "/manifest.json",
              "{\"format\":1,\"version\":1,\"files\":[{\"name\":\".hidden\",\"size\":7,\"sha256\":\""
                  + sha256Hex("content") + "\"}]}");
    // A file longer than its manifest says is cut off and refused.
    const auto longer = makeFeed("longer", {{"a.kwdb", "content"}});
    // The manifest still says 7 bytes, but the file now holds 16, so the download goes past the
    // published size and is refused as KW_E_TOO_LARGE.
    writeFile(longer + "/a.kwdb", "content and more");

    // Every case runs against the same definitions folder without a reset, so a change left by one
    // case would also fail the checks of every later case.
    for (const auto& [feed, result, event] : std::vector<Case>{
             cases[0], {cases[1].feed, KW_E_BAD_MANIFEST, KW_UPD_EVT_BAD_RESPONSE},
             {cases[2].feed, KW_E_BAD_MANIFEST, KW_UPD_EVT_BAD_RESPONSE}, cases[3],
             {longer, KW_E_TOO_LARGE, KW_UPD_EVT_INVALID_FILE}}) {
        SCOPED_TRACE(feed);
        EXPECT_EQ(update("file://" + feed), result);
        EXPECT_TRUE(sawEvent(event));
        EXPECT_EQ(filesToInstall(), 0);
        expectNoStagingLeft();
        // A write through "../escape.kwdb" could land outside the definitions folder. This checks
        // the temporary folder's root; expectNoStagingLeft covers the app folder.
        EXPECT_FALSE(fs::exists(folder.file("escape.kwdb")));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(definitions))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"current.kwdb"});
    }
}

TEST_F(UpdaterTest, RefusesPlainHttpAndUnknownOptions)
{
    auto updater = library.get<KWUpdSdkCreate_t>("KWUpdSdkCreate")();
    auto setOption = library.get<KWUpdSdkSetOption_t>("KWUpdSdkSetOption");
    // The plain http URL is refused when the option is set, so the updater is left with no server
    // at all.
    EXPECT_EQ(setOption(updater, KW_UPD_SERVER, "http://127.0.0.1:1/feed"), KW_E_INVALID_ARG);
    EXPECT_EQ(setOption(updater, 601, "x"), KW_E_UNSUPPORTED);
    // With no server set, PerformUpdate fails with KW_E_INVALID_ARG. PerformInstall before any
    // successful update reports that nothing is staged.
    EXPECT_EQ(library.get<KWUpdSdkPerformUpdate_t>("KWUpdSdkPerformUpdate")(updater), KW_E_INVALID_ARG);
    EXPECT_EQ(library.get<KWUpdSdkPerformInstall_t>("KWUpdSdkPerformInstall")(updater), KW_E_NOTHING_STAGED);
    library.get<KWUpdSdkDestroy_t>("KWUpdSdkDestroy")(updater);
}

TEST_F(UpdaterTest, DownloadsOverHttpsOnlyFromAServerItTrusts)
{
    // The certificates and the request log live in the test's temporary folder. The server serves
    // the shipped feed and writes each requested path to `requests`.
    const auto certificates = makeTestCertificates(folder.path());
    const auto requests = folder.file("requests.log");
    TestFeedServer server(shippedFeedDir(), certificates, requests);
    ASSERT_TRUE(server.running());

    // No CA file is passed here, so the updater's default trust applies.
    EXPECT_EQ(update(server.url()), KW_E_NETWORK); // the test CA is not trusted by default
    EXPECT_TRUE(sawEvent(KW_UPD_EVT_FAILED));
    EXPECT_FALSE(fs::exists(definitions + "/testset.kwdb"));

    ASSERT_EQ(update(server.url(), certificates.caFile), KW_OK);
    EXPECT_EQ(readFile(definitions + "/testset.kwdb"), readFile(shippedFeedDir() + "/testset.kwdb"));
    // The log holds only these two paths, in this order, after both runs. So the run that failed
    // trust left no request in it, and the trusted run fetched the manifest and then its one file.
    EXPECT_EQ(readFile(requests), "/manifest.json\n/testset.kwdb\n");

    EXPECT_EQ(update(server.url() + "/missing", certificates.caFile), KW_E_SERVER);
    EXPECT_TRUE(sawEvent(KW_UPD_EVT_HTTP_404));

    // The same server by a name its certificate does not carry fails the host check.
    const std::string byName = "https://localhost:" + server.url().substr(server.url().rfind(':') + 1);
    EXPECT_EQ(update(byName, certificates.caFile), KW_E_NETWORK);
    // KW_E_NETWORK without CANNOT_CONNECT shows the connection was made and then failed during
    // verification.
    EXPECT_FALSE(sawEvent(KW_UPD_EVT_CANNOT_CONNECT));
}

TEST_F(UpdaterTest, AStalledServerRunsIntoTheTimeLimit)
{
    const auto certificates = makeTestCertificates(folder.path());
    TestFeedServer server(shippedFeedDir(), certificates, {}, 3000);
    ASSERT_TRUE(server.running());
    events.clear();
    auto updater = library.get<KWUpdSdkCreate_t>("KWUpdSdkCreate")();
    auto setOption = library.get<KWUpdSdkSetOption_t>("KWUpdSdkSetOption");
    const std::string url = server.url();
    setOption(updater, KW_UPD_SERVER, url.c_str());
    setOption(updater, KW_UPD_LOCAL_PATH, definitions.c_str());
    setOption(updater, KW_UPD_CA_INFO, certificates.caFile.c_str());
    setOption(updater, KW_UPD_CALLBACK, reinterpret_cast<const void*>(&callback));
    setOption(updater, KW_UPD_CALLBACK_CTX, this);
    // The timeout is passed as the integer value cast to a pointer, not as a pointer to an
    // integer.
    EXPECT_EQ(setOption(updater, KW_UPD_TIMEOUT_SECONDS, reinterpret_cast<const void*>(intptr_t(1))), KW_OK);
    // With a one-second limit the stalled server makes the update fail with KW_E_NETWORK, and the
    // IO_TIMEOUT event checked below names the cause.
    EXPECT_EQ(library.get<KWUpdSdkPerformUpdate_t>("KWUpdSdkPerformUpdate")(updater), KW_E_NETWORK);
    library.get<KWUpdSdkDestroy_t>("KWUpdSdkDestroy")(updater);
    EXPECT_TRUE(sawEvent(KW_UPD_EVT_IO_TIMEOUT));
    expectNoStagingLeft();
}

// No callback or context is set, so `events` stays empty. That is why install is called directly
// here instead of through update(), which would skip it with a zero count.
TEST_F(UpdaterTest, ACallbackIsOptionalAndSeesNoNullData)
{
    auto updater = library.get<KWUpdSdkCreate_t>("KWUpdSdkCreate")();
    auto setOption = library.get<KWUpdSdkSetOption_t>("KWUpdSdkSetOption");
    const std::string feed = "file://" + shippedFeedDir();
    setOption(updater, KW_UPD_SERVER, feed.c_str());
    setOption(updater, KW_UPD_LOCAL_PATH, definitions.c_str());
    EXPECT_EQ(library.get<KWUpdSdkPerformUpdate_t>("KWUpdSdkPerformUpdate")(updater), KW_OK);
    EXPECT_EQ(library.get<KWUpdSdkPerformInstall_t>("KWUpdSdkPerformInstall")(updater), KW_OK);
    library.get<KWUpdSdkDestroy_t>("KWUpdSdkDestroy")(updater);
    EXPECT_TRUE(fs::exists(definitions + "/testset.kwdb"));
}

// The first two cases are refused as manifests. The other three fail with KW_E_DEFINITIONS after
// download, when the downloaded set cannot be loaded.
TEST_F(UpdaterTest, AnEmptyOrUnloadableSetInstallsNothingAndKeepsTheDefinitionsInUse)
{
    const std::string current = "pattern 1 infected none 41424344 Current\n";
    // Written once and shared by every case, so each case must leave current.kwdb exactly as it
    // was.
    writeFile(definitions + "/current.kwdb", current);
    struct Case {
        std::string name;
        std::map<std::string, std::string> files;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"empty", {}, KW_E_BAD_MANIFEST},
        {"no definitions file", {{"notes.txt", "release notes"}}, KW_E_BAD_MANIFEST},
        // The published hash matches, but the engine could not load it.
        {"unparsable", {{"current.kwdb", "pattern 1 infected none 4142zz44 Broken\n"}}, KW_E_DEFINITIONS},
        {"one good, one bad", {{"current.kwdb", current}, {"new.kwdb", "sha256 1 infected none 41 Short\n"}},
         KW_E_DEFINITIONS},
        {"no signature at all", {{"current.kwdb", "# nothing but a comment\n"}}, KW_E_DEFINITIONS},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The pointer difference is the case's index, so the third case builds "feed-2" and every
        // case gets a feed folder of its own.
        EXPECT_EQ(update("file://" + makeFeed("feed-" + std::to_string(&testCase - cases.data()), testCase.files)),
                  testCase.result);
        EXPECT_EQ(filesToInstall(), 0);
        expectNoStagingLeft();
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(definitions))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"current.kwdb"});
        EXPECT_EQ(readFile(definitions + "/current.kwdb"), current);
    }
}

TEST_F(UpdaterTest, UpdatesADefinitionsFolderThatLinksToAnotherFileSystem)
{
    struct stat here {};
    struct stat shared {};
    // The test only has a point when /dev/shm is on a different device from the temporary folder.
    // It skips when either stat fails or both report the same st_dev.
    if (::stat(folder.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shared) != 0 || here.st_dev == shared.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // mkdtemp fills in the XXXXXX in place, which works because std::string::data() is writable.
    std::string elsewhere = "/dev/shm/kwsdk-definitions-XXXXXX";
    ASSERT_NE(::mkdtemp(elsewhere.data()), nullptr);
    // The custom deleter removes the folder under /dev/shm when the scope ends, including when an
    // ASSERT returns early.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removeAfterwards(
        &elsewhere, [](const std::string* path) { fs::remove_all(*path); });
    const std::string target = elsewhere + "/definitions";
    fs::create_directories(target);
    writeFile(target + "/old.kwdb", "pattern 1 infected none 41424344 Old\n");
    // The empty definitions folder made in SetUp is replaced by a link to a folder on the other
    // file system.
    fs::remove(definitions);
    fs::create_directory_symlink(target, definitions);

    EXPECT_EQ(update("file://" + shippedFeedDir()), KW_OK);
    EXPECT_EQ(readFile(target + "/testset.kwdb"), readFile(shippedFeedDir() + "/testset.kwdb"));
    EXPECT_FALSE(fs::exists(target + "/old.kwdb"));
    // The install must write through the link, not replace it with a real folder.
    EXPECT_TRUE(fs::is_symlink(definitions));
    std::vector<std::string> besideTarget;
    for (const auto& entry : fs::directory_iterator(elsewhere))
        besideTarget.push_back(entry.path().filename());
    // Nothing may be left beside the target on the other file system either.
    EXPECT_EQ(besideTarget, std::vector<std::string>{"definitions"});
    expectNoStagingLeft();
}

// Six cases: the manifest or the definitions file is replaced by a FIFO, by a link to a FIFO, or
// by a link to /dev/zero.
TEST_F(UpdaterTest, FifosAndDevicesInTheFeedFailAtOnce)
{
    const std::string shipped = readFile(shippedFeedDir() + "/testset.kwdb");
    const std::string installed = "pattern 1 infected none 41424344 Installed\n";
    writeFile(definitions + "/testset.kwdb", installed);
    struct Case {
        std::string name;
        std::string replaced; // the feed file made a FIFO or a link
        std::string linkTarget; // empty: a FIFO in its place
    };
    const std::vector<Case> cases = {
        {"manifest is a FIFO", "manifest.json", ""},
        {"manifest links to a FIFO", "manifest.json", "fifo"},
        {"manifest links to /dev/zero", "manifest.json", "/dev/zero"},
        {"definitions file is a FIFO", "testset.kwdb", ""},
        {"definitions file links to a FIFO", "testset.kwdb", "fifo"},
        {"definitions file links to /dev/zero", "testset.kwdb", "/dev/zero"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto feed = makeFeed("feed-" + std::to_string(i), {{"testset.kwdb", shipped}});
        const std::string replaced = feed + "/" + cases[i].replaced;
        fs::remove(replaced);
        // For a link to a FIFO, the FIFO is elsewhere.fifo in the feed. Otherwise the FIFO, if one
        // is made, takes the replaced file's own path.
        const std::string fifo = cases[i].linkTarget == "fifo" ? feed + "/elsewhere.fifo" : replaced;
        if (cases[i].linkTarget.empty() || cases[i].linkTarget == "fifo")
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (!cases[i].linkTarget.empty())
            fs::create_symlink(cases[i].linkTarget == "fifo" ? fifo : cases[i].linkTarget, replaced);

        // The run goes through callWithin with a limit of 10. An empty result means the update did
        // not return in time.
        const auto result = callWithin(10, {fifo}, [&] { return update("file://" + feed); });
        ASSERT_TRUE(result) << "the update hung";
        // Any failure code is accepted; the checks are that the run ends and that the installed
        // file is untouched.
        EXPECT_NE(*result, KW_OK);
        EXPECT_EQ(readFile(definitions + "/testset.kwdb"), installed);
        expectNoStagingLeft();
    }
}

} // namespace
