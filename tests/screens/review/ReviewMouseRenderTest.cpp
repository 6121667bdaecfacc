#include "ReviewWindowTest.h"

#include "design/FocusKeeper.h"
#include "shell/sidebar/SidebarViewModel.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <thread>
#include <vector>

namespace {

// The reviews as a person with a mouse uses them, in the real application
// over a generated home: a large video and a document with its copy.
class ReviewMouseRender : public ReviewWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(writeSparseFile(QStringLiteral("Videos/holiday.mkv"), 520'000'000));
        ASSERT_NO_FATAL_FAILURE(writeReportAndItsCopy());
        ASSERT_NO_FATAL_FAILURE(showActive());
    }

    // The Cleanup card whose title starts with `title`, clicked; then the
    // review's list named `listName`.
    QQuickItem* openReviewList(const QString& title, const QString& listName)
    {
        QQuickItem* card = cleanupCardTitled(title);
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

    // The home's files, but the application's own.
    std::map<QString, QString> homeFiles() const
    {
        const testsupport::TemporaryHome& home = shell->home;
        return manifest(home.path(), {home.filePath(QStringLiteral(".local")), home.filePath(QStringLiteral(".config")),
                                      home.filePath(QStringLiteral(".cache"))});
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
    ASSERT_NO_FATAL_FAILURE(scanFromTheCleanupPage());
    for (const bool rested : {true, false}) {
        SCOPED_TRACE(rested ? "the tooltip showing" : "the tooltip waiting to show");
        ASSERT_NE(openReviewList(QStringLiteral("Large"), QStringLiteral("largeOldGroupList")), nullptr);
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

// "Remove Selected" in both reviews, its confirmation opened by a click and
// by Return, with the keyboard's focus earlier on the back button: Escape,
// the alert's Cancel, gives the focus back to "Remove Selected" and removes
// nothing. Before, after a click the focus went back to the back button.
TEST_F(ReviewMouseRender, EscapeGivesTheFocusBackToTheRemoveButton)
{
    struct Review {
        const char* title;
        const char* list;
        std::function<void()> select;
    };
    const std::vector<Review> reviews = {
        {"Large", "largeOldGroupList",
         [&] {
             click(QStringLiteral("largeOldGroupTitle")); // the videos' card opens their category
             ASSERT_NE(shell->waitForItem(QStringLiteral("largeOldFileList")), nullptr);
             testsupport::processEventsFor(std::chrono::milliseconds(300));
             click(QStringLiteral("largeOldRowCheckbox"));
         }},
        {"Duplicate", "duplicatesGroupList", [&] { click(QStringLiteral("selectAllBox")); }},
    };
    ASSERT_NO_FATAL_FAILURE(scanFromTheCleanupPage());
    const auto before = homeFiles();
    for (const Review& review : reviews) {
        SCOPED_TRACE(review.title);
        ASSERT_NE(openReviewList(QString::fromLatin1(review.title), QString::fromLatin1(review.list)), nullptr);
        review.select();
        QQuickItem* remove = shell->waitForItem(QStringLiteral("reviewRemoveButton"));
        ASSERT_NE(remove, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return FocusKeeper::isControl(remove); })) << "nothing selected";
        for (const bool byMouse : {true, false}) {
            SCOPED_TRACE(byMouse ? "opened by a click" : "opened by Return");
            shell->waitForItem(QStringLiteral("reviewBackButton"))->forceActiveFocus(Qt::TabFocusReason);
            if (byMouse) {
                click(remove);
            } else {
                remove->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(shell->window(), Qt::Key_Return);
            }
            QQuickItem* cancel = nullptr;
            ASSERT_TRUE(testsupport::waitUntil([&] {
                cancel = visibleItem(QStringLiteral("alertSecondaryButton"));
                return cancel && nameOf(focused()) == QLatin1String("alertPrimaryButton");
            })) << "the confirmation did not open";
            QTest::keyClick(shell->window(), Qt::Key_Escape);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !cancel->isVisible(); }));
            // The alert, Qt and the page's focus keeper each may move the
            // focus as the alert closes; once it is on a control, it stays.
            EXPECT_TRUE(testsupport::waitUntil([&] { return FocusKeeper::isControl(focused()); }))
                << "the focus is on no control";
            testsupport::processEventsFor(std::chrono::milliseconds(300));
            EXPECT_EQ(focused(), remove) << "the focus is on " << nameOf(focused()).toStdString();
        }
        click(QStringLiteral("reviewBackButton"));
        ASSERT_NE(shell->waitForItem(QStringLiteral("cleanupCallToAction")), nullptr);
    }
    EXPECT_NE(shared().scanStatus(), ActionStatus::fixing);
    EXPECT_EQ(homeFiles(), before) << "Escape removed a file";
}
