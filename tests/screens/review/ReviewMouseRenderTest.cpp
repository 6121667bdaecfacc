#include "ReviewWindowTest.h"

#include "screens/review/CleanupDuplicatesDetailViewModel.h"
#include "screens/review/CleanupLargeOldDetailViewModel.h"
#include "shell/sidebar/SidebarViewModel.h"

#include <QElapsedTimer>
#include <QPointer>

#include <thread>

namespace {

// The reviews as a person with a mouse uses them, in the real application
// over a generated home: a large video and a document with its copy.
class ReviewMouseRender : public ReviewWindowTest {
protected:
    void SetUp() override
    {
        const testsupport::TemporaryHome& home = shell->home;
        QFile large(home.filePath(QStringLiteral("Videos/holiday.mkv")));
        QDir().mkpath(QFileInfo(large).path());
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        ASSERT_TRUE(large.resize(520'000'000)); // large on paper only: the file is sparse
        large.close();
        const QByteArray report(300'000, 'd');
        home.writeFile(QStringLiteral("Documents/a/report.pdf"), report);
        home.writeFile(QStringLiteral("Pictures/report copy.pdf"), report);
        ASSERT_TRUE(shell->show());
        shell->window()->requestActivate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return shell->window()->isActive(); }));
    }

    // The Cleanup page, scanned by a click on its button.
    void scanFromTheCleanupPage()
    {
        shell->application->sidebar()->selectIndex(1);
        ASSERT_NE(shell->waitForItem(QStringLiteral("cleanupCallToAction")), nullptr);
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        click(QStringLiteral("cleanupCallToAction"));
        ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));
        testsupport::processEventsFor(std::chrono::milliseconds(300));
    }

    // The Cleanup card whose title starts with `title`, clicked; then the
    // review's list named `listName`.
    QQuickItem* openReview(const QString& title, const QString& listName)
    {
        QQuickItem* card = nullptr;
        testsupport::waitUntil([&] {
            for (int index = 0; index < 3 && !card; ++index) {
                QQuickItem* candidate = shell->item(QStringLiteral("cleanupCard") + QString::number(index));
                QQuickItem* titleItem = candidate ? ShellHarness::find(candidate, QStringLiteral("cardTitle")) : nullptr;
                if (titleItem && titleItem->property("text").toString().startsWith(title))
                    card = candidate;
            }
            return card != nullptr;
        });
        EXPECT_NE(card, nullptr) << title.toStdString();
        if (!card)
            return nullptr;
        click(card);
        QQuickItem* list = shell->waitForItem(listName);
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        return list;
    }

    // Rests the pointer on `item` until its tooltip shows, as a person's
    // pointer does on its way to a click.
    bool restUntilTheToolTipShows(QQuickItem* item)
    {
        int step = 0;
        return testsupport::waitUntil([&] {
            QTest::mouseMove(shell->window(), item->mapToScene(QPointF(14 + step++ % 2, 16)).toPoint());
            QQuickItem* tip = visibleItem(QStringLiteral("toolTipBackground"));
            return tip && tip->width() > 0;
        });
    }

    // How long the tooltip of `button` waits before it shows, in ms.
    static int toolTipDelay(QQuickItem* button)
    {
        for (QObject* child : button->children()) {
            if (child->inherits("QQuickToolTip"))
                return child->property("delay").toInt();
        }
        return 0;
    }

    // The thread busy with something else, the event loop left waiting.
    static void stallFor(std::chrono::milliseconds span)
    {
        QElapsedTimer stalled;
        stalled.start();
        while (stalled.elapsed() <= span.count())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    QQuickItem* focused() const { return shell->window()->activeFocusItem(); }

    static QString nameOf(QQuickItem* item) { return item ? item->objectName() : QStringLiteral("nothing"); }
};

} // namespace

// The back button of a review clicked, its tooltip showing or still waiting
// to show. The click's navigation runs on the event loop's next turn and
// takes the page from the window; the page is deleted only on the turn after.
// On a busy machine the tooltip's wait ran out in that same turn, and the
// tooltip tried to show with no window to show in. The busy machine is
// played by a thread that stalls past the wait between the pointer's arrival
// and the click.
TEST_F(ReviewMouseRender, LeavingAReviewByItsBackButtonPrintsNothing)
{
    scanFromTheCleanupPage();
    for (const bool rested : {true, false}) {
        SCOPED_TRACE(rested ? "the tooltip showing" : "the tooltip waiting to show");
        ASSERT_NE(openReview(QStringLiteral("Large"), QStringLiteral("largeOldGroupList")), nullptr);
        QQuickItem* back = shell->waitForItem(QStringLiteral("reviewBackButton"));
        ASSERT_NE(back, nullptr);
        const QPoint at = back->mapToScene(QPointF(16, 16)).toPoint();
        if (rested) {
            ASSERT_TRUE(restUntilTheToolTipShows(back)) << "the back button's tooltip never showed";
            QTest::mouseClick(shell->window(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            QTest::mouseMove(shell->window(), at);
            const int wait = toolTipDelay(back);
            ASSERT_GT(wait, 0) << "the back button's tooltip shows at once";
            stallFor(std::chrono::milliseconds(wait + 50));
            QTest::mouseClick(shell->window(), Qt::LeftButton, Qt::NoModifier, at);
        }
        ASSERT_NE(shell->waitForItem(QStringLiteral("cleanupCallToAction")), nullptr);
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        EXPECT_EQ(visibleItem(QStringLiteral("toolTipBackground")), nullptr) << "a tooltip outlived its button";
        const QStringList warnings = shell->application->qmlWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        QTest::mouseMove(shell->window(), QPoint(600, 700));
    }
}
