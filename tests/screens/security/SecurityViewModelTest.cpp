// The Security section's view model over the real SecurityService and a fake
// malware scanner: scans, cancels, threat actions, the summary state and the
// leave guard.
#include "SecurityTestSupport.h"

#include "SecurityViewModel.h"
#include "security/MalwareScannerServiceError.h"
#include "shared/logging/LogCapture.h"
#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

using testsupport::processEventsFor;
using testsupport::waitUntil;
using Kind = SecurityViewState::Kind;

namespace {

// Every call draws a fresh QUuid, so threats built for one model never collide; only the state
// differs between the table's entries, and name, path and date stay fixed.
Threat threat(ThreatState state)
{
    return Threat{QUuid::createUuid(), QStringLiteral("T"), QStringLiteral("/p"), Date(1), state};
}

// The scanner and analytics are shared with the view model through contextWith, so a test can
// steer the fake and read recorded lines after build. The view model is made only in build(),
// which lets a test set up the fake (quarantine records, initialisation failure) before the
// service first reads it.
struct Fixture : ::testing::Test {
    std::shared_ptr<GatedMalwareScanner> scanner = std::make_shared<GatedMalwareScanner>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<SecurityViewModel> viewModel;

    void build()
    {
        viewModel = std::make_unique<SecurityViewModel>(contextWith(scanner, analytics));
        // ASSERT_TRUE inside a helper returns only from build, not from the calling test, so a
        // failed setup wait lets the test go on with an unready service.
        ASSERT_TRUE(waitUntil([&] { return viewModel->securityService()->isSetUpFinished(); }));
        viewModel->securityService()->setScanDownloadsOnly(true);
        // Gives queued work from the setup and the downloads-only switch time to run before the
        // test acts.
        processEventsFor(std::chrono::milliseconds(20));
    }
    void scanFinding(int threats)
    {
        // Detections are appended, never cleared, so a second call adds to the first:
        // scanFinding(2) then scanFinding(1) would leave three. Index 1 names
        // /home/u/Downloads/t1.com, the path later tests gate or drop.
        for (int index = 0; index < threats; ++index)
            scanner->scanResults.push_back(
                FakeMalwareScanner::detection(QStringLiteral("/home/u/Downloads/t%1.com").arg(index)));
        viewModel->startScan();
        ASSERT_TRUE(waitUntil([&] { return !viewModel->isScanning(); }));
    }
    // Picks ids by list position, e.g. ids(1, 2) gives the ids of the second and third threats;
    // at() throws if the scan found fewer.
    QSet<QUuid> ids(int first, int count) const
    {
        QSet<QUuid> result;
        for (int index = first; index < first + count; ++index)
            result.insert(viewModel->allThreats().threats.at(static_cast<size_t>(index)).id);
        return result;
    }
};

} // namespace

// Checks the pure rule function without a service: each row gives the flags and lists and the
// state that must win.
TEST(SecurityViewStateRules, FirstRuleThatHoldsWins)
{
    const ThreatsUIModel none;
    const ThreatsUIModel twoNew{{threat(ThreatState::new_), threat(ThreatState::new_), threat(ThreatState::failedDelete)}};
    const ThreatsUIModel onlyFailedOrBusy{{threat(ThreatState::failedDelete), threat(ThreatState::processingQuarantine)}};
    const QuarantineUIModel empty;
    const QuarantineUIModel held{{threat(ThreatState::quarantined)}};
    const QuarantineUIModel restoring{{threat(ThreatState::processingRestore)}};
    const QuarantineUIModel restoredFromQuarantine{{threat(ThreatState::restored)}};
    const ThreatsUIModel restoredFromScan{{threat(ThreatState::restored), threat(ThreatState::safe)}};
    struct Case {
        bool scanError, initError, scanning;
        ThreatsUIModel threats;
        QuarantineUIModel quarantine;
        // Tells viewStateOf whether security data exists; compare the two onlyFailedOrBusy rows,
        // clean with data and initial without.
        bool data;
        SecurityViewState expected;
        // Defaults to false so the rows written before it need no eighth value.
        bool incomplete = false;  // the scan could not read everything
    };
    const std::vector<Case> cases{
        {true, false, true, twoNew, held, true, SecurityViewState::error()},   // error over scanning
        {false, true, true, twoNew, held, true, SecurityViewState::error()},
        {false, false, true, twoNew, held, true, SecurityViewState::scanning()},
        {false, false, false, twoNew, held, true, SecurityViewState::warning(2)},
        {false, false, false, none, held, false, SecurityViewState::attention()},
        {false, false, false, none, restoring, true, SecurityViewState::clean()},
        {false, false, false, onlyFailedOrBusy, empty, true, SecurityViewState::clean()},
        {false, false, false, onlyFailedOrBusy, empty, false, SecurityViewState::initial()},
        // A restored threat is back on disk: never "Threats removed".
        {false, false, false, none, restoredFromQuarantine, true, SecurityViewState::initial()},
        {false, false, false, restoredFromScan, empty, true, SecurityViewState::initial()},
        // What a scan could not read may hold threats: never clean, nor only
        // "attention"; the threats it did find come first.
        {false, false, false, none, empty, true, SecurityViewState::error(), true},
        {false, false, false, none, held, true, SecurityViewState::error(), true},
        {false, false, false, twoNew, empty, true, SecurityViewState::warning(2), true},
        {false, false, true, none, empty, true, SecurityViewState::scanning(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecurityViewModel::viewStateOf(c.scanError, c.initError, c.scanning, c.threats, c.quarantine, c.data,
                                                 c.incomplete),
                  c.expected);
    // The threat count is part of equality, so warning(2) matching proves the count and not just
    // the kind.
    EXPECT_FALSE(SecurityViewState::warning(2) == SecurityViewState::warning(3));
}

TEST_F(Fixture, ScanThatCompletesListsThreatsAndAsksBeforeLeaving)
{
    build();
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::initial());
    EXPECT_FALSE(viewModel->leaveGuardMessage());
    // Made after build, so only the scan's own log lines are captured.
    LogCapture log;
    scanFinding(3);
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::warning(3));
    EXPECT_TRUE(viewModel->hasResults());
    EXPECT_EQ(viewModel->securityData()->detectedThreats, 3);
    EXPECT_TRUE(viewModel->scanCompletedAt());
    EXPECT_EQ(viewModel->leaveGuardMessage(), QStringLiteral("Scan results are ready. Leaving Security will discard them. Continue?"));
    EXPECT_TRUE(analytics->lines.contains(QStringLiteral("ClickButton SecurityPage StartScan")));
    EXPECT_TRUE(log.contains(QStringLiteral("🔍 Starting security scan from SecurityViewModel")));
    EXPECT_TRUE(log.contains(QStringLiteral("✅ Security scan completed: 3 threats")));

    // While a scan runs the scan question wins over the results.
    scanner->gate.isOpen = false;
    // With the gate shut the scan coroutine waits inside scan(), so the scanning state and its
    // leave message are read while the scan is still open.
    viewModel->startScan();
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::scanning());
    EXPECT_EQ(viewModel->leaveGuardMessage(), QStringLiteral("A Security scan is in progress. Leave this section?"));
    scanner->gate.open();
    // Waiting here keeps the test from ending with a scan suspended at the gate.
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isScanning(); }));
}

// A scan that could not read a folder is not called clean: the page shows
// the failure's default text, and the next scan that reads all is clean.
TEST_F(Fixture, AScanThatCouldNotReadEverythingIsNotClean)
{
    build();
    // The fake reports this folder as not read; with no detections this is the case the table maps
    // to error.
    scanner->unscanned = {QStringLiteral("/home/u/Downloads")};
    scanFinding(0);
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::error());
    EXPECT_EQ(viewModel->securityData()->unscannedPaths, std::vector<std::string>{"/home/u/Downloads"});

    scanner->unscanned.clear();
    // scanResults is still empty and unscanned is cleared, so this second scan finds nothing and
    // reads all.
    scanFinding(0);
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::clean());
}

TEST_F(Fixture, ScanThatThrowsShowsItsTextAndResetKeepsIt)
{
    build();
    // Runs after the gate, inside scan(), so the throw ends the scan coroutine with the engine
    // error and code -5.
    scanner->onScan = [] {
        throw MalwareScannerServiceError::withCode(MalwareScannerServiceError::Case::failedToInitializeAntimalwareEngine, -5);
    };
    LogCapture log;
    viewModel->startScan();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isScanning(); }));
    EXPECT_TRUE(viewModel->hasScanError());
    const QString expected = QStringLiteral("Failed to initialize antimalware engine.\n\nError code: -5\n\nCheck that "
                                            "definition files are present and valid in the malware definitions directory.");
    EXPECT_EQ(viewModel->scanErrorMessage(), expected);
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::error());
    EXPECT_FALSE(viewModel->securityData());
    ASSERT_EQ(analytics->errors().size(), 1);
    // RecordingAnalytics writes "Error type code feature message"; the expected prefix is type
    // Scan, code 5, feature SecurityScan.
    EXPECT_TRUE(analytics->errors().front().startsWith(QStringLiteral("Error Scan 5 SecurityScan ")));
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Security scan failed: ")));

    // reset clears the error flag and the data, yet the last error text stays readable, as the
    // final expectation checks.
    viewModel->reset();
    EXPECT_FALSE(viewModel->hasScanError());
    EXPECT_FALSE(viewModel->securityData());
    EXPECT_EQ(viewModel->scanErrorMessage(), expected);
}

TEST_F(Fixture, CancelWhenIdleDoesNothing)
{
    build();
    // With no scan running, cancel must neither record a click nor reach the scanner's cancel.
    viewModel->cancelScan();
    EXPECT_TRUE(analytics->lines.isEmpty());
    EXPECT_EQ(scanner->cancelCount, 0);
}

TEST_F(Fixture, CancelOfARunningScan)
{
    build();
    // The shut gate keeps the scan open so cancel meets a running scan.
    scanner->gate.isOpen = false;
    scanner->scanResults.push_back(FakeMalwareScanner::detection(QStringLiteral("/d/a.com")));
    viewModel->startScan();
    ASSERT_TRUE(viewModel->isScanning());
    LogCapture log;
    viewModel->cancelScan();
    // isScanning drops at once on cancel, before the held scan coroutine resumes.
    EXPECT_FALSE(viewModel->isScanning());
    EXPECT_EQ(scanner->cancelCount, 1);
    EXPECT_TRUE(analytics->lines.contains(QStringLiteral("ClickButton SecurityPage CancelScan")));
    EXPECT_TRUE(log.contains(QStringLiteral("🛑 Cancelling Security Scan")));
    EXPECT_TRUE(log.contains(QStringLiteral("🛑 Scan Cancelled — User cancelled scan")));
    // The aborted scan's own outcome still lands: it is the newest scan.
    scanner->gate.open();
    ASSERT_TRUE(waitUntil([&] { return viewModel->securityData().has_value(); }));
    EXPECT_FALSE(viewModel->isScanning());
}

TEST_F(Fixture, OnlyTheNewestScanWritesAndScansNeverOverlap)
{
    build();
    scanner->gate.isOpen = false;
    scanner->scanResults.push_back(FakeMalwareScanner::detection(QStringLiteral("/d/old.com")));
    viewModel->startScan();
    viewModel->cancelScan();
    // The old scan fails after the new one began; its failure is not the new scan's.
    scanner->onScan = [this] {
        scanner->onScan = nullptr;
        throw std::runtime_error("aborted");
    };
    viewModel->startScan();
    EXPECT_TRUE(viewModel->isScanning());
    processEventsFor(std::chrono::milliseconds(20));
    // Had the new scan started beside the old one, scansStarted would read 2 and mostScansAtOnce
    // later would exceed 1.
    EXPECT_EQ(scanner->scansStarted, 1); // the new scan waits for the old one
    scanner->gate.open();
    ASSERT_TRUE(waitUntil([&] { return scanner->scansStarted == 2 && !viewModel->isScanning(); }));
    EXPECT_FALSE(viewModel->hasScanError());
    EXPECT_TRUE(viewModel->securityData());
    EXPECT_EQ(scanner->mostScansAtOnce, 1);
    // The old scan's thrown failure must be neither shown nor reported.
    EXPECT_TRUE(analytics->errors().isEmpty());
}

TEST_F(Fixture, ActionsWithOneAndTwoIdsAndOverlapping)
{
    build();
    // Four threats, t0 to t3 at positions 0 to 3.
    scanFinding(4);
    viewModel->quarantineThreats(ids(0, 1));
    EXPECT_FALSE(viewModel->hasOperationInProgress()); // one id never sets the flag
    ASSERT_TRUE(waitUntil([&] { return viewModel->allThreats().threats[0].state == ThreatState::quarantined; }));

    // Two actions over two ids each overlap; the second ends first, and the
    // flag holds until the first ends too.
    scanner->gatedPaths << QStringLiteral("/home/u/Downloads/t1.com");
    scanner->cleanGate.isOpen = false;
    viewModel->quarantineThreats(ids(1, 2));
    EXPECT_TRUE(viewModel->hasOperationInProgress());
    // The extra id matches no threat; with it the delete is a two-id action while only threat 3 is
    // deleted.
    viewModel->deleteThreats(ids(3, 1) + QSet<QUuid>{QUuid::createUuid()});
    ASSERT_TRUE(waitUntil([&] { return viewModel->allThreats().threats[3].state == ThreatState::deleted; }));
    EXPECT_TRUE(viewModel->hasOperationInProgress());
    // Still held at the clean gate while the later delete has already finished.
    EXPECT_EQ(viewModel->allThreats().threats[1].state, ThreatState::processingQuarantine);

    scanner->cleanGate.open();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->hasOperationInProgress(); }));
    EXPECT_EQ(viewModel->allThreats().threats[1].state, ThreatState::quarantined);
    EXPECT_EQ(viewModel->allThreats().threats[2].state, ThreatState::quarantined);
}

TEST_F(Fixture, AFailedActionIsCountedFromTheSettledLists)
{
    build();
    scanFinding(2);
    // Every item comes back from the clean pass without a status, so the quarantine fails.
    scanner->cleanOutcome = [](const MalwareScanResult&) -> std::optional<MalwareObjectStatus> { return std::nullopt; };
    viewModel->quarantineThreats(ids(0, 1));
    ASSERT_TRUE(waitUntil([&] { return viewModel->allThreats().threats[0].state == ThreatState::failedQuarantine; }));
    ASSERT_TRUE(waitUntil([&] { return !analytics->errors().empty(); }));
    // Waits long enough for a duplicate report to arrive, so the single-line check below can catch
    // one.
    processEventsFor(std::chrono::milliseconds(20)); // a second report would show up here
    ASSERT_EQ(analytics->errors().size(), 1) << analytics->lines.join('\n').toStdString();
    // Type SecurityAction, no code (recorded as "-"), feature Quarantine, counting the one failed
    // threat.
    EXPECT_EQ(analytics->errors().front(),
              QStringLiteral("Error SecurityAction - Quarantine 1 threat(s) failed to quarantine"));
}

TEST_F(Fixture, AnIdLeftProcessingByTheEngineFails)
{
    build();
    scanFinding(2);
    // The clean pass drops t1 from its answer, so threat 1 gets no outcome from the engine.
    scanner->droppedFromClean << QStringLiteral("/home/u/Downloads/t1.com");
    viewModel->disinfectThreats(ids(0, 2));
    ASSERT_TRUE(waitUntil([&] { return !viewModel->hasOperationInProgress(); }));
    // Waited for rather than read at once, as the state may settle after the in-progress flag
    // clears.
    EXPECT_TRUE(waitUntil([&] { return viewModel->allThreats().threats[1].state == ThreatState::failedDisinfect; }));
    EXPECT_EQ(viewModel->allThreats().threats[0].state, ThreatState::disinfected);
    ASSERT_EQ(analytics->errors().size(), 1);
    EXPECT_EQ(analytics->errors().front(),
              QStringLiteral("Error SecurityAction - DisinfectThreat 1 threat(s) failed to disinfect"));
}

TEST_F(Fixture, ResetEmptiesThreatsButKeepsQuarantineFromTheService)
{
    // Placed on the fake before build so the service finds it at setup.
    scanner->quarantine.push_back(std::make_shared<MalwareQuarantineRecord>(
        QStringLiteral("q0"), QStringLiteral("/d/old.com"), QStringLiteral("EICAR"), 6, Date(7), 68, QByteArray("/d/old.com")));
    build();
    scanFinding(1);
    processEventsFor(std::chrono::milliseconds(20));
    viewModel->reset();
    EXPECT_TRUE(viewModel->allThreats().threats.empty());
    EXPECT_FALSE(viewModel->securityData());
    EXPECT_TRUE(waitUntil([&] { return viewModel->quarantinedThreats().threats.size() == 1u; }));
    // No threats, one quarantined record and no data: the table's attention row.
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::attention());
}

TEST_F(Fixture, InitialisationErrorShowsAsErrorUntilAScanStarts)
{
    // Initialisation throws while the service sets up inside build.
    scanner->initialized = false;
    scanner->onInitialize = [] { throw MalwareScannerServiceError::plain(MalwareScannerServiceError::Case::notInitialized); };
    build();
    ASSERT_TRUE(waitUntil([&] { return viewModel->initializationError().has_value(); }));
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::error());
    // The reported line has type MalwareScanner, no code, feature SecurityServiceInit, exactly
    // once.
    EXPECT_EQ(analytics->errors().filter(QStringLiteral("Error MalwareScanner - SecurityServiceInit")).size(), 1);
    scanner->gate.isOpen = false;
    scanner->onInitialize = nullptr;
    viewModel->startScan();
    // The table ranks an initialisation error above scanning, so reading scanning here shows
    // startScan stops counting the initialisation error.
    EXPECT_EQ(viewModel->viewState(), SecurityViewState::scanning());
    scanner->gate.open();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isScanning(); }));
}
