#include "ReviewWindowTest.h"

#include "support/HeldKey.h"

#include "screens/review/CleanupLargeOldDetailViewModel.h"

#include <QAccessible>
#include <QGuiApplication>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

namespace {

// What a screen reader sees of one node of the window's accessibility tree.
struct AccessibleNode {
    QAccessible::Role role;
    QString name;
    bool checked = false;
    bool focusable = false;
};

// The large-and-old review walked by keyboard alone, with its rows read from
// the accessibility tree the desktop's screen reader is given: the section
// opened from the sidebar, the scan started, the review opened, one file
// selected, the removal confirmed, and back to the Cleanup page.
class ReviewKeyboardRender : public ReviewWindowTest {
protected:
    void SetUp() override
    {
        for (const QString& name : {QStringLiteral("Videos/holiday.mkv"), QStringLiteral("Videos/wedding.mkv")})
            ASSERT_NO_FATAL_FAILURE(writeSparseFile(name, 520'000'000));
        shell->home.writeFile(QStringLiteral("Documents/letter.txt"), "dear friend\n");
        ASSERT_NO_FATAL_FAILURE(showActive());
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(shell->window(), key, modifiers);
        testsupport::processEventsFor(std::chrono::milliseconds(120));
    }

    QQuickItem* focused() const { return shell->window()->activeFocusItem(); }

    // Whether the keyboard's focus is on a control of the page on screen, not
    // dropped to the window, whose next Tab would start over at the sidebar.
    bool focusOnPageControl() const
    {
        return testsupport::waitUntil([this] {
            QQuickItem* item = focused();
            QQuickItem* page = shell->item(QStringLiteral("pageLoader"));
            return item && page && item->activeFocusOnTab() && item->isVisible() && page->isAncestorOf(item);
        });
    }

    static AccessibleNode describe(QAccessibleInterface* node)
    {
        return {node->role(), node->text(QAccessible::Name), node->state().checked != 0,
                node->state().focusable != 0};
    }

    // The focused item as a screen reader would name it.
    AccessibleNode focusedNode() const
    {
        QQuickItem* item = focused();
        QAccessibleInterface* node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return node ? describe(node) : AccessibleNode{QAccessible::NoRole, {}, false, false};
    }

    // Tab until the focus lands on what `wanted` accepts; each stop must show
    // the focus ring and carry a name. Gives up after a full lap or two.
    bool tabTo(const std::function<bool(const AccessibleNode&)>& wanted, const char* what)
    {
        for (int step = 0; step < 160; ++step) {
            press(Qt::Key_Tab);
            QQuickItem* item = focused();
            if (!item)
                continue;
            const AccessibleNode node = focusedNode();
            EXPECT_FALSE(node.name.isEmpty()) << "a focus stop without a name: " << item->metaObject()->className();
            EXPECT_TRUE(showsFocusRing(item)) << "no visible focus on " << node.name.toStdString();
            if (wanted(node))
                return true;
        }
        ADD_FAILURE() << "Tab never reached " << what;
        return false;
    }

    static bool showsFocusRing(QQuickItem* item)
    {
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == QLatin1String("focusRing") && child->isVisible())
                return true;
        }
        return false;
    }

    // Every node of the window's accessibility tree that `wanted` accepts.
    std::vector<AccessibleNode> readTree(const std::function<bool(const AccessibleNode&)>& wanted) const
    {
        std::vector<AccessibleNode> found;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
            if (!node || depth > 80)
                return;
            if (!node->state().invisible && wanted(describe(node)))
                found.push_back(describe(node));
            for (int index = 0; index < node->childCount(); ++index)
                walk(node->child(index), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(shell->window()), 0);
        return found;
    }

    // Waits for a list's rows in the accessibility tree: they are made after
    // the list itself, later on a busy machine.
    bool waitForRows() const
    {
        return testsupport::waitUntil([this] {
            return !readTree([](const AccessibleNode& node) { return node.role == QAccessible::ListItem; }).empty();
        });
    }

    // The review model of the page on screen.
    CleanupLargeOldDetailViewModel* reviewOfPage() const
    {
        QQuickItem* item = shell->item(QStringLiteral("largeOldGroupList"));
        while (item && !item->property("viewModel").value<CleanupLargeOldDetailViewModel*>())
            item = item->parentItem();
        return item ? item->property("viewModel").value<CleanupLargeOldDetailViewModel*>() : nullptr;
    }

    static std::function<bool(const AccessibleNode&)> is(QAccessible::Role role, const QString& nameStart)
    {
        return [role, nameStart](const AccessibleNode& node) {
            return node.role == role && node.name.startsWith(nameStart);
        };
    }
};

} // namespace

TEST_F(ReviewKeyboardRender, ALargeFileIsReviewedAndCleanedByKeyboardAlone)
{
    const QString holiday = shell->home.filePath(QStringLiteral("Videos/holiday.mkv"));
    const QString wedding = shell->home.filePath(QStringLiteral("Videos/wedding.mkv"));

    // The sidebar's Cleanup button, then the page's scan button.
    ASSERT_TRUE(tabTo(is(QAccessible::Button, QStringLiteral("Cleanup")), "the sidebar's Cleanup button"));
    press(Qt::Key_Space);
    ASSERT_NE(shell->waitForItem(QStringLiteral("cleanupCallToAction")), nullptr);
    EXPECT_TRUE(focusOnPageControl()) << "the sidebar's press hands the focus to the new page, not "
                                      << focusedNode().name.toStdString();
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(tabTo([&](const AccessibleNode&) { return focused()->objectName() == QLatin1String("cleanupCallToAction"); },
                      "the scan button"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));
    testsupport::processEventsFor(std::chrono::milliseconds(400));

    // The large-and-old card opens its review.
    ASSERT_TRUE(tabTo(is(QAccessible::Button, QStringLiteral("Large")), "the large-and-old card"));
    press(Qt::Key_Return);
    ASSERT_NE(shell->waitForItem(QStringLiteral("largeOldGroupList")), nullptr);
    EXPECT_TRUE(focusOnPageControl()) << "the new page's first control takes the focus";

    // A screen reader reads the categories as rows, and the texts of the page.
    ASSERT_TRUE(waitForRows());
    const auto categories = readTree([](const AccessibleNode& node) { return node.role == QAccessible::ListItem; });
    ASSERT_FALSE(categories.empty()) << "no review row in the accessibility tree";
    EXPECT_FALSE(readTree(is(QAccessible::StaticText, QStringLiteral("Large and Old Files Review"))).empty());
    EXPECT_FALSE(readTree(is(QAccessible::Button, QStringLiteral("Back to Home"))).empty());

    // The videos' card opens its category; its files are rows with check boxes.
    ASSERT_TRUE(tabTo([&](const AccessibleNode& node) {
        return node.role == QAccessible::ListItem && focused()->objectName() == QLatin1String("largeOldGroupHeader")
               && node.name.contains(QStringLiteral("Video"));
    }, "the videos' category"));
    press(Qt::Key_Space);
    ASSERT_NE(shell->waitForItem(QStringLiteral("largeOldFileList")), nullptr);
    // The opened card's header takes no press: its own box, next, holds the focus.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return focused() && focused()->objectName() == QLatin1String("largeOldGroupCheckbox");
    })) << "the opened category keeps the focus, not "
         << (focused() ? qPrintable(focused()->objectName() + QLatin1Char(' ') + focusedNode().name) : "nothing");
    const auto isVideoRow = [&](const AccessibleNode& node) {
        return node.role == QAccessible::ListItem && (node.name.startsWith(holiday) || node.name.startsWith(wedding));
    };
    testsupport::waitUntil([&] { return readTree(isVideoRow).size() >= 2; });
    const auto fileRows = readTree(isVideoRow);
    ASSERT_EQ(fileRows.size(), 2u) << "both videos are rows a screen reader can read";
    EXPECT_FALSE(fileRows[0].checked);

    ASSERT_TRUE(tabTo(is(QAccessible::CheckBox, holiday), "the holiday video's check box"));
    press(Qt::Key_Space);
    auto* review = reviewOfPage();
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return review->selectedCount() > 0; }));
    ASSERT_EQ(review->selectedCount(), 1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return focusedNode().name.startsWith(holiday); }))
        << "the box just ticked keeps the focus";
    EXPECT_TRUE(focusedNode().checked) << "the box says it is checked";
    EXPECT_EQ(readTree([&](const AccessibleNode& node) {
                  return node.role == QAccessible::ListItem && node.name.startsWith(holiday) && node.checked;
              }).size(),
              1u);
    picture(QStringLiteral("keyboard-selected"));

    // Return held down on Remove: the alert opens with its destructive button
    // focused, and the key's repeats and release leave it unanswered.
    ASSERT_TRUE(tabTo([&](const AccessibleNode&) { return focused()->objectName() == QLatin1String("reviewRemoveButton"); },
                      "the remove button"));
    testsupport::holdKey(*shell->window(), Qt::Key_Return);
    ASSERT_NE(shell->waitForItem(QStringLiteral("alertPrimaryButton")), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return focused() && focused()->objectName() == QLatin1String("alertPrimaryButton"); }));
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(QFileInfo::exists(holiday)) << "the held key deleted the file before the alert was seen";
    EXPECT_NE(shared().scanStatus(), ActionStatus::fixing);
    picture(QStringLiteral("keyboard-confirm"));

    // A fresh Return on the alert's destructive button cleans.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForStatus(ActionStatus::fixCompleted));
    EXPECT_FALSE(QFileInfo::exists(holiday));
    EXPECT_TRUE(QFileInfo::exists(wedding));
    EXPECT_TRUE(focusOnPageControl()) << "after the clean";

    // The platform's back key leaves the review for the Cleanup page.
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QQuickItem* list = shell->item(QStringLiteral("largeOldGroupList"));
        return !list || !list->isVisible();
    }));
    EXPECT_TRUE(focusOnPageControl()) << "after going back";
}

TEST_F(ReviewKeyboardRender, EscapeAnswersAnAlertWithItsCancelButton)
{
    ASSERT_TRUE(tabTo(is(QAccessible::Button, QStringLiteral("Cleanup")), "the sidebar's Cleanup button"));
    press(Qt::Key_Return);
    ASSERT_NE(shell->waitForItem(QStringLiteral("cleanupCallToAction")), nullptr);
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(tabTo([&](const AccessibleNode&) { return focused()->objectName() == QLatin1String("cleanupCallToAction"); },
                      "the scan button"));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));
    testsupport::processEventsFor(std::chrono::milliseconds(400));
    ASSERT_TRUE(tabTo(is(QAccessible::Button, QStringLiteral("Large")), "the large-and-old card"));
    press(Qt::Key_Space);
    ASSERT_NE(shell->waitForItem(QStringLiteral("largeOldGroupList")), nullptr);
    ASSERT_TRUE(waitForRows());
    ASSERT_TRUE(tabTo([&](const AccessibleNode&) { return focused()->objectName() == QLatin1String("largeOldGroupHeader"); },
                      "a category"));
    press(Qt::Key_Space);
    ASSERT_TRUE(tabTo(is(QAccessible::CheckBox, shell->home.path()), "a file's check box"));
    press(Qt::Key_Space);
    ASSERT_TRUE(tabTo([&](const AccessibleNode&) { return focused()->objectName() == QLatin1String("reviewRemoveButton"); },
                      "the remove button"));
    press(Qt::Key_Space);
    QQuickItem* primary = shell->waitForItem(QStringLiteral("alertPrimaryButton"));
    ASSERT_NE(primary, nullptr);
    press(Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QQuickItem* button = shell->item(QStringLiteral("alertPrimaryButton"));
        return !button || !button->isVisible();
    }));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return focused() && focused()->objectName() == QLatin1String("reviewRemoveButton");
    })) << "the button that opened the alert has the focus back";
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_NE(shared().scanStatus(), ActionStatus::fixing);
    EXPECT_TRUE(QFileInfo::exists(shell->home.filePath(QStringLiteral("Videos/holiday.mkv"))));
    EXPECT_TRUE(QFileInfo::exists(shell->home.filePath(QStringLiteral("Videos/wedding.mkv"))));
}
