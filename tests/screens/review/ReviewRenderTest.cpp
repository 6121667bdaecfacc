#include "ReviewWindowTest.h"

#include "screens/review/CleanupDuplicatesDetailViewModel.h"
#include "screens/review/CleanupJunkDetailViewModel.h"
#include "screens/review/CleanupLargeOldDetailViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardReviewPages.h"
#include "screens/dashboard/pages/DashboardView.h"
#include "screens/review/DashboardReviewHost.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"

#include "dashboard_cards/SmartScanHome.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "notifications/InAppNotificationCenter.h"
#include "support/DisplayKeyboard.h"
#include "shell/sidebar/SidebarViewModel.h"

#include <QPointer>
#include <QRandomGenerator>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QStringList localPaths(const std::vector<FileUrl>& urls)
{
    QStringList paths;
    for (const FileUrl& url : urls)
        paths << QString::fromStdString(url.path());
    return paths;
}

class ReviewRender : public ReviewWindowTest {
protected:
    // Two sets of copies (a document, a picture three times), two large
    // videos (sparse: large on paper only), an old document and a file that
    // is none of these.
    void writeHome()
    {
        const testsupport::TemporaryHome& home = shell->home;
        ASSERT_NO_FATAL_FAILURE(writeReportAndItsCopy());
        QImage noise(420, 420, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, 0xFF000000u | (random.generate() & 0x3F7F7Fu) | 0x103020u);
        const QString beach = home.filePath(QStringLiteral("Pictures/beach.png"));
        QDir().mkpath(QFileInfo(beach).path());
        ASSERT_TRUE(noise.save(beach, "PNG"));
        ASSERT_GT(QFileInfo(beach).size(), 200'000);
        QFile picture(beach);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        const QByteArray beachBytes = picture.readAll();
        home.writeFile(QStringLiteral("Pictures/2023/beach.png"), beachBytes);
        home.writeFile(QStringLiteral("Downloads/beach (1).png"), beachBytes);
        ASSERT_NO_FATAL_FAILURE(writeSparseFile(QStringLiteral("Videos/holiday.mkv"), 520'000'000));
        ASSERT_NO_FATAL_FAILURE(writeSparseFile(QStringLiteral("Videos/trip <b>2019<i>.mov"), 610'000'000));
        const QString old = home.writeFile(QStringLiteral("Documents/old/thesis.pdf"), QByteArray(40'000, 't'));
        const timespec twoYearsAgo{::time(nullptr) - 2 * 365 * 24 * 3600, 0};
        const timespec times[2] = {twoYearsAgo, twoYearsAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), times, 0), 0);
        home.writeFile(QStringLiteral("Documents/letter.txt"), "dear friend\n");
    }

    QStringList ownFolders() const
    {
        const QString homePath = shell->home.path();
        return {homePath + QStringLiteral("/.local/share/Redivodivi"), homePath + QStringLiteral("/.config"),
                homePath + QStringLiteral("/.cache")};
    }

    // Taps the filter chip `id` on the page, as a user does; each tap
    // rebuilds the review's chips.
    template<typename Review>
    void tapChip(Review* review, const QString& id)
    {
        click(QStringLiteral("filterChip_") + id);
        EXPECT_TRUE(testsupport::waitUntil([&] { return review->activeFilter().description() == id; }))
            << "the chip " << id.toStdString() << " was tapped";
    }

    // The visible item named `name` whose text is exactly `text`, or null.
    QQuickItem* itemShowing(const QString& name, const QString& text) const
    {
        return visibleItem(name, [&](QQuickItem* item) { return item->property("text").toString() == text; });
    }

    // Scrolled to its end, the list named `listName` ends above the window's
    // "Feedback" button, so its last row is not under the button.
    void expectListEndsAboveFeedback(const QString& listName)
    {
        QQuickItem* list = shell->waitForItem(listName);
        QQuickItem* feedback = shell->item(QStringLiteral("feedbackButton"));
        ASSERT_TRUE(list && feedback);
        QQuickItem* view = list;
        while (view && !view->inherits("QQuickFlickable"))
            view = view->childItems().isEmpty() ? nullptr : view->childItems().constFirst();
        if (view && view->property("contentHeight").toDouble() > view->height()) {
            view->setProperty("contentY", view->property("contentHeight").toDouble() - view->height());
            testsupport::processEventsFor(std::chrono::milliseconds(200));
        }
        const QQuickItem* shown = view ? view : list;
        const QRectF listArea = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        const QRectF button = feedback->mapRectToScene(QRectF(0, 0, feedback->width(), feedback->height()));
        EXPECT_LE(listArea.bottom(), button.top()) << listName.toStdString();
    }

    // The duplicates page's alert shows its host's wording.
    static QString confirmationMessage(const ReviewHost* host)
    {
        return host ? host->duplicatesConfirmMessage() : QString();
    }

    // Confirms the open alert with its destructive button. On a loaded
    // machine the alert can be laid out a frame after it shows, and a click
    // at its first place misses: the button is clicked until the alert closes.
    void confirm()
    {
        QPointer<QQuickItem> button;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (button = visibleItem(QStringLiteral("alertPrimaryButton"))) != nullptr; }))
            << "no alert is open";
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            if (button && button->isVisible())
                click(button);
            return !button || !button->isVisible();
        })) << "the alert stayed open";
    }

    // After a clean, exactly `removed` are gone and nothing else changed.
    void expectOnlyRemoved(const std::map<QString, QString>& before, const QStringList& removed)
    {
        const QString homePath = shell->home.path();
        auto expected = before;
        for (const QString& path : removed) {
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
            expected.erase(QDir(homePath).relativeFilePath(path));
        }
        const auto after = manifest(homePath, ownFolders());
        QStringList differences;
        for (const auto& [path, value] : expected)
            if (!after.count(path) || after.at(path) != value)
                differences << QStringLiteral("changed or gone: ") + path;
        for (const auto& [path, value] : after)
            if (!expected.count(path))
                differences << QStringLiteral("new: ") + path;
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(ReviewRender, DuplicatesAndLargeOldReviewsDeleteExactlyTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(writeHome());
    ASSERT_TRUE(shell->show());
    ASSERT_NO_FATAL_FAILURE(openCleanupHome());
    click(QStringLiteral("cleanupCallToAction"));
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shared().duplicateGroups().size() == 2u; }))
        << shared().duplicateGroups().size();
    const auto before = manifest(shell->home.path(), ownFolders());

    // Duplicates: the list, an open set, everything selected, then cleaned.
    auto* duplicates = openReview<CleanupDuplicatesDetailViewModel>(QStringLiteral("Duplicate"),
                                                                    QStringLiteral("duplicatesGroupList"));
    ASSERT_NE(duplicates, nullptr);
    ASSERT_EQ(duplicates->groups().size(), 2u);
    picture(QStringLiteral("duplicates-list"));
    expectListEndsAboveFeedback(QStringLiteral("duplicatesGroupList"));
    tapChip(duplicates, DuplicateFilterButtonID::of(DuplicateFileCategory::image).description());
    tapChip(duplicates, DuplicateFilterButtonID::all().description());
    click(QStringLiteral("duplicateGroupExpand"));
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("duplicateFileList")));
    picture(QStringLiteral("duplicates-expanded"));
    click(QStringLiteral("selectAllBox"));
    ASSERT_GT(duplicates->selectedCount(), 0);
    EXPECT_TRUE(duplicates->setsLosingEveryCopy().isEmpty()) << "each set's first copy is never listed";
    const QStringList duplicateSelection = localPaths(duplicates->selectedFileURLs());
    picture(QStringLiteral("duplicates-selected"));
    click(QStringLiteral("reviewRemoveButton"));
    picture(QStringLiteral("duplicates-confirm"));
    EXPECT_EQ(confirmationMessage(shell->cleanup().reviewHost()),
              QStringLiteral("Are you sure you want to clean the selected? This action is "
                                                    "permanent and the files cannot be recovered from the Trash."));
    ASSERT_TRUE(cleanAndWait([&] { confirm(); }));
    picture(QStringLiteral("duplicates-cleaned"));
    expectOnlyRemoved(before, duplicateSelection);

    // Back on the Cleanup page, through the review's own back button.
    click(QStringLiteral("reviewBackButton"));

    // Large and old: the five categories, the videos opened, one selected, cleaned.
    const auto beforeLargeOld = manifest(shell->home.path(), ownFolders());
    auto* largeOld = openReview<CleanupLargeOldDetailViewModel>(QStringLiteral("Large"),
                                                               QStringLiteral("largeOldGroupList"));
    ASSERT_NE(largeOld, nullptr);
    ASSERT_EQ(largeOld->groups().size(), 5u);
    picture(QStringLiteral("large-old-list"));
    expectListEndsAboveFeedback(QStringLiteral("largeOldGroupList"));
    click(QStringLiteral("largeOldGroupTitle")); // the videos' card opens their category
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("largeOldFileList")));
    EXPECT_EQ(largeOld->activeFilter(), LargeOldFilterButtonID::of(LargeAndOldFileCategory::video));
    tapChip(largeOld, LargeOldFilterButtonID::of(LargeAndOldFileCategory::image).description());
    tapChip(largeOld, LargeOldFilterButtonID::of(LargeAndOldFileCategory::video).description());
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("largeOldFileList")));
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    // A name with markup in it is shown as it is, never as rich text.
    const QString markedUpVideo = shell->home.filePath(QStringLiteral("Videos/trip <b>2019<i>.mov"));
    ASSERT_TRUE(QFileInfo(markedUpVideo).isFile());
    QQuickItem* markedUpRow = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        markedUpRow = itemShowing(QStringLiteral("largeOldRowPath"), markedUpVideo);
        return markedUpRow != nullptr;
    })) << "no row shows " << markedUpVideo.toStdString();
    EXPECT_EQ(markedUpRow->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_FALSE(markedUpRow->property("truncated").toBool());
    QQuickItem* firstBox = shell->waitForItem(QStringLiteral("largeOldRowCheckbox"));
    click(firstBox);
    ASSERT_EQ(largeOld->selectedCount(), 1);
    const QStringList largeOldSelection = localPaths(largeOld->selectedFileURLs());
    picture(QStringLiteral("large-old-selected"));
    click(QStringLiteral("reviewRemoveButton"));
    ASSERT_TRUE(cleanAndWait([&] { confirm(); }));
    picture(QStringLiteral("large-old-cleaned"));
    expectOnlyRemoved(beforeLargeOld, largeOldSelection);
}

namespace {

// The same review pages inside the dashboard, after a real smart scan of the
// generated home (with junk in the browser caches and the trash): the junk
// review cleans at once, the duplicates review after "Confirm Cleaning",
// each as a scoped fix of the dashboard.
class DashboardReviewRender : public ReviewRender {
protected:
    std::unique_ptr<DashboardViewModel> dashboard;
    DashboardView* section = nullptr;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(writeHome());
        const testsupport::TemporaryHome& home = shell->home;
        smartscanhome::boundTheMemoryPurge(home);
        home.writeFile(QStringLiteral(".cache/mozilla/firefox/profile/cache2/entry"), QByteArray(30'000, 'f'));
        trashed = home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), QByteArray(1'200, 't'));
        dashboard = std::make_unique<DashboardViewModel>(smartscanhome::context());
        Vuruvizid& application = *shell->application;
        section = new DashboardView(dashboard.get(), &application.router(), application.navigation()->navigateAction(),
                                    &application.navigationPreferences(), &InAppNotificationCenter::defaultCenter(),
                                    &application);
        application.routePages().registerSection(
            Route::Section::dashboard,
            {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/DashboardPage.qml")), section});
    }

    DashboardSharedViewModel& flow() const { return *dashboard->sharedViewModel(); }

    // A clean handed to the dashboard: its fix starts and ends well. While
    // something fixable remains, the results offer "Fix All Now" again
    // (scan completed) rather than saying the work is complete.
    bool waitForFixToEnd()
    {
        using namespace std::chrono_literals;
        // A quick fix may have come and gone before this looks: watch a
        // while for it to start, never the kit's whole patience.
        for (int look = 0; look < 100 && flow().scanStatus() != ActionStatus::fixing; ++look)
            testsupport::processEventsFor(100ms);
        return testsupport::waitUntil([&] { return flow().scanStatus() != ActionStatus::fixing; })
               && (flow().scanStatus() == ActionStatus::fixCompleted
                   || flow().scanStatus() == ActionStatus::scanCompleted);
    }

    QString trashed;
};

} // namespace

TEST_F(DashboardReviewRender, JunkCleansAtOnceAndDuplicatesAfterConfirmation)
{
    ASSERT_TRUE(shell->show());
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("dashboardCallToAction")));
    section->onSmartScanNotification();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return flow().scanStatus() != ActionStatus::idle && flow().scanStatus() != ActionStatus::scanning; }));
    ASSERT_EQ(flow().scanStatus(), ActionStatus::scanCompleted);
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->page() == DashboardView::Page::Action; }));
    ASSERT_FALSE(flow().junkGroups().empty());
    const QString cache = shell->home.filePath(QStringLiteral(".cache"));
    const auto before = manifest(shell->home.path(), ownFolders());

    // Junk: every category selected on arrival; the remove button cleans at once.
    section->openCardDestination(dashboardcards::ResultCardDestination::CleanupJunkFiles);
    auto* junk = reviewOnScreen<CleanupJunkDetailViewModel>(QStringLiteral("junkList"));
    ASSERT_NE(junk, nullptr);
    ASSERT_GT(junk->selectedCount(), 0);
    picture(QStringLiteral("dashboard-junk-selected"));
    click(QStringLiteral("reviewRemoveButton"));
    ASSERT_TRUE(waitForFixToEnd());
    picture(QStringLiteral("dashboard-junk-cleaned"));
    EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/mozilla/firefox/profile/cache2/entry")));
    expectOnlyRemoved(before, {trashed});

    // Duplicates: nothing selected on arrival in the dashboard; all, then confirmed.
    click(QStringLiteral("reviewBackButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->page() == DashboardView::Page::Action; }));
    const auto beforeDuplicates = manifest(shell->home.path(), ownFolders());
    section->openCardDestination(dashboardcards::ResultCardDestination::CleanupDuplicates);
    auto* duplicates = reviewOnScreen<CleanupDuplicatesDetailViewModel>(QStringLiteral("duplicatesGroupList"));
    ASSERT_NE(duplicates, nullptr);
    EXPECT_EQ(duplicates->selectedCount(), 0);
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    click(QStringLiteral("selectAllBox"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !duplicates->selectedFileURLs().empty(); }));
    const QStringList selection = localPaths(duplicates->selectedFileURLs());
    click(QStringLiteral("reviewRemoveButton"));
    picture(QStringLiteral("dashboard-duplicates-confirm"));
    // The dashboard words it as the large-and-old page does.
    EXPECT_EQ(confirmationMessage(section->reviewPages()->host()),
              QStringLiteral("Are you sure you want to clean the selected files? This action "
                                                    "is permanent and the files cannot be recovered from the Trash."));
    confirm();
    ASSERT_TRUE(waitForFixToEnd());
    picture(QStringLiteral("dashboard-duplicates-cleaned"));
    expectOnlyRemoved(beforeDuplicates, selection);
}

// The dashboard's main road by keyboard alone: Tab to the smart scan's
// button and press it, then Tab to "Fix All Now" and press it.
TEST_F(DashboardReviewRender, TheSmartScanAndFixAllNowWorkByKeyboardAlone)
{
    ASSERT_NO_FATAL_FAILURE(showActive());
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("dashboardCallToAction")));
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    const auto tabTo = [&](const QString& objectName) {
        for (int step = 0; step < 120; ++step) {
            QTest::keyClick(shell->window(), Qt::Key_Tab);
            testsupport::processEventsFor(std::chrono::milliseconds(60));
            QQuickItem* focused = shell->window()->activeFocusItem();
            if (focused && focused->objectName() == objectName)
                return true;
        }
        return false;
    };

    ASSERT_TRUE(tabTo(QStringLiteral("dashboardCallToAction")));
    QTest::keyClick(shell->window(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return flow().scanStatus() != ActionStatus::idle && flow().scanStatus() != ActionStatus::scanning; }));
    ASSERT_EQ(flow().scanStatus(), ActionStatus::scanCompleted);
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->page() == DashboardView::Page::Action; }));
    testsupport::processEventsFor(std::chrono::milliseconds(500));

    ASSERT_TRUE(tabTo(QStringLiteral("fixFooterButton")));
    QTest::keyClick(shell->window(), Qt::Key_Space);
    // The fix frees memory for real (4 MiB, see SetUp), and empties the trash.
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().scanStatus() == ActionStatus::fixCompleted; }));
    EXPECT_FALSE(QFileInfo::exists(trashed)) << "the fix emptied the trash the scan found";
}

// "Fix All Now" held down, delivered as a busy X11 display delivers a held
// key (each repeat a release and a press with one timestamp, neither marked
// as a repeat), until after the fix it started is over: the hold fixes once,
// and the button the fix turns into "Scan Again" is not pressed by the rest.
TEST_F(DashboardReviewRender, FixAllNowHeldFixesOnceAndStartsNoScan)
{
    ASSERT_NO_FATAL_FAILURE(showActive());
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("dashboardCallToAction")));
    section->onSmartScanNotification();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return flow().scanStatus() != ActionStatus::idle && flow().scanStatus() != ActionStatus::scanning; }));
    ASSERT_EQ(flow().scanStatus(), ActionStatus::scanCompleted);
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->page() == DashboardView::Page::Action; }));
    QQuickItem* fix = shell->waitForItem(QStringLiteral("fixFooterButton"));
    ASSERT_NE(fix, nullptr);
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    fix->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fix->hasActiveFocus(); }));
    int fixes = 0;
    int scans = 0;
    QObject::connect(&flow(), &DashboardSharedViewModel::scanStatusChanged, shell->window(),
                     [&, last = flow().scanStatus()]() mutable {
                         const ActionStatus now = flow().scanStatus();
                         fixes += now == ActionStatus::fixing && last != now ? 1 : 0;
                         scans += now == ActionStatus::scanning && last != now ? 1 : 0;
                         last = now;
                     });

    testsupport::DisplayKeyboard keyboard(*shell->window());
    keyboard.press(Qt::Key_Return);
    testsupport::processEventsFor(std::chrono::milliseconds(600));
    // Repeats until the fix is over, and a while after.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        keyboard.repeat(Qt::Key_Return, testsupport::RepeatShape::UnmarkedPairs);
        return fixes > 0 && flow().scanStatus() != ActionStatus::fixing;
    }));
    for (int repeat = 0; repeat < 20; ++repeat)
        keyboard.repeat(Qt::Key_Return, testsupport::RepeatShape::UnmarkedPairs);
    keyboard.release(Qt::Key_Return);
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(fixes, 1);
    EXPECT_EQ(scans, 0) << "the rest of the hold started a scan";
    EXPECT_NE(flow().scanStatus(), ActionStatus::scanning);
}
