// The row of result cards over a real shared view model, a real Security
// service (over a scripted malware scanner) and the memory optimiser.
#include "screens/dashboard/cards/ResultCardsPresenter.h"

#include "engine/EngineTestFixture.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "performance/RAMOptimizingService.h"
#include "security/area/SecurityService.h"
#include "support/fakes/FakeMalwareScanner.h"
#include "support/fakes/FixedClock.h"

#include <QCoroTimer>
#include <QSignalSpy>

#include <limits>

using namespace dashboardcards;
using namespace std::chrono_literals;

namespace {

// The application's memory optimiser with a purge that takes a while and
// counts how often the card asked for one.
class CountingMemoryOptimizer : public RAMOptimizingService {
public:
    // Both counters are read by the tests after the purge coroutine finishes.
    int purgeRequests = 0;
    std::uint64_t lastRequestedBytes = 0;

    // Records the request, then stays suspended for 30 ms so that a purge is still running when a
    // second tap arrives; it reports 0 bytes freed.
    QCoro::Task<uint64_t> purgeMemory(uint64_t bytes) override
    {
        ++purgeRequests;
        lastRequestedBytes = bytes;
        co_await QCoro::sleepFor(30ms);
        co_return uint64_t{0};
    }
};

class ResultCardsPresenterTest : public EngineTestBase {
public:
    std::shared_ptr<FakeMalwareScanner> scanner = std::make_shared<FakeMalwareScanner>();
    std::shared_ptr<SecurityService> securityService = SecurityService::make(scanner);
    std::shared_ptr<CountingMemoryOptimizer> memory = std::make_shared<CountingMemoryOptimizer>();
    // The shared view model runs over the fixture's storage, cleanup and performance services, the
    // real security service, a clock fixed at the same instant as the presenter's, and the
    // counting optimiser.
    std::unique_ptr<DashboardSharedViewModel> shared = std::make_unique<DashboardSharedViewModel>(
        storage, cleanup, performance, securityService, nullptr, std::make_shared<FixedClock>(Date(800'000'000)), memory);
    ResultCardsPresenter presenter;
    // The spy is declared after the presenter, so it is built once the presenter exists and
    // records every navigation request it emits.
    QSignalSpy navigations{&presenter, &ResultCardsPresenter::navigationRequested};

    void SetUp() override
    {
        // The security service must finish setting up before the presenter is attached, otherwise
        // the security card would be built from an incomplete service.
        ASSERT_TRUE(testsupport::waitUntil([&] { return securityService->isSetUpFinished(); }));
        // The presenter's clock is set to the view model's fixed instant, so purge ages are judged
        // the same way on both sides.
        presenter.setClock([] { return Date(800'000'000); });
        presenter.setSharedViewModel(shared.get());
    }

    void TearDown() override
    {
        // Cancels any scan still held by the progress test and releases the held cleanup fake,
        // then lets events run so pending coroutines end before the fixture is torn down.
        shared->scanEngine().cancelScan();
        cleanup->release();
        testsupport::processEventsFor(50ms);
    }

    ResultCardDestination::Value lastDestination() const
    {
        // Returns the destination argument of the most recent navigationRequested emission.
        return navigations.last().at(0).value<ResultCardDestination::Value>();
    }

    // Stores one result for each of the three steps, then moves the flow to scanCompleted so that
    // every card rebuilds from them.
    void showScanResults()
    {
        CleanupScanData cleanupData;
        cleanupData.junkFilesCount = 2;
        // 70,000 bytes is shown as "70" "KB", so the card counts in thousands.
        cleanupData.junkBytes = 70'000;
        cleanupData.reclaimableBytes = 70'000;
        cleanupData.reclaimableItems = 2;
        PerformanceScanData performanceData;
        performanceData.diskHealth.SMARTStatus = "Verified";
        // One heavy process is enough for the performance card to read "Optimization available".
        performanceData.CPUReport.heavyProcessCount = 1;
        shared->storeStepResult({DashboardMainStep::cleanup, StepState::completed, cleanupData});
        shared->storeStepResult({DashboardMainStep::performance, StepState::completed, performanceData});
        shared->storeStepResult({DashboardMainStep::security, StepState::completed, SecurityScanData{1, 0}});
        shared->updateStatus(ActionStatus::scanCompleted);
    }
};

} // namespace

TEST_F(ResultCardsPresenterTest, CardsFollowTheSharedViewModel)
{
    EXPECT_FALSE(presenter.cleanupCard()->hasFront()) << "nothing scanned yet";
    EXPECT_EQ(presenter.cleanupCard()->cardState(), "idle");
    EXPECT_FALSE(presenter.cleanupCard()->hideActionButton()) << "a back and no result";
    EXPECT_TRUE(presenter.securityCard()->hideActionButton()) << "no threats";

    showScanResults();
    ResultCardPresenter* cleanupCard = presenter.cleanupCard();
    EXPECT_EQ(cleanupCard->cardState(), "scanCompleted");
    EXPECT_EQ(cleanupCard->statusText(), "Low Space to be Reclaimed");
    EXPECT_EQ(cleanupCard->statNumber(), "70");
    EXPECT_EQ(cleanupCard->statUnit(), "KB");
    EXPECT_EQ(cleanupCard->backTitle(), "Cleaning Breakdown");
    EXPECT_EQ(cleanupCard->rows()->rowCount(), 3);
    EXPECT_EQ(presenter.performanceCard()->statusText(), "Optimization available");
    EXPECT_EQ(presenter.performanceCard()->rows()->rowCount(), 5);
    EXPECT_FALSE(presenter.securityCard()->hasBack());
}

TEST_F(ResultCardsPresenterTest, RowsAndTheSecurityButtonNavigate)
{
    scanner->scanResults = {FakeMalwareScanner::detection("/home/user/Downloads/tool.com")};
    testsupport::runTask(securityService->scan());
    showScanResults();

    // Each row that has a destination emits one navigation request; the disk row at index 3 emits
    // none, so the count stays at 3.
    presenter.cleanupCard()->rows()->tap(0);
    ASSERT_EQ(navigations.count(), 1);
    EXPECT_EQ(lastDestination(), ResultCardDestination::CleanupJunkFiles);
    presenter.performanceCard()->rows()->tap(0);
    EXPECT_EQ(lastDestination(), ResultCardDestination::PerformanceCPUOptimizer);
    presenter.performanceCard()->rows()->tap(1);
    EXPECT_EQ(lastDestination(), ResultCardDestination::PerformanceStartupManager);
    presenter.performanceCard()->rows()->tap(3);
    EXPECT_EQ(navigations.count(), 3) << "the disk row goes nowhere";

    EXPECT_FALSE(presenter.securityCard()->hideActionButton());
    // Flipping the security card navigates when threats exist; flipping the cleanup card only
    // turns it, so the count grows by one.
    presenter.securityCard()->flip();
    EXPECT_EQ(lastDestination(), ResultCardDestination::SecurityThreats);
    presenter.cleanupCard()->flip();
    EXPECT_EQ(navigations.count(), 4) << "the cleanup card's button only turns it";
}

TEST_F(ResultCardsPresenterTest, SecurityVerdictFollowsTheThreatListsWithoutANewCard)
{
    scanner->scanResults = {FakeMalwareScanner::detection("/home/user/Downloads/tool.com")};
    testsupport::runTask(securityService->scan());
    showScanResults();
    ResultCardPresenter* card = presenter.securityCard();
    ASSERT_EQ(card->statusText(), "Quarantine Needed");
    EXPECT_EQ(card->statNumber(), "1");
    EXPECT_EQ(card->statDescription(), "Threat Found");

    QSignalSpy changes(card, &ResultCardPresenter::changed);
    const QUuid id = securityService->allThreats().value().threats.front().id;
    // Quarantining the detected threat and refreshing updates the existing security card in place:
    // it reads "Safe", still shows one item, now counted as quarantined, and flipping it leads to
    // the quarantine screen.
    testsupport::runTask(securityService->quarantineThreats({id}));
    testsupport::runTask(securityService->refreshQuarantinedThreats());
    EXPECT_EQ(presenter.securityCard(), card) << "the same card";
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(card->statusText(), "Safe");
    EXPECT_EQ(card->statNumber(), "1");
    EXPECT_EQ(card->statDescription(), "Quarantined");
    presenter.securityCard()->flip();
    EXPECT_EQ(lastDestination(), ResultCardDestination::SecurityQuarantine);
}

// The optimiser tells that it purges only once its purge has begun, which is
// after the tap returned; until then the row still offers the purge.
TEST_F(ResultCardsPresenterTest, TwoQuickTapsOnTheMemoryRowStartOnePurge)
{
    showScanResults();
    SubstepRowListModel* rows = presenter.performanceCard()->rows();
    ASSERT_EQ(rows->data(rows->index(2), SubstepRowListModel::RowIdRole).toString(), "ram");
    ASSERT_EQ(rows->data(rows->index(2), SubstepRowListModel::StatusRole).toInt(), DashboardComponentStatus::Warning);

    // Both taps land before the optimiser's purge begins, yet the presenter starts only one purge;
    // the amount it asked for is exactly 3 × 2^30 bytes.
    rows->tap(2);
    rows->tap(2);
    EXPECT_TRUE(presenter.isPurgeRequested());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !presenter.isPurgeRequested(); }));
    EXPECT_EQ(memory->purgeRequests, 1);
    EXPECT_EQ(memory->lastRequestedBytes, 3'221'225'472u) << "the optimiser bounds what it is asked for";

    // Once the first purge has finished, the row offers a purge again and a new tap starts a
    // second one.
    rows->tap(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !presenter.isPurgeRequested(); }));
    EXPECT_EQ(memory->purgeRequests, 2) << "a later tap purges again";
}

TEST_F(ResultCardsPresenterTest, NonFiniteStepProgressReachesTheCardClamped)
{
    // The cleanup scan is held open, so the step stays running while the progress values below
    // arrive.
    cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased;
    testsupport::runTask(shared->startScan());
    const DashboardStepId cleanupStep{DashboardOperationType::scan, DashboardMainStep::cleanup};
    struct Case {
        double raw;
        double progress;
        int percent;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 0},
        {std::numeric_limits<double>::infinity(), 1.0, 100},
        {-std::numeric_limits<double>::infinity(), 0.0, 0},
        {0.5, 0.5, 50},
    };
    // NaN and negative infinity clamp to 0 and positive infinity to 1, while finite values pass
    // through unchanged; the percent is the clamped progress times 100.
    for (const Case& c : cases) {
        shared->updateStepProgress(cleanupStep, c.raw);
        EXPECT_EQ(presenter.cleanupCard()->progress(), c.progress) << c.raw;
        EXPECT_EQ(presenter.cleanupCard()->progressPercent(), c.percent) << c.raw;
    }
}
