/*
 * Tests the Security area's service over a fake malware scanner. Each test first loads the fake
 * with scan results, clean outcomes, quarantine records or failures, then builds a service and
 * waits for its set-up. It then drives a scan, a fix or one of the per-threat actions and checks
 * threat states, counts, summaries and what the fake recorded. The fixture's scanner pointer is
 * handed to every service it makes, so changes made to the fake afterwards still reach that
 * service; table tests replace the pointer before building each case's service.
 */
#include "security/area/SecurityError.h"
#include "security/area/SecurityService.h"
#include "security/MalwareScannerServiceError.h"
#include "support/fakes/FakeMalwareScanner.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>

#include <functional>

using testsupport::runTask;

namespace {

struct SecurityServiceTest : testing::Test {
    // Gives each test its own home folder; the Downloads and full-scan paths the tests expect are
    // built from home.path().
    testsupport::TemporaryHome home;
    std::shared_ptr<FakeMalwareScanner> scanner = std::make_shared<FakeMalwareScanner>();

    std::shared_ptr<SecurityService> makeService()
    {
        // Set-up may still be running when make returns, so the service is polled until it reports
        // set-up finished; EXPECT_TRUE marks a timeout as a failure but still lets the service be
        // returned.
        auto service = SecurityService::make(scanner);
        EXPECT_TRUE(testsupport::waitUntil([&] { return service->isSetUpFinished(); }));
        return service;
    }

    // A service that has scanned `paths` as fresh detections.
    std::shared_ptr<SecurityService> scannedService(const QStringList& paths)
    {
        // Each path becomes one detection, in order, appended after any results already queued on
        // the fake.
        for (const QString& path : paths)
            scanner->scanResults.push_back(FakeMalwareScanner::detection(path));
        auto service = makeService();
        // The outcome is dropped; callers read the threats back through allThreats.
        runTask(service->scan());
        return service;
    }

    // Keeps the list's order, so comparing with a vector also checks which threat got which state.
    static std::vector<ThreatState> states(const std::vector<Threat>& threats)
    {
        std::vector<ThreatState> result;
        for (const Threat& threat : threats)
            result.push_back(threat.state);
        return result;
    }

    // A set loses order and folds duplicate ids; it matches the QSet the action methods take.
    static QSet<QUuid> idsOf(const std::vector<Threat>& threats)
    {
        QSet<QUuid> ids;
        for (const Threat& threat : threats)
            ids.insert(threat.id);
        return ids;
    }
};

} // namespace

TEST_F(SecurityServiceTest, ScanTurnsDetectionsIntoNewThreats)
{
    // The second detection passes std::nullopt, which the checks below expect to come out named
    // Unknown Threat, while the first keeps EICAR-Test.
    scanner->scanResults = {FakeMalwareScanner::detection("/d/a"), FakeMalwareScanner::detection("/d/b", std::nullopt)};
    auto service = makeService();
    std::vector<double> progress;
    // The subscription must stay alive through the scan; every published value is recorded, and
    // this scan publishes only 0 and 1.
    auto subscription = service->progressPublisher().subscribe([&](double value) { progress.push_back(value); });

    // Narrows the scan to the home's Downloads folder, so the fake sees a single path list holding
    // one path.
    service->setScanDownloadsOnly(true);
    const auto outcome = runTask(service->scan());

    ASSERT_EQ(scanner->scannedPaths.size(), 1);
    EXPECT_EQ(scanner->scannedPaths.first(), QStringList{QDir(home.path()).filePath("Downloads")});
    const auto& threats = service->allThreats().value().threats;
    ASSERT_EQ(threats.size(), 2u);
    EXPECT_EQ(threats[0].name, "EICAR-Test");
    EXPECT_EQ(threats[1].name, "Unknown Threat");
    EXPECT_EQ(states(threats), (std::vector{ThreatState::new_, ThreatState::new_}));
    EXPECT_EQ(outcome.result.state, StepState::completed);
    // The first count is threats still detected and the second is those quarantined; nothing was
    // fixed yet, so this is {2, 0}.
    EXPECT_EQ(*outcome.result.data.security(), (SecurityScanData{2, 0}));
    EXPECT_EQ(outcome.payload.remainingThreatsCount, 2);
    EXPECT_FALSE(outcome.payload.threatsResolved);
    EXPECT_EQ(progress, (std::vector{0.0, 1.0}));
}

// What the scanner could not read goes into the scan's summary and its
// stored form, so that nothing takes the scan for clean; a summary without
// any is stored as before.
TEST_F(SecurityServiceTest, WhatTheScannerCouldNotReadIsInTheSummary)
{
    // The fake reports two unreadable folders and queues no detections, so both counts stay zero.
    scanner->unscanned = {QStringLiteral("/home/u/Downloads/closed"), QStringLiteral("/opt/private")};
    auto service = makeService();
    service->setScanDownloadsOnly(true);
    const auto outcome = runTask(service->scan());

    EXPECT_EQ(outcome.result.state, StepState::completed);
    const SecurityScanData expected{0, 0, {"/home/u/Downloads/closed", "/opt/private"}};
    ASSERT_TRUE(outcome.result.data.security());
    EXPECT_EQ(*outcome.result.data.security(), expected);
    // Goes through the JSON conversion, which must store the paths under unscannedPaths and read
    // back an equal value.
    const nlohmann::json stored = expected;
    EXPECT_EQ(stored.at("unscannedPaths"), nlohmann::json::array({"/home/u/Downloads/closed", "/opt/private"}));
    EXPECT_EQ(stored.get<SecurityScanData>(), expected);
    // Without unreadable paths the text holds only the two counts, and text lacking the
    // unscannedPaths key still reads back.
    EXPECT_EQ(nlohmann::json(SecurityScanData{2, 1}).dump(), R"({"detectedThreats":2,"quarantined":1})");
    EXPECT_EQ(nlohmann::json::parse(R"({"detectedThreats":2,"quarantined":1})").get<SecurityScanData>(),
              (SecurityScanData{2, 1}));
}

TEST_F(SecurityServiceTest, FullScanCoversTheLinuxFoldersInOrder)
{
    auto service = makeService();
    // With downloads-only left unset, the first engine call gets all six folders: user and system
    // systemd units, Downloads, /opt and the user's shared data.
    runTask(service->scan());
    const QString homePath = home.path();
    EXPECT_EQ(scanner->scannedPaths.first(),
              (QStringList{homePath + "/.config/systemd/user", "/etc/systemd/user", "/etc/systemd/system",
                           homePath + "/Downloads", "/opt", homePath + "/.local/share"}));
}

TEST_F(SecurityServiceTest, SecondScanReplacesTheThreatList)
{
    auto service = scannedService({"/d/a"});
    // After the first scan the fake only finds /d/z; a single threat left shows the old list was
    // replaced, not merged.
    scanner->scanResults = {FakeMalwareScanner::detection("/d/z")};
    runTask(service->scan());
    ASSERT_EQ(service->allThreats().value().threats.size(), 1u);
    EXPECT_EQ(service->allThreats().value().threats[0].path, "/d/z");
}

TEST_F(SecurityServiceTest, FixCountsWhatTheEngineFixed)
{
    auto service = scannedService({"/d/a", "/d/b", "/d/c"});
    // The engine answers passwordProtected for /d/b and moved for the rest; moved counts as
    // quarantined, so 2 of 3 are fixed.
    scanner->cleanOutcome = [](const MalwareScanResult& item) -> std::optional<MalwareObjectStatus> {
        return item.objectPath() == "/d/b" ? MalwareObjectStatus::passwordProtected : MalwareObjectStatus::moved;
    };
    // An empty payload and manual mode still act on all three threats the service holds.
    const auto outcome = runTask(service->fix({}, GrandScanFixMode::manual));

    EXPECT_EQ(states(service->allThreats().value().threats),
              (std::vector{ThreatState::quarantined, ThreatState::failedQuarantine, ThreatState::quarantined}));
    // One threat is left, so the fix does not count as resolved.
    EXPECT_FALSE(outcome.payload.threatsResolved);
    EXPECT_EQ(outcome.payload.fixedThreatsCount, 2);
    EXPECT_EQ(outcome.payload.remainingThreatsCount, 1);
    EXPECT_EQ(outcome.payload.resolutionNotes, "Fixed 2 out of 3 threats");
    EXPECT_EQ(*outcome.result.data.security(), (SecurityScanData{1, 2}));
}

TEST_F(SecurityServiceTest, FixWithNothingToDoStillRunsAnEmptyPass)
{
    auto service = makeService();
    const auto outcome = runTask(service->fix({}, GrandScanFixMode::automatic));
    // The engine pass runs even on an empty list, and 0 fixed out of 0 counts as resolved.
    EXPECT_EQ(scanner->cleanCalls, 1);
    EXPECT_TRUE(outcome.payload.threatsResolved);
    EXPECT_EQ(outcome.payload.resolutionNotes, "Fixed 0 out of 0 threats");
}

TEST_F(SecurityServiceTest, FailingFixLeavesEveryStateAsItWas)
{
    auto service = scannedService({"/d/a"});
    // failClean makes the fake's clean pass fail; fix lets std::runtime_error out and no state
    // changes.
    scanner->failClean = true;
    EXPECT_THROW(runTask(service->fix({}, GrandScanFixMode::automatic)), std::runtime_error);
    EXPECT_EQ(states(service->allThreats().value().threats), std::vector{ThreatState::new_});
}

TEST_F(SecurityServiceTest, QuarantineListsTheSameThreatInBothLists)
{
    auto service = scannedService({"/d/a"});
    const QUuid id = service->allThreats().value().threats[0].id;
    // The same threat changes state in allThreats and appears, with the same id, in
    // quarantinedThreats.
    runTask(service->quarantineThreats({id}));

    EXPECT_EQ(service->allThreats().value().threats[0].state, ThreatState::quarantined);
    const auto& quarantined = service->quarantinedThreats().value().threats;
    ASSERT_EQ(quarantined.size(), 1u);
    EXPECT_EQ(quarantined[0].id, id);
}

TEST_F(SecurityServiceTest, ActionOutcomesFollowTheEngineAnswers)
{
    struct Case {
        const char* name;
        MalwareObjectStatus engineAnswer;
        // A pointer to the member action lets one table cover disinfect, delete and quarantine.
        QCoro::Task<void> (SecurityService::*action)(QSet<QUuid>);
        ThreatState expected;
    };
    // The engine's answer is judged per action: for disinfect only clean is success, and an answer
    // of disinfected ends failedDisinfect; delete needs deleted; passwordProtected fails
    // quarantine.
    const Case cases[] = {
        {"disinfect reported clean", MalwareObjectStatus::clean, &SecurityService::disinfectThreats, ThreatState::disinfected},
        {"disinfect reported disinfected", MalwareObjectStatus::disinfected, &SecurityService::disinfectThreats, ThreatState::failedDisinfect},
        {"delete in place", MalwareObjectStatus::deleted, &SecurityService::deleteThreats, ThreatState::deleted},
        {"delete refused", MalwareObjectStatus::infected, &SecurityService::deleteThreats, ThreatState::failedDelete},
        {"quarantine refused", MalwareObjectStatus::passwordProtected, &SecurityService::quarantineThreats, ThreatState::failedQuarantine},
    };
    for (const Case& testCase : cases) {
        // A new fake per case, so no queued result, quarantine record or counter from the previous
        // case reaches the next service.
        scanner = std::make_shared<FakeMalwareScanner>();
        auto service = scannedService({"/d/a"});
        const MalwareObjectStatus answer = testCase.engineAnswer;
        scanner->cleanOutcome = [answer](const MalwareScanResult&) -> std::optional<MalwareObjectStatus> { return answer; };
        // Calls the case's member on the service with the ids of all its threats.
        runTask(((*service).*testCase.action)(idsOf(service->allThreats().value().threats)));
        EXPECT_EQ(service->allThreats().value().threats[0].state, testCase.expected) << testCase.name;
    }
}

TEST_F(SecurityServiceTest, FailedEnginePassTurnsEveryThreatFailed)
{
    auto service = scannedService({"/d/a", "/d/b"});
    // Unlike fix, which rethrows and changes nothing, the quarantine action takes the failed pass
    // and marks every threat it was given failedQuarantine.
    scanner->failClean = true;
    runTask(service->quarantineThreats(idsOf(service->allThreats().value().threats)));
    EXPECT_EQ(states(service->allThreats().value().threats),
              (std::vector{ThreatState::failedQuarantine, ThreatState::failedQuarantine}));
}

TEST_F(SecurityServiceTest, DeleteTakesQuarantinedThreatsFromTheStoreAndOthersInPlace)
{
    auto service = scannedService({"/d/a", "/d/b"});
    const auto threats = service->allThreats().value().threats;
    // Only the first threat goes to quarantine, so the delete below handles one record in the
    // store and one file in place.
    runTask(service->quarantineThreats({threats[0].id}));
    // Passes are counted from here on, so the store's delete is shown to need no clean pass.
    const int passesBefore = scanner->cleanCalls;

    runTask(service->deleteThreats(idsOf(threats)));

    EXPECT_EQ(states(service->allThreats().value().threats),
              (std::vector{ThreatState::deleted, ThreatState::deleted}));
    EXPECT_TRUE(scanner->quarantine.empty());
    EXPECT_TRUE(service->quarantinedThreats().value().threats.empty());
    EXPECT_EQ(scanner->cleanCalls, passesBefore + 1); // only the threat still in place
}

TEST_F(SecurityServiceTest, RecordTheStoreRefusesToDeleteIsReportedFailed)
{
    auto service = scannedService({"/d/a"});
    const QUuid id = service->allThreats().value().threats[0].id;
    runTask(service->quarantineThreats({id}));
    // The fake refuses to delete the record for /d/a; the threat ends failedDelete and the record
    // stays in the store.
    scanner->refusedDeletes = {"/d/a"};

    runTask(service->deleteThreats({id}));

    EXPECT_EQ(service->allThreats().value().threats[0].state, ThreatState::failedDelete);
    EXPECT_EQ(scanner->quarantine.size(), 1u);
}

TEST_F(SecurityServiceTest, ADeleteIsDeletedOnlyWhenTheRecordLeftTheStore)
{
    struct Case {
        const char* name;
        std::function<void(FakeMalwareScanner&)> storeBehaviour;
    };
    const Case cases[] = {
        {"the record keeps another form of the path",
         [](FakeMalwareScanner& store) {
             // The store now holds a single record whose path is not /d/a, so no record for the
             // threat left and the delete must not count as done.
             store.quarantine = {std::make_shared<MalwareQuarantineRecord>("q0", "/mnt/data/a", std::nullopt, 6,
                                                                           Date(5), 68)};
         }},
        {"the store answers deleted and keeps the record",
         [](FakeMalwareScanner& store) { store.keepDeletedRecords = true; }},
    };
    for (const Case& testCase : cases) {
        scanner = std::make_shared<FakeMalwareScanner>();
        auto service = scannedService({"/d/a"});
        const QUuid id = service->allThreats().value().threats[0].id;
        runTask(service->quarantineThreats({id}));
        // Applied after quarantining, so it changes the store that the delete will see.
        testCase.storeBehaviour(*scanner);

        runTask(service->deleteThreats({id}));

        EXPECT_EQ(service->allThreats().value().threats[0].state, ThreatState::failedDelete) << testCase.name;
        EXPECT_EQ(scanner->quarantine.size(), 1u) << testCase.name;
    }
}

TEST_F(SecurityServiceTest, PathsAreMatchedAsBytesNotAsTheirShownText)
{
    // Two names that differ only in bytes that are not UTF-8 show alike.
    const QByteArray first = QByteArrayLiteral("/d/bad-\xff");
    const QByteArray second = QByteArrayLiteral("/d/bad-\xfe");
    // The last argument keeps the raw path bytes next to the text form built from them.
    for (const QByteArray& path : {first, second})
        scanner->scanResults.push_back(std::make_shared<MalwareScanResult>(QString::fromUtf8(path), std::nullopt, 3,
                                                                           "EICAR-Test", 1, 0, path));
    auto service = makeService();
    runTask(service->scan());
    const auto threats = service->allThreats().value().threats;
    ASSERT_EQ(threats.size(), 2u);
    // The shown paths are equal, so only the raw bytes can tell the two threats apart.
    EXPECT_EQ(threats[0].path, threats[1].path);
    runTask(service->quarantineThreats(idsOf(threats)));

    // Deleting the first threat must take only the record with its own bytes; the record left has
    // the second name's bytes.
    runTask(service->deleteThreats({threats[0].id}));

    EXPECT_EQ(states(service->allThreats().value().threats),
              (std::vector{ThreatState::deleted, ThreatState::quarantined}));
    ASSERT_EQ(scanner->quarantine.size(), 1u);
    EXPECT_EQ(scanner->quarantine[0]->nativePath, second);
}

TEST_F(SecurityServiceTest, RestoreEndsRestoredOrFailedNeverProcessing)
{
    auto service = scannedService({"/d/a", "/d/b"});
    const auto threats = service->allThreats().value().threats;
    runTask(service->quarantineThreats(idsOf(threats)));
    // The record of /d/b leaves the store behind the application's back.
    std::erase_if(scanner->quarantine, [](const auto& record) { return record->path == "/d/b"; });

    // The restore of /d/b finds no record and ends failedRestore rather than staying in a
    // processing state; the quarantine list empties either way.
    runTask(service->restoreThreats(idsOf(threats)));

    EXPECT_EQ(states(service->allThreats().value().threats),
              (std::vector{ThreatState::restored, ThreatState::failedRestore}));
    EXPECT_TRUE(service->quarantinedThreats().value().threats.empty());
}

TEST_F(SecurityServiceTest, QuarantineRecordsWithoutThreatBecomeQuarantinedThreats)
{
    // A record that exists before the service, with no matching threat; its date becomes
    // dateDetected and its name falls back to Unknown Threat.
    scanner->quarantine = {std::make_shared<MalwareQuarantineRecord>("q0", "/old/file", std::nullopt, 6, Date(42), 10)};
    auto service = makeService();
    const auto& listed = service->quarantinedThreats().value().threats;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Unknown Threat");
    EXPECT_EQ(listed[0].state, ThreatState::quarantined);
    EXPECT_EQ(listed[0].dateDetected, Date(42));

    // A later refresh issues a new identity for the same record.
    const QUuid first = listed[0].id;
    // Ids are issued anew on each refresh, so a quarantine id must not be kept across refreshes.
    runTask(service->refreshQuarantinedThreats());
    EXPECT_NE(service->quarantinedThreats().value().threats[0].id, first);
}

TEST_F(SecurityServiceTest, SetUpFailureLeavesTheTextAndNoQuarantineList)
{
    // The fake starts uninitialized and its initialize throws with code -7, so set-up fails.
    scanner->initialized = false;
    scanner->onInitialize = [] {
        throw MalwareScannerServiceError::withCode(
            MalwareScannerServiceError::Case::failedToInitializeAntimalwareEngine, -7);
    };
    // A record is queued so that the empty list shows that a failed set-up leaves no quarantine
    // list.
    scanner->quarantine = {std::make_shared<MalwareQuarantineRecord>("q0", "/x", std::nullopt, 6, Date(1), 1)};
    auto service = makeService();
    ASSERT_TRUE(service->initializationError().value().has_value());
    // The text joins the case's message, the error code and a hint about definition files, with
    // blank lines between them.
    EXPECT_EQ(*service->initializationError().value(),
              "Failed to initialize antimalware engine.\n\nError code: -7\n\nCheck that definition files are present "
              "and valid in the malware definitions directory.");
    EXPECT_TRUE(service->quarantinedThreats().value().threats.empty());
}

TEST_F(SecurityServiceTest, CancelScanAlwaysTellsTheEngine)
{
    auto service = makeService();
    // No scan is running, and the engine is still told to cancel exactly once.
    service->cancelScan();
    EXPECT_EQ(scanner->cancelCount, 1);
}

TEST(SecurityErrorText, UnlistedScannerErrorsFallBackToTheirDescription)
{
    const auto error = MalwareScannerServiceError::withCode(MalwareScannerServiceError::Case::failedToCreateScanner, 3);
    // failedToCreateScanner has no text of its own, so the message is this prefix followed by the
    // error's description.
    EXPECT_TRUE(initializationErrorMessage(error).startsWith("Initialization error: "));
    EXPECT_EQ(securityErrorText(SecurityError::fixFailed), "Security fix failed. Please try again.");
}
