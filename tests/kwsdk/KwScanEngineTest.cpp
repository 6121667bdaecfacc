// The engine library driven through dlopen, as the application drives it.

#include "support/kwsdk/KwSdkTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

using namespace kwsdktest;

namespace {

// One callback record copied field by field, so the tests can read it after the callback has
// returned. threatName is empty when the record has no name.
struct Report {
    std::string path;
    int32_t status;
    int32_t threatType;
    std::string threatName;
    uint32_t structSize = 0;
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Each test gets an instance whose callback records every report, with the fixture as context.
// answer picks the action for a detection and defaults to none.
class ScanEngineTest : public ::testing::Test {
protected:
    Library scan{"libkwscan.dylib"};
    Library quar{"libkwquar.dylib"};
    TemporaryFolder folder;
    std::string definitions = folder.file("definitions");
    KwQuarantine* quarantine = nullptr;
    KwScannerInstance* instance = nullptr;
    std::vector<Report> reports;
    // Consulted only for infected or suspicious reports. Tests replace it before they scan.
    std::function<int32_t(const Report&)> answer = [](const Report&) { return KW_ACTION_NONE; };

    // The quarantine handle is created first because initialize passes it to the engine.
    void SetUp() override
    {
        fs::create_directories(definitions);
        fs::copy_file(shippedFeedDir() + "/testset.kwdb", definitions + "/testset.kwdb");
        const KwQuarCreateParams params{12, 0, 0};
        ASSERT_EQ(quar.get<QuarCreateEx_t>("QuarCreateEx")(&quarantine, &params), KW_OK);
        ASSERT_EQ(quar.get<QuarSetStringOption_t>("QuarSetStringOption")(quarantine, KW_QUAR_OPT_FOLDER,
                                                                        folder.file("quarantine").c_str()),
                  KW_OK);
        char error[KW_ERROR_BUFFER_SIZE] = {};
        ASSERT_EQ(initialize(definitions, error), KW_OK) << error;
        ASSERT_EQ(scan.get<ThreatScanner_CreateInstance_t>("ThreatScanner_CreateInstance")(&instance), KW_OK);
        ASSERT_EQ(scan.get<ThreatScanner_SetScanCallback2_t>("ThreatScanner_SetScanCallback2")(instance, &callback,
                                                                                              this),
                  KW_OK);
    }

    void TearDown() override
    {
        // instance is still null if SetUp failed before creating it.
        if (instance)
            scan.get<ThreatScanner_DestroyInstance_t>("ThreatScanner_DestroyInstance")(instance);
        scan.get<ThreatScanner_Uninitialize_t>("ThreatScanner_Uninitialize")();
        quar.get<QuarDelete_t>("QuarDelete")(quarantine);
    }

    // Calling this again re-initialises the engine with other definitions. The last test shows
    // that an instance made earlier keeps the definitions it was made with. Any struct size other
    // than 160 is refused.
    int32_t initialize(const std::string& definitionsFolder, char* error, int32_t structSize = 160)
    {
        KwInitializeParams params{};
        params.nStructSize = structSize;
        params.pQuarHandle = quarantine;
        params.quarMaxFileSize = -1;
        return scan.get<ThreatScanner_InitializeEx_t>("ThreatScanner_InitializeEx")(definitionsFolder.c_str(), error,
                                                                                   &params);
    }

    int32_t scanPath(const std::string& path)
    {
        return scan.get<ThreatScanner_ScanPath_t>("ThreatScanner_ScanPath")(instance, 0, path.c_str(), nullptr);
    }

    // Static so it converts to the C function pointer type. Follow-up reports, which carry an
    // action's outcome, are recorded, but the action is left as it is.
    static void callback(const KwScanObjectRecord* record, int32_t* action, void* context)
    {
        auto* self = static_cast<ScanEngineTest*>(context);
        Report report{record->szObjectPath, record->nStatus, record->nThreatType,
                      record->szThreatName ? record->szThreatName : "", record->nStructSize, record->nObjectSize,
                      record->nObjectDevice, record->nObjectInode};
        self->reports.push_back(report);
        if (record->nStatus == KW_STATUS_INFECTED || record->nStatus == KW_STATUS_SUSPICIOUS)
            *action = self->answer(report);
    }
};

TEST_F(ScanEngineTest, ReportsEachKindOfSignatureWithItsStatus)
{
    struct Case {
        std::string contents;
        std::optional<int32_t> status;
        std::string threatName;
    };
    // 3 MiB of filler.
    const std::string filler(3 << 20, 'a');
    // The cases marked nullopt expect no report at all: the sample with one byte added, the test
    // file cut to 67 bytes, and an empty file. The whole-file sample counts only when it is exact.
    const std::vector<Case> cases = {
        {standardTestFile(), KW_STATUS_INFECTED, "Test.File.AntivirusStandard"},
        {"prefix bytes " + standardTestFile() + " suffix", KW_STATUS_INFECTED, "Test.File.AntivirusStandard"},
        // straddles the engine's 1 MiB read chunks
        {filler.substr(0, (1 << 20) - 30) + standardTestFile() + filler, KW_STATUS_INFECTED,
         "Test.File.AntivirusStandard"},
        {"program" + appendedPayloadMarker() + "payload", KW_STATUS_INFECTED, "Test.File.AppendedPayload"},
        {wholeFileSample(), KW_STATUS_SUSPICIOUS, "Test.File.WholeFileSample"},
        {wholeFileSample() + "x", std::nullopt, ""},
        {standardTestFile().substr(0, 67), std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        reports.clear();
        const std::string path = folder.file("sample-" + std::to_string(i));
        writeFile(path, cases[i].contents);
        EXPECT_EQ(scanPath(path), KW_OK);
        // A clean file produces no callback at all.
        if (!cases[i].status) {
            EXPECT_TRUE(reports.empty());
            continue;
        }
        // With the default answer of none, a detection yields exactly one report.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].path, path);
        EXPECT_EQ(reports[0].status, *cases[i].status);
        EXPECT_EQ(reports[0].threatName, cases[i].threatName);
        EXPECT_EQ(reports[0].threatType, KW_THREAT_TYPE_TEST);
    }
}

TEST_F(ScanEngineTest, FindsPatternsAtEveryOffsetWithFewAndManyFirstBytes)
{
    // The shipped set has few distinct first bytes (a vector prefilter
    // applies); this one has more than the prefilter takes.
    const std::string many = folder.file("many");
    fs::create_directories(many);
    std::string lines;
    // Six patterns with six different first bytes, a to f, for the set that has many first bytes.
    const std::vector<std::string> patterns = {"alpha-1", "bravo-2", "charlie-3", "delta-4", "echo-5", "foxtrot-6"};
    for (const auto& pattern : patterns) {
        std::string hex;
        for (unsigned char c : pattern)
            hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        lines += "pattern 1 infected none " + hex + " Many." + pattern + "\n";
    }
    writeFile(many + "/many.kwdb", lines);

    for (const bool manyFirstBytes : {false, true}) {
        char error[KW_ERROR_BUFFER_SIZE] = {};
        // Re-initialising swaps in the chosen set. The new instance is made afterwards, so it uses
        // that set.
        ASSERT_EQ(initialize(manyFirstBytes ? many : definitions, error), KW_OK) << error;
        KwScannerInstance* fresh = nullptr;
        ASSERT_EQ(scan.get<ThreatScanner_CreateInstance_t>("ThreatScanner_CreateInstance")(&fresh), KW_OK);
        scan.get<ThreatScanner_SetScanCallback2_t>("ThreatScanner_SetScanCallback2")(fresh, &callback, this);
        // scanPath uses the fresh instance. It is swapped back afterwards and destroyed, so
        // TearDown still destroys the fixture's own instance.
        std::swap(instance, fresh);
        for (size_t offset = 0; offset < 40; ++offset) {
            SCOPED_TRACE(offset);
            reports.clear();
            const std::string needle = manyFirstBytes ? patterns[offset % patterns.size()] : appendedPayloadMarker();
            // Offsets 0 to 39 before the needle and 0 to 6 after it cover matches at the very
            // start and at the very end of a file.
            writeFile(folder.file("offset"), std::string(offset, 'q') + needle + std::string(offset % 7, 'q'));
            EXPECT_EQ(scanPath(folder.file("offset")), KW_OK);
            EXPECT_EQ(reports.size(), 1u);
        }
        std::swap(instance, fresh);
        scan.get<ThreatScanner_DestroyInstance_t>("ThreatScanner_DestroyInstance")(fresh);
    }
}

TEST_F(ScanEngineTest, NeverFollowsASymbolicLink)
{
    writeFile(folder.file("real"), standardTestFile());
    ASSERT_EQ(::symlink(folder.file("real").c_str(), folder.file("link").c_str()), 0);
    // A delete answer means that following the link would remove real.
    answer = [](const Report&) { return KW_ACTION_DELETE; };

    EXPECT_EQ(scanPath(folder.file("link")), KW_OK);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(fs::exists(folder.file("real")));
    // A missing path and a folder each give their own error code rather than a report.
    EXPECT_EQ(scanPath(folder.file("missing")), KW_E_NOT_FOUND);
    EXPECT_EQ(scanPath(folder.path()), KW_E_NOT_REGULAR);
}

TEST_F(ScanEngineTest, NeverOpensAPathThroughAFolderLink)
{
    // The tree as scanned had real folders; one of them is now a link to a
    // folder outside it that holds a detected file of the same name.
    writeFile(folder.file("outside/deep/tool"), standardTestFile());
    fs::create_directories(folder.file("tree"));
    fs::create_directory_symlink(folder.file("outside"), folder.file("tree/sub"));
    fs::create_directory_symlink(folder.file("outside/deep"), folder.file("top-link"));
    answer = [](const Report&) { return KW_ACTION_DELETE; };

    // Both a link deep inside the path and one at its top are refused, with no report and the
    // outside file untouched.
    for (const std::string path : {folder.file("tree/sub/deep/tool"), folder.file("top-link/tool")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(scanPath(path), KW_E_LINK_REFUSED);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(readFile(folder.file("outside/deep/tool")), standardTestFile());
    }
}

TEST_F(ScanEngineTest, ReportsWhichFileItJudged)
{
    const std::string path = folder.file("judged");
    writeFile(path, "head " + standardTestFile());
    // A copy leaves the file in place, and the follow-up report makes two. Both must carry the
    // record's own size and the device, inode and size of the file as stat sees it.
    answer = [](const Report&) { return KW_ACTION_QUARANTINE_COPY; };
    EXPECT_EQ(scanPath(path), KW_OK);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    ASSERT_EQ(reports.size(), 2u);
    for (const Report& report : reports) {
        EXPECT_EQ(report.structSize, sizeof(KwScanObjectRecord));
        EXPECT_EQ(report.device, uint64_t(status.st_dev));
        EXPECT_EQ(report.inode, uint64_t(status.st_ino));
        EXPECT_EQ(report.size, uint64_t(status.st_size));
    }
}

TEST_F(ScanEngineTest, ActsOnNothingThatChangedSizeAfterItsVerdict)
{
    const std::string path = folder.file("growing");
    writeFile(path, standardTestFile());
    for (const int32_t action : {KW_ACTION_QUARANTINE_MOVE, KW_ACTION_DELETE}) {
        reports.clear();
        // Grows the file by 4096 bytes between the verdict and the action. Both actions are then
        // refused with SCAN_FAILED, and the quarantine folder stays empty.
        answer = [&](const Report&) {
            std::ofstream(path, std::ios::binary | std::ios::app) << std::string(4096, 'x');
            return action;
        };
        EXPECT_EQ(scanPath(path), KW_OK);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].status, KW_STATUS_SCAN_FAILED);
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_TRUE(fs::is_empty(folder.file("quarantine")));
}

TEST_F(ScanEngineTest, ReadingAFileLeavesItsAccessTime)
{
    // Old enough for any relatime rule to refresh it on a plain read.
    const timespec old[2] = {{1'500'000'000, 0}, {1'500'000'000, 0}};
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"clean file", KW_ACTION_NONE},
        {standardTestFile(), KW_ACTION_NONE},
        {standardTestFile(), KW_ACTION_QUARANTINE_COPY},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = folder.file("old-" + std::to_string(i));
        writeFile(path, cases[i].first);
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        // Captures i by reference, which is fine because it is called only inside this iteration's
        // scan.
        answer = [&](const Report&) { return cases[i].second; };
        EXPECT_EQ(scanPath(path), KW_OK);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // Only the access time's seconds are compared.
        EXPECT_EQ(status.st_atim.tv_sec, old[0].tv_sec);
    }
}

TEST_F(ScanEngineTest, AppliesTheChosenActionAndReportsItsOutcome)
{
    struct Case {
        std::string contents;
        int32_t action;
        int32_t outcome;
        bool fileRemains;
    };
    const std::string program = "harmless program bytes\n";
    const std::vector<Case> cases = {
        {standardTestFile(), KW_ACTION_DELETE, KW_STATUS_DELETED, false},
        {standardTestFile(), KW_ACTION_QUARANTINE_MOVE, KW_STATUS_MOVED, false},
        {standardTestFile(), KW_ACTION_QUARANTINE_COPY, KW_STATUS_MOVED, true},
        // nothing in the test file can be cut away: the disinfection fails
        {standardTestFile(), KW_ACTION_DISINFECT, KW_STATUS_SCAN_FAILED, true},
        // a successful disinfection reports the object clean
        {program + appendedPayloadMarker() + "payload", KW_ACTION_DISINFECT, KW_STATUS_CLEAN, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        reports.clear();
        const std::string path = folder.file("act-" + std::to_string(i));
        writeFile(path, cases[i].contents, 0755);
        answer = [&](const Report&) { return cases[i].action; };
        EXPECT_EQ(scanPath(path), KW_OK);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1].status, cases[i].outcome);
        EXPECT_EQ(reports[1].path, path);
        EXPECT_EQ(fs::exists(path), cases[i].fileRemains);
    }
    // act-4 is the last case. Disinfection cut the marker and everything after it, leaving exactly
    // the program bytes, and kept the 0755 mode.
    const std::string repaired = folder.file("act-4");
    EXPECT_EQ(readFile(repaired), program);
    struct stat status {};
    ASSERT_EQ(::stat(repaired.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);
}

TEST_F(ScanEngineTest, NoneSkipAndUnknownActionsLeaveTheFileWithoutASecondReport)
{
    // The values 4 and 99 are handled the same as none and skip: one report, and the file stays.
    for (int32_t action : {KW_ACTION_NONE, KW_ACTION_SKIP, 4, 99}) {
        reports.clear();
        const std::string path = folder.file("keep");
        writeFile(path, standardTestFile());
        answer = [&](const Report&) { return action; };
        EXPECT_EQ(scanPath(path), KW_OK);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_TRUE(fs::exists(path));
    }
}

TEST_F(ScanEngineTest, AbortStopsTheScan)
{
    writeFile(folder.file("abort"), standardTestFile());
    answer = [](const Report&) { return KW_ACTION_ABORT; };
    // Abort is reported through the return value of ScanPath, not through a follow-up report.
    EXPECT_EQ(scanPath(folder.file("abort")), KW_E_ABORTED);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(fs::exists(folder.file("abort")));
}

TEST_F(ScanEngineTest, ActsOnNothingWhenTheFileWasSwappedForALinkAfterTheScan)
{
    const std::string path = folder.file("swapped");
    writeFile(path, standardTestFile());
    writeFile(folder.file("precious"), "keep me");
    // Swaps the detected file for a link to another file after the verdict. The delete must fail
    // without touching precious.
    answer = [&](const Report&) {
        fs::remove(path);
        fs::create_symlink(folder.file("precious"), path);
        return KW_ACTION_DELETE;
    };
    EXPECT_EQ(scanPath(path), KW_OK);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].status, KW_STATUS_SCAN_FAILED);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readFile(folder.file("precious")), "keep me");
}

TEST_F(ScanEngineTest, InitialisationFailuresExplainThemselves)
{
    struct Case {
        std::string definitionFile;
        std::string contents;
        int32_t structSize;
        int32_t result;
        std::string errorFragment;
    };
    const std::vector<Case> cases = {
        {"", "", 160, KW_E_DEFINITIONS, "no definition files"},
        {"bad.kwdb", "pattern 3 infected none 41424344\n", 160, KW_E_DEFINITIONS, "bad.kwdb:1"},
        {"bad.kwdb", "# only a comment\n\npattern 3 infected none 4142zz44 Name\n", 160, KW_E_DEFINITIONS,
         "bad.kwdb:3"},
        {"bad.kwdb", "pattern 3 infected none 4142 TooShort\n", 160, KW_E_DEFINITIONS, "4 to 4096 bytes"},
        {"bad.kwdb", "sha256 3 infected none 4142 Short\n", 160, KW_E_DEFINITIONS, "32 bytes"},
        {"ok.kwdb", "pattern 3 infected none 41424344 Name\n", 152, KW_E_INVALID_ARG, "160 bytes"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string other = folder.file("other-" + std::to_string(i));
        fs::create_directories(other);
        if (!cases[i].definitionFile.empty())
            writeFile(other + "/" + cases[i].definitionFile, cases[i].contents);
        char error[KW_ERROR_BUFFER_SIZE];
        std::memset(error, 'x', sizeof error);
        EXPECT_EQ(initialize(other, error, cases[i].structSize), cases[i].result);
        EXPECT_NE(std::memchr(error, '\0', sizeof error), nullptr);
        EXPECT_NE(std::string(error).find(cases[i].errorFragment), std::string::npos) << error;
    }
    char error[KW_ERROR_BUFFER_SIZE] = {};
    EXPECT_EQ(initialize(folder.file("does-not-exist"), error), KW_E_DEFINITIONS);
    EXPECT_NE(std::string(error).find("does-not-exist"), std::string::npos);

    // The instance made before keeps the definitions it was made with.
    writeFile(folder.file("still"), standardTestFile());
    // None of the failed initialisations above changed the fixture's instance, which still detects
    // with the shipped set.
    EXPECT_EQ(scanPath(folder.file("still")), KW_OK);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ScanEngineTest, ScanObjectChecksMemoryAndCannotActOnIt)
{
    const std::string data = standardTestFile();
    answer = [](const Report&) { return KW_ACTION_DELETE; };
    // The name passed in appears as the report's path. A delete answer cannot apply to memory, so
    // the follow-up report is SCAN_FAILED.
    EXPECT_EQ(scan.get<ThreatScanner_ScanObject_t>("ThreatScanner_ScanObject")(instance, 0, data.data(), data.size(),
                                                                              "memory", nullptr),
              KW_OK);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].path, "memory");
    EXPECT_EQ(reports[1].status, KW_STATUS_SCAN_FAILED);
}

TEST_F(ScanEngineTest, KnownOptionsAreKeptAndUnknownOnesRefused)
{
    auto setOption = scan.get<ThreatScanner_SetIntOption_t>("ThreatScanner_SetIntOption");
    for (int32_t option : {4081, 106, 5002, 88, 25, 26, 27, 87, 4080})
        EXPECT_EQ(setOption(instance, option, 1), KW_OK) << option;
    EXPECT_EQ(setOption(instance, 12345, 1), KW_E_UNSUPPORTED);

    writeFile(folder.file("sample"), wholeFileSample());
    // With suspicious reporting off, the whole-file sample produces no report at all, not even a
    // clean one.
    EXPECT_EQ(setOption(instance, KW_OPT_REPORT_SUSPICIOUS, 0), KW_OK);
    EXPECT_EQ(scanPath(folder.file("sample")), KW_OK);
    EXPECT_TRUE(reports.empty());
}

} // namespace
