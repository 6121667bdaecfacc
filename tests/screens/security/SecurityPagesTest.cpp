// The Security list pages, the home page and the section: selection, bulk and
// single actions with their confirmation, "Last Scan", the leave guard and
// the page view models the section keeps.
#include "SecurityTestSupport.h"

#include "SecurityDiagnosticsViewModel.h"
#include "SecurityHomePageViewModel.h"
#include "SecurityListPageViewModel.h"
#include "SecuritySection.h"
#include "SecurityViewModel.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"
#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>

using testsupport::processEventsFor;
using testsupport::waitUntil;

namespace {

// Three detections, /d/t0.com to /d/t2.com, listed by a finished scan, with analytics emptied so
// each test sees only its own events. The gated scanner lets a test hold a scan open until its
// gate is opened.
struct PageFixture : ::testing::Test {
    std::shared_ptr<GatedMalwareScanner> scanner = std::make_shared<GatedMalwareScanner>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<SecurityViewModel> viewModel;

    void SetUp() override
    {
        // Three results, so that "all selected" and a partial selection can differ.
        for (int index = 0; index < 3; ++index)
            scanner->scanResults.push_back(FakeMalwareScanner::detection(QStringLiteral("/d/t%1.com").arg(index)));
        viewModel = std::make_unique<SecurityViewModel>(contextWith(scanner, analytics));
        ASSERT_TRUE(waitUntil([&] { return viewModel->securityService()->isSetUpFinished(); }));
        viewModel->startScan();
        ASSERT_TRUE(waitUntil([&] { return !viewModel->isScanning(); }));
        // Clears the events the setup scan recorded.
        analytics->lines.clear();
    }
    // The index-th threat's id in the brace-less form the pages use for row ids. at() throws if
    // index is past the list.
    QString idAt(int index) const
    {
        return viewModel->allThreats().threats.at(static_cast<size_t>(index)).id.toString(QUuid::WithoutBraces);
    }
    // Waits until the view model has no operation in progress, then runs events briefly so the
    // pages catch up on its signals.
    void settle() { ASSERT_TRUE(waitUntil([&] { return !viewModel->hasOperationInProgress(); })); processEventsFor(std::chrono::milliseconds(30)); }
};

} // namespace

// Checks that isAllSelected compares the selected ids with the actionable ids, not just their
// counts.
TEST_F(PageFixture, SelectAllComparesMembers)
{
    SecurityListPageViewModel page(SecurityListKind::threats, viewModel.get());
    EXPECT_EQ(page.threatsCount(), 3);
    EXPECT_EQ(page.threatsCountText(), QStringLiteral("3 threats"));
    page.setAllSelected(true);
    EXPECT_TRUE(page.isAllSelected());
    // Deselecting one of the three ends the all-selected state.
    page.toggleSelection(idAt(2));
    EXPECT_FALSE(page.isAllSelected());

    // Two selected of three, and the third quarantined away: the selection
    // {0, 1} is exactly the actionable set {0, 1}.
    page.setAllSelected(false);
    page.toggleSelection(idAt(0));
    page.toggleSelection(idAt(2));
    // Quarantining t2 leaves its id in the selection, but it is no longer actionable.
    viewModel->quarantineThreats({QUuid(idAt(2))});
    settle();
    // Actionable now {0, 1}; selected {0, 2}: the same size, not the same members.
    EXPECT_EQ(page.threatsCount(), 2);
    // selectedCount still counts the stale t2, so two are selected and two are actionable, yet not
    // all are selected.
    EXPECT_EQ(page.selectedCount(), 2);
    EXPECT_FALSE(page.isAllSelected());
    page.toggleSelection(idAt(1));
    EXPECT_FALSE(page.isAllSelected()); // {0, 1, 2} holds a stale id
    // Select-all rebuilds the selection from the actionable ids alone, dropping t2. The count of 2
    // below confirms this.
    page.setAllSelected(true);
    EXPECT_TRUE(page.isAllSelected());
    // A quarantined row takes no toggle.
    page.toggleSelection(idAt(2));
    EXPECT_EQ(page.selectedCount(), 2);
}

// handleBulkAction only records the pending action, and confirm runs it. One confirmed bulk action
// sends one analytics event and empties the selection.
TEST_F(PageFixture, BulkActionAfterConfirmationSendsOneEventAndEmptiesTheSelection)
{
    SecurityListPageViewModel page(SecurityListKind::threats, viewModel.get());
    page.handleBulkAction(QStringLiteral("quarantine"));
    // With an empty selection, confirm sends no event.
    page.confirm(); // nothing selected: nothing happens
    EXPECT_TRUE(analytics->lines.isEmpty());

    page.setAllSelected(true);
    page.handleBulkAction(QStringLiteral("quarantine"));
    EXPECT_EQ(page.confirmingAction(), QStringLiteral("quarantine"));
    // Cancelling keeps the selection, and no event is sent.
    page.cancelConfirmation();
    EXPECT_EQ(page.selectedCount(), 3);
    EXPECT_TRUE(analytics->lines.isEmpty());

    page.handleBulkAction(QStringLiteral("quarantine"));
    page.confirm();
    // A single event for the whole bulk action, not one per threat.
    EXPECT_EQ(analytics->lines, QStringList{QStringLiteral("ClickButton SecurityThreatsDetailPage QuarantineSelected")});
    EXPECT_EQ(page.selectedCount(), 0);
    // The quarantine completes asynchronously, so the counts are read only after settling.
    settle();
    EXPECT_EQ(page.threatsCount(), 0);
    EXPECT_EQ(page.quarantinedCount(), 3);

    // Only non-actionable ids selected: nothing is sent, the selection stays.
    page.handleBulkAction(QStringLiteral("restore")); // not a threats page action
    EXPECT_TRUE(page.confirmingAction().isEmpty());
}

// A cancelled row action leaves its id pending. A later bulk confirm must act on the selection and
// send the bulk event, not the row's.
TEST_F(PageFixture, SingleActionWithConfirmationAndAStalePendingId)
{
    SecurityListPageViewModel page(SecurityListKind::threats, viewModel.get());
    page.setAllSelected(true);
    page.requestRowAction(QStringLiteral("delete"), idAt(1));
    page.cancelConfirmation();
    EXPECT_TRUE(analytics->lines.isEmpty());
    // Cancelling does not clear the pending row id.
    EXPECT_EQ(page.pendingThreatId(), QUuid(idAt(1)));

    // A bulk confirmation afterwards is not the stale row's.
    page.handleBulkAction(QStringLiteral("disinfect"));
    page.confirm();
    EXPECT_EQ(analytics->lines, QStringList{QStringLiteral("ClickButton SecurityThreatsDetailPage DisinfectSelected")});
    settle();

    analytics->lines.clear();
    // After disinfection none of the three is actionable, so select-all selects nothing.
    page.setAllSelected(true); // none actionable any more
    EXPECT_EQ(page.selectedCount(), 0);
    page.requestRowAction(QStringLiteral("delete"), idAt(0));
    // A row action is confirmed by its id even with an empty selection. The confirm sends the
    // row's Delete event and clears the pending id.
    page.confirm();
    EXPECT_EQ(analytics->lines, QStringList{QStringLiteral("ClickButton SecurityThreatsDetailPage Delete")});
    EXPECT_FALSE(page.pendingThreatId());
}

// The quarantine page lists quarantined entries and reports actions under its own page name,
// SecurityQuarantineDetailPage.
TEST_F(PageFixture, QuarantinePageRestoresAndDeletes)
{
    // Two of the three are quarantined, and t2 stays a new threat.
    viewModel->quarantineThreats({QUuid(idAt(0)), QUuid(idAt(1))});
    settle();
    SecurityListPageViewModel page(SecurityListKind::quarantine, viewModel.get());
    ASSERT_EQ(page.listedCount(), 2);
    EXPECT_EQ(page.threatsCount(), 2);
    // With t2 still new, the page does not ask to go home.
    EXPECT_FALSE(page.shouldNavigateToHome()); // one threat is still new
    EXPECT_EQ(page.title(), QStringLiteral("Quarantine"));
    const QString first = page.rows()->data(page.rows()->index(0), ThreatRowsModel::ThreatIdRole).toString();
    // The row is also selected, so the check below shows that confirming a row action empties the
    // selection.
    page.toggleSelection(first);
    page.requestRowAction(QStringLiteral("restore"), first);
    page.confirm();
    EXPECT_EQ(page.selectedCount(), 0);
    EXPECT_EQ(analytics->lines.last(), QStringLiteral("ClickButton SecurityQuarantineDetailPage Restore"));
    settle();

    page.setAllSelected(true);
    // With everything selected, the bulk delete sends DeleteSelected and empties the quarantine
    // list.
    page.handleBulkAction(QStringLiteral("delete"));
    page.confirm();
    EXPECT_EQ(analytics->lines.last(), QStringLiteral("ClickButton SecurityQuarantineDetailPage DeleteSelected"));
    settle();
    EXPECT_EQ(page.threatsCount(), 0);
    // A page built with the third constructor argument set to true. Over the same emptied
    // quarantine, it also reports no navigation home here.
    SecurityListPageViewModel dashboardPage(SecurityListKind::quarantine, viewModel.get(), true);
    EXPECT_FALSE(dashboardPage.shouldNavigateToHome());
}

// Row changes must arrive as dataChanged on existing rows and never as a model reset.
TEST_F(PageFixture, RowsChangeInPlace)
{
    SecurityListPageViewModel page(SecurityListKind::threats, viewModel.get());
    ThreatRowsModel* rows = page.rows();
    int resets = 0;
    int changedRows = 0;
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(rows, &QAbstractItemModel::dataChanged, [&] { ++changedRows; });
    page.toggleSelection(idAt(1));
    // Toggling one row emits exactly one dataChanged.
    EXPECT_EQ(changedRows, 1);
    // Row 1's selected role reflects the toggle in place.
    EXPECT_TRUE(rows->data(rows->index(1), ThreatRowsModel::IsSelectedRole).toBool());
    viewModel->quarantineThreats({QUuid(idAt(0))});
    settle();
    // The quarantined threat stays at row 0 with only its status text changed, rather than being
    // removed from the model.
    EXPECT_EQ(rows->data(rows->index(0), ThreatRowsModel::StatusTextRole).toString(), QStringLiteral("Quarantined"));
    EXPECT_EQ(resets, 0);
}

// Every threat found here has the same signature's name: a screen reader
// tells their check boxes apart by the file each names.
TEST_F(PageFixture, EachRowsBoxIsNamedByItsThreatAndFile)
{
    SecurityListPageViewModel page(SecurityListKind::threats, viewModel.get());
    ThreatRowsModel* rows = page.rows();
    ASSERT_EQ(rows->rowCount(), 3);
    QSet<QString> names;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row);
        const QString name = rows->data(index, ThreatRowsModel::NameRole).toString();
        const QString path = rows->data(index, ThreatRowsModel::PathRole).toString();
        const QString accessibleName = rows->data(index, ThreatRowsModel::AccessibleNameRole).toString();
        // The accessible name is the threat name, " in ", then the path, for example a name
        // followed by " in /d/t0.com".
        EXPECT_EQ(accessibleName, name + QStringLiteral(" in ") + path);
        EXPECT_TRUE(path.startsWith(QStringLiteral("/d/t"))) << path.toStdString();
        names.insert(accessibleName);
    }
    // The names are all the same, so only the paths keep the three accessible names distinct.
    EXPECT_EQ(names.size(), 3) << "two boxes read the same";
}

// The home page's lastScanDate is the time the scan completed, not the time the page is read.
TEST_F(PageFixture, HomePageLastScanIsTheCompletionTime)
{
    SecurityHomePageViewModel home(viewModel.get());
    const auto completed = viewModel->scanCompletedAt();
    ASSERT_TRUE(completed);
    // Lets time pass before the read, so a value taken at read time would not match.
    processEventsFor(std::chrono::milliseconds(30));
    // Drawn later, it still names the scan's end.
    EXPECT_EQ(home.lastScanDate(), completed);
    EXPECT_EQ(home.viewState(), SecurityViewState::warning(3));
    EXPECT_EQ(home.threatsCount(), 3);

    // Without results, the newest quarantined entry's date.
    viewModel->quarantineThreats({QUuid(idAt(0))});
    settle();
    // reset drops the scan results. The wait below covers the quarantine being read again after
    // it.
    viewModel->reset();
    ASSERT_TRUE(waitUntil([&] { return viewModel->quarantinedThreats().threats.size() == 1u; }));
    const Date quarantined = viewModel->quarantinedThreats().threats.front().dateDetected;
    EXPECT_TRUE(waitUntil([&] { return home.lastScanDate() == quarantined; }));
    // The home page counts the single quarantined entry.
    EXPECT_EQ(home.quarantineCount(), 1);
}

// The main button starts a scan. While the scan runs, the next click asks for confirmation before
// cancelling.
TEST_F(PageFixture, HomePageCancelAsksFirst)
{
    SecurityHomePageViewModel home(viewModel.get());
    // A closed gate keeps the scan running until the second click.
    scanner->gate.isOpen = false;
    home.mainButtonClicked();
    ASSERT_TRUE(viewModel->isScanning());
    home.mainButtonClicked();
    EXPECT_TRUE(home.showCancelScanConfirm());
    // Dismissing the question leaves the scan running.
    home.dismissCancelScan();
    EXPECT_TRUE(viewModel->isScanning());
    home.mainButtonClicked();
    home.confirmCancelScan();
    EXPECT_FALSE(viewModel->isScanning());
    // Opening the gate releases the held scan task, so it finishes inside the test.
    scanner->gate.open();
    processEventsFor(std::chrono::milliseconds(30));
}

namespace {

// A router that starts on the dashboard, preferences where the section installs its leave guard,
// and a diagnostics reader that counts its calls.
struct SectionFixture : ::testing::Test {
    std::shared_ptr<GatedMalwareScanner> scanner = std::make_shared<GatedMalwareScanner>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    Router router{Route::dashboard(Routes::Dashboard::home())};
    NavigationPreferences preferences;
    int diagnosticsReads = 0;

    std::unique_ptr<SecuritySection> makeSection()
    {
        SecurityContext context = contextWith(scanner, analytics);
        context.libraryDiagnostics = [this] {
            ++diagnosticsReads;
            return QVariantMap{{QStringLiteral("is_initialized"), true}};
        };
        // The section is made with the fixture's router and preferences and an empty navigate
        // action.
        return std::make_unique<SecuritySection>(context, &router, NavigateAction{}, &preferences);
    }
};

} // namespace

// The section keeps one diagnostics view model while the diagnostics page shows. It drops the view
// model when another page opens and builds a new one when the page returns.
TEST_F(SectionFixture, OneDiagnosticsViewModelWhileItsPageIsShown)
{
    auto section = makeSection();
    router.go(Route::security(Routes::Security::Route::home()));
    section->open(SecuritySection::Page::Diagnostics);
    SecurityDiagnosticsViewModel* diagnostics = section->diagnostics();
    ASSERT_TRUE(diagnostics);
    diagnostics->loadDiagnostics();
    ASSERT_TRUE(waitUntil([&] { return !diagnostics->isLoading(); }));
    // Raw data is switched on, so a rebuilt view model would show it switched off.
    diagnostics->toggleRawData();
    // Unrelated changes (a scan and its lists) leave the screen as it is.
    section->viewModel()->startScan();
    ASSERT_TRUE(waitUntil([&] { return !section->viewModel()->isScanning(); }));
    processEventsFor(std::chrono::milliseconds(30));
    // After the scan the section holds the same object in the same state: unrelated changes do not
    // rebuild it.
    EXPECT_EQ(section->diagnostics(), diagnostics);
    EXPECT_TRUE(diagnostics->property("showRawData").toBool());
    EXPECT_TRUE(diagnostics->property("isInitialized").toBool());

    section->open(SecuritySection::Page::Home);
    // Opening another page releases the view model.
    EXPECT_FALSE(section->diagnostics());
    section->open(SecuritySection::Page::Diagnostics);
    ASSERT_TRUE(section->diagnostics());
    EXPECT_FALSE(section->diagnostics()->property("showRawData").toBool()); // shown again: afresh
}

// Entering a Security route installs the leave guard and a will-leave hook. Leaving the section
// then asks first while a scan runs or while results are held, and the guard goes once the route
// is outside Security.
TEST_F(SectionFixture, LeaveGuardAndWillLeave)
{
    auto section = makeSection();
    const Route home = Route::security(Routes::Security::Route::home());
    const Route threats = Route::security(Routes::Security::Route::detailOf(Routes::Security::Detail::threats));
    const Route dashboard = Route::dashboard(Routes::Dashboard::home());
    EXPECT_FALSE(preferences.leaveGuard());
    router.go(home);
    ASSERT_TRUE(preferences.leaveGuard());
    ASSERT_TRUE(preferences.featureWillLeave());

    scanner->gate.isOpen = false;
    section->viewModel()->startScan();
    // During a scan, leaving for the dashboard asks first. Moving to the threats page inside the
    // section does not, and arriving from the dashboard is allowed.
    EXPECT_EQ(section->evaluateLeave(home, dashboard),
              LeaveDecision::confirm(QStringLiteral("A Security scan is in progress. Leave this section?")));
    EXPECT_EQ(section->evaluateLeave(home, threats), LeaveDecision::allow());
    EXPECT_EQ(section->evaluateLeave(dashboard, home), LeaveDecision::allow());
    scanner->gate.open();
    ASSERT_TRUE(waitUntil([&] { return !section->viewModel()->isScanning(); }));
    scanner->scanResults.push_back(FakeMalwareScanner::detection(QStringLiteral("/d/x.com")));
    section->viewModel()->startScan();
    ASSERT_TRUE(waitUntil([&] { return !section->viewModel()->isScanning(); }));
    // After a scan with one result, leaving still asks first, now with the text about discarding
    // results.
    EXPECT_EQ(section->evaluateLeave(threats, dashboard),
              LeaveDecision::confirm(QStringLiteral("Scan results are ready. Leaving Security will discard them. Continue?")));

    // Running the will-leave task discards the section's security data.
    auto leaving = preferences.featureWillLeave()->box->onLeave();
    testsupport::runTask(std::move(leaving));
    EXPECT_FALSE(section->viewModel()->securityData());
    router.go(dashboard);
    // Once the route is outside the section, the guard is removed.
    EXPECT_FALSE(preferences.leaveGuard());
}

// A list page's view model survives a scan while its page shows. Switching to the quarantine page
// replaces it with the quarantine page's model.
TEST_F(SectionFixture, ListPagesKeepTheirViewModelWhileShown)
{
    auto section = makeSection();
    router.go(Route::security(Routes::Security::Route::home()));
    section->open(SecuritySection::Page::Threats);
    SecurityListPageViewModel* threats = section->threatsPage();
    ASSERT_TRUE(threats);
    section->viewModel()->startScan();
    ASSERT_TRUE(waitUntil([&] { return !section->viewModel()->isScanning(); }));
    EXPECT_EQ(section->threatsPage(), threats);
    // viewQuarantine changes the section's page itself, with no call to the router.
    threats->viewQuarantine();
    EXPECT_EQ(section->page(), SecuritySection::Page::Quarantine);
    EXPECT_TRUE(section->quarantinePage());
    EXPECT_FALSE(section->threatsPage());
}

// The dashboard's fix quarantines through a service of its own; the section,
// shown again, reads the quarantine anew, so its count and its review follow.
TEST_F(SectionFixture, TheQuarantineIsReadAgainEachTimeTheSectionShows)
{
    auto section = makeSection();
    const Route home = Route::security(Routes::Security::Route::home());
    const Route dashboard = Route::dashboard(Routes::Dashboard::home());
    router.go(home);
    processEventsFor(std::chrono::milliseconds(30));
    EXPECT_EQ(section->home()->quarantineCount(), 0);
    router.go(dashboard);

    // A second service over the same scanner scans and fixes automatically. This puts one entry
    // into the scanner's quarantine without the section's own service taking part.
    auto dashboardService = SecurityService::make(scanner);
    ASSERT_TRUE(waitUntil([&] { return dashboardService->isSetUpFinished(); }));
    scanner->scanResults.push_back(FakeMalwareScanner::detection(QStringLiteral("/home/u/Downloads/t.com")));
    auto found = testsupport::runTask(dashboardService->scan());
    auto fixed = testsupport::runTask(dashboardService->fix(found.payload, GrandScanFixMode::automatic));
    ASSERT_EQ(scanner->quarantine.size(), 1u);

    // Showing the section again reads the quarantine anew, so the count reaches 1 and the
    // quarantine card opens.
    router.go(home);
    ASSERT_TRUE(waitUntil([&] { return section->home()->quarantineCount() == 1; }));
    EXPECT_TRUE(section->home()->quarantineCardOpens());
}
