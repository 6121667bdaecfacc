// Security's confirmations in the real main window, opened by a click or by
// a key: Escape, the alert's Cancel, gives the focus back to the control
// that opened the alert. Each case has a display of its own, so its window
// keeps the focus.
#include "SecurityWindowTest.h"

#include "design/FocusKeeper.h"
#include "screens/security/SecurityListPageViewModel.h"
#include "screens/security/SecuritySection.h"
#include "screens/security/SecurityViewModel.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/Router.h"

#include <QQuickItem>
#include <QTest>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using testsupport::processEventsFor;
using testsupport::waitUntil;

namespace {

class SecurityAlertFocus : public SecurityWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(showSection(contextWith(scanner, analytics)));
        ASSERT_NO_FATAL_FAILURE(activate());
        SecurityViewModel* security = section->viewModel();
        scanner->scanResults = {FakeMalwareScanner::detection(QStringLiteral("/home/user/Downloads/invoice.pdf.exe")),
                                FakeMalwareScanner::detection(QStringLiteral("/home/user/Downloads/setup-crack.com"))};
        security->startScan();
        ASSERT_TRUE(waitUntil([&] { return !security->isScanning() && security->allThreats().threats.size() == 2; }));
        go(SecuritySection::Page::Threats);
        ASSERT_TRUE(shell.waitForItem(QStringLiteral("threatList")));
        ASSERT_TRUE(waitUntil([&] { return rowDeleteButton() != nullptr; }));
        processEventsFor(std::chrono::milliseconds(300));
    }

    // The first visible item under the window's content that `matches`.
    QQuickItem* findVisible(const std::function<bool(QQuickItem*)>& matches) const
    {
        QQuickItem* found = nullptr;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (found || !item->isVisible())
                return;
            if (matches(item)) {
                found = item;
                return;
            }
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(shell.window()->contentItem());
        return found;
    }

    // The first row's "Delete" button.
    QQuickItem* rowDeleteButton() const
    {
        return findVisible([](QQuickItem* item) { return item->property("tooltipTitle").toString() == QLatin1String("Delete"); });
    }

    // The bulk-action menu's "Delete" entry, once the menu is open.
    QQuickItem* menuDeleteEntry() const
    {
        QQuickItem* menu = findVisible([](QQuickItem* item) { return item->objectName() == QLatin1String("dropdownMenu"); });
        if (!menu)
            return nullptr;
        std::function<QQuickItem*(QQuickItem*)> entryIn = [&](QQuickItem* item) -> QQuickItem* {
            if (item->property("modelData").toMap().value(QStringLiteral("id")).toString() == QLatin1String("delete"))
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = entryIn(child))
                    return found;
            return nullptr;
        };
        return entryIn(menu);
    }

    QQuickItem* focused() const { return shell.window()->activeFocusItem(); }

    static QString describe(QQuickItem* item)
    {
        if (!item)
            return QStringLiteral("nothing");
        return QStringLiteral("%1 %2 %3")
            .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
                 item->property("tooltipTitle").toString());
    }

    void press(Qt::Key key)
    {
        QTest::keyClick(shell.window(), key);
        processEventsFor(std::chrono::milliseconds(100));
    }

};

} // namespace

// A row's delete button, and the bulk menu's "Delete" (which hides its menu
// as it opens the alert: the menu's button takes the focus), each opened by
// a click and by a key, with the keyboard's focus earlier on "Select All".
TEST_F(SecurityAlertFocus, EscapeGivesTheFocusBackToWhatOpenedTheDeleteConfirmation)
{
    enum class Opener { RowButton, BulkMenu };
    struct Case {
        const char* name;
        Opener opener;
        bool byMouse;
    };
    const std::vector<Case> cases = {
        {"a row's delete button clicked", Opener::RowButton, true},
        {"a row's delete button pressed by Return", Opener::RowButton, false},
        {"the bulk menu's Delete clicked", Opener::BulkMenu, true},
        {"the bulk menu's Delete pressed by Return", Opener::BulkMenu, false},
    };
    SecurityListPageViewModel* page = section->threatsPage();
    ASSERT_NE(page, nullptr);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QQuickItem* selectAll = shell.waitForItem(QStringLiteral("selectAll"));
        ASSERT_NE(selectAll, nullptr);
        selectAll->forceActiveFocus(Qt::TabFocusReason);
        QQuickItem* expected = nullptr;
        if (test.opener == Opener::RowButton) {
            expected = rowDeleteButton();
            ASSERT_NE(expected, nullptr);
            if (test.byMouse) {
                shell.click(expected);
            } else {
                expected->forceActiveFocus(Qt::TabFocusReason);
                press(Qt::Key_Return);
            }
        } else {
            page->setAllSelected(true);
            expected = shell.waitForItem(QStringLiteral("bulkActions"));
            ASSERT_NE(expected, nullptr);
            ASSERT_TRUE(waitUntil([&] { return FocusKeeper::isControl(expected); })) << "nothing selected to act on";
            if (test.byMouse) {
                shell.click(expected);
            } else {
                expected->forceActiveFocus(Qt::TabFocusReason);
                press(Qt::Key_Return);
            }
            QQuickItem* entry = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (entry = menuDeleteEntry()) != nullptr; })) << "the menu did not open";
            if (test.byMouse) {
                shell.click(entry);
            } else {
                entry->forceActiveFocus(Qt::TabFocusReason);
                press(Qt::Key_Return);
            }
        }
        QQuickItem* cancel = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            cancel = findVisible([](QQuickItem* item) { return item->objectName() == QLatin1String("alertSecondaryButton"); });
            return cancel && focused() && focused()->objectName() == QLatin1String("alertPrimaryButton");
        })) << "the confirmation did not open";

        press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return page->confirmingAction().isEmpty() && !cancel->isVisible(); }));
        // The alert, Qt and the page's focus keeper each may move the focus as
        // the alert closes; once it is on a control, it stays there.
        EXPECT_TRUE(waitUntil([&] { return FocusKeeper::isControl(focused()); })) << "the focus is on no control";
        processEventsFor(std::chrono::milliseconds(300));
        EXPECT_EQ(focused(), expected) << "the focus is on " << describe(focused()).toStdString();
        EXPECT_EQ(section->viewModel()->allThreats().threats.size(), 2u) << "Escape deleted a threat";
        page->setAllSelected(false);
    }
}
