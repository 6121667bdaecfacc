/*
 * Tests the dashboard view model as the application composes it from SharedServices over a
 * temporary home, with a fake malware scanner. A reset cancels a running scan and publishes a new
 * shared flow, and the old flow is deleted only once nothing holds it. Performance figures from a
 * hosted page replace a stored result in place. The home page's last-scan text follows the stored
 * history and falls back to an invitation for damaged files, and the scan page opens even when the
 * bookmark fails.
 */
#include "screens/dashboard/DashboardViewModel.h"

#include "engine/storage/DashboardScanHistoryStorable.h"
#include "engine/storage/DashboardStorageService.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/time/TimeProvider.h"

#include "support/fakes/FakeMalwareScanner.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>

namespace {

// Keeps the memory and scanner services as members so tests can check that a view model runs over
// these exact objects.
class DashboardViewModelTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    std::shared_ptr<RAMOptimizingService> memory = std::make_shared<RAMOptimizingService>();
    std::shared_ptr<FakeMalwareScanner> scanner = std::make_shared<FakeMalwareScanner>();

    // Builds a new SharedServices on each call: the clock, permissions and file system service are
    // new each time, and only memory and scanner are shared between calls.
    SharedServices context() const
    {
        const auto clock = std::make_shared<TimeProvider>();
        SharedServices context;
        context.timeProvider = clock;
        context.fileAccessPermissionsService =
            std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
        context.fileSystemService = std::make_shared<FileSystemService>(clock);
        context.ramOptimizingService = memory;
        context.malwareScannerService = scanner;
        return context;
    }
};

TEST_F(DashboardViewModelTest, AResetWhileAScanRunsCancelsItAndStartsTheSectionOver)
{
    DashboardViewModel dashboard(context());
    int published = 0;
    QObject::connect(&dashboard, &DashboardViewModel::sharedViewModelChanged, [&] { ++published; });
    const auto storage = dashboard.storageService();

    // A QPointer becomes null once the old flow is deleted, which lets the end of the test check
    // that without touching freed memory.
    QPointer<DashboardSharedViewModel> first = dashboard.sharedViewModel();
    const Uuid firstSession = first->scanSessionId();
    testsupport::runTask(first->startScan());
    ASSERT_EQ(first->scanStatus(), ActionStatus::scanning);
    // A weak reference, so the test can see the engine freed without keeping it alive itself.
    const std::weak_ptr<AreaRunEngine> firstEngine = first->scanEngine().shared_from_this();

    // The reset swaps in a new flow and announces it through exactly one sharedViewModelChanged
    // signal.
    dashboard.reset();
    EXPECT_FALSE(first->scanEngine().isScanning()) << "the scan is cancelled at once";
    DashboardSharedViewModel* second = dashboard.sharedViewModel();
    ASSERT_NE(second, first.data());
    EXPECT_EQ(published, 1);
    EXPECT_EQ(second->scanStatus(), ActionStatus::idle);
    EXPECT_TRUE(second->scanResults().empty());
    EXPECT_NE(second->scanSessionId(), firstSession);
    EXPECT_EQ(dashboard.storageService(), storage) << "the storage facade outlives a reset";
    EXPECT_EQ(&second->ramOptimizingService(), static_cast<RAMOptimizingServiceType*>(memory.get()))
        << "the new services run over the application's shared ones";

    // The old view model goes once control is back in the event loop; its
    // engine, once its cancelled run has wound down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(testsupport::waitUntil([&] { return firstEngine.expired(); }));
}

// A task that still holds the flow it started from (one awaiting the start of
// its scan, say) finds it whole when it resumes after a reset; the old flow
// goes once the last holder lets go.
TEST_F(DashboardViewModelTest, AResetReleasesTheOldFlowOnlyWhenNoTaskHoldsIt)
{
    DashboardViewModel dashboard(context());
    // A strong handle of the kind a running task keeps, outliving the view model's own reference
    // to this flow.
    std::shared_ptr<DashboardSharedViewModel> heldByATask = dashboard.sharedViewModelHandle();
    const QPointer<DashboardSharedViewModel> old = heldByATask.get();

    // Two resets in a row, then the deferred deletes: the held flow survives them all.
    dashboard.reset();
    dashboard.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(old.isNull()) << "released while a task still refers to it";
    EXPECT_EQ(heldByATask->scanStatus(), ActionStatus::idle);

    // Dropping the last holder lets the deferred delete go ahead.
    heldByATask.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(DashboardViewModelTest, PerformanceFiguresFromAHostedPageReplaceTheResultInPlace)
{
    DashboardViewModel dashboard(context());
    DashboardSharedViewModel& flow = *dashboard.sharedViewModel();
    flow.storeStepResult(StepResult{DashboardMainStep::cleanup, StepState::completed,
                                    ScanStepData::emptyData(DashboardMainStep::cleanup)});
    flow.storeStepResult(StepResult{DashboardMainStep::performance, StepState::failed,
                                    ScanStepData::emptyData(DashboardMainStep::performance)});

    PerformanceScanData edited = PerformanceScanData::empty();
    // Differs from the empty figures, so the equality below shows that the edited figures were
    // stored.
    edited.ramLoad.free = 8;
    // The failed performance result at index 1 becomes completed with these figures, and no third
    // entry is added.
    dashboard.syncPerformanceResult(edited);
    ASSERT_EQ(flow.scanResults().size(), 2u);
    EXPECT_EQ(flow.scanResults()[1].state, StepState::completed);
    ASSERT_TRUE(flow.scanResults()[1].data.performance());
    EXPECT_EQ(*flow.scanResults()[1].data.performance(), edited);

    // Nothing to sync: the results stay as they were.
    dashboard.syncPerformanceResult(std::nullopt);
    EXPECT_EQ(flow.scanResults().size(), 2u);
}

class DashboardHomeTest : public DashboardViewModelTest {
protected:
    QString historyFile() const { return home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json")); }

    // Awaits the load of the last scan before reading the text, so each call reflects the file as
    // it stands now.
    QString descriptionAfterLoading(DashboardViewModel& dashboard)
    {
        testsupport::runTask(dashboard.homeViewModel()->loadLastScan());
        return dashboard.homeViewModel()->lastScanDescription();
    }
};

// The text the home page shows when no usable history is stored.
const QString invitation = QStringLiteral("Let’s find out what’s holding it back");

TEST_F(DashboardHomeTest, ShowsTheStoredScansDateAndFollowsANewScan)
{
    DashboardViewModel dashboard(context());
    EXPECT_EQ(descriptionAfterLoading(dashboard), invitation);

    // 7 March 2025, 12:00 UTC; the test runs under TZ=UTC.
    const Date march7 = Date::fromUnixSeconds(1741348800.0);
    testsupport::runTask(dashboard.storageService()->scanHistoryStorage().save(ScanResult{march7, {}}));
    EXPECT_EQ(descriptionAfterLoading(dashboard), QStringLiteral("Last Scan Date: 03/07/2025"));

    testsupport::runTask(dashboard.storageService()->scanHistoryStorage().clear());
    EXPECT_EQ(descriptionAfterLoading(dashboard), invitation) << "a missing file clears what was loaded";
}

// The history file is outside input: whatever lies there, the page shows the
// invitation and nothing fails.
TEST_F(DashboardHomeTest, ADamagedHistoryFileShowsTheInvitation)
{
    // Bytes that are not JSON, timestamps far out of range or of the wrong type, an unknown step
    // id, an array instead of an object, and an empty file.
    const QByteArray damaged[] = {
        QByteArray("\x00\xff not json at all", 18),
        QByteArray(R"({"timestamp": 1e300, "steps": []})"),
        QByteArray(R"({"timestamp": -1e300, "steps": []})"),
        QByteArray(R"({"timestamp": "yesterday", "steps": []})"),
        QByteArray(R"({"timestamp": 762998400, "steps": [{"stepId": "nowhere"}]})"),
        QByteArray(R"([1, 2, 3])"),
        QByteArray(),
    };
    DashboardViewModel dashboard(context());
    // Each damaged content is written over the history file and loaded by the same view model.
    for (const QByteArray& contents : damaged) {
        home.writeFile(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"), contents);
        EXPECT_EQ(descriptionAfterLoading(dashboard), invitation) << contents.toStdString();
    }
    QFile::remove(historyFile());
    ASSERT_TRUE(QDir().mkpath(historyFile())) << "a folder where the file should be";
    EXPECT_EQ(descriptionAfterLoading(dashboard), invitation);
}

TEST_F(DashboardHomeTest, CheckOpensTheScanPageEvenWhenTheBookmarkCannotBeMade)
{
    DashboardViewModel dashboard(context());
    QSignalSpy requests(dashboard.homeViewModel(), &DashboardHomeViewModel::shouldShowScanViewChanged);
    const QByteArray realHome = qgetenv("HOME");
    // HOME points at a folder that does not exist while the check runs, so the bookmark cannot be
    // made; the real value is restored right after.
    qputenv("HOME", home.filePath(QStringLiteral("no-such-home")).toUtf8());
    dashboard.homeViewModel()->checkAccessBeforeScan();
    qputenv("HOME", realHome);
    EXPECT_TRUE(dashboard.homeViewModel()->shouldShowScanView());
    // The request to show the scan page is signalled exactly once.
    EXPECT_EQ(requests.count(), 1);
}

} // namespace
