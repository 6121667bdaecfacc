// A threat's "Delete" and "Quarantine" held down in the real main window,
// delivered as a busy X11 display delivers a held key (each repeat a release
// and a press with one timestamp, neither marked as a repeat): each opens its
// confirmation and leaves the threat as it was, and no scan starts.
#include "SecurityWindowTest.h"

#include "screens/security/SecuritySection.h"
#include "screens/security/SecurityViewModel.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/Router.h"
#include "support/DisplayKeyboard.h"
#include "support/window/HiddenPainting.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::processEventsFor;
using testsupport::waitUntil;

namespace {

using testsupport::DisplayKeyboard;
using testsupport::RepeatShape;

// Opens the Security section in an active window, with an empty quarantine and a fixed
// definitions-update time. It then builds a DisplayKeyboard that sends keys to that window the way
// a display server would.
class SecurityHeldKeyRender : public SecurityWindowTest {
protected:
    void SetUp() override
    {
        // The quarantine is emptied first, so the test's quarantine check sees only what the held
        // keys did.
        scanner->quarantine.clear();
        SecurityContext context = contextWith(scanner, analytics);
        // Gives a fixed time for the last definitions update instead of a real read.
        context.lastDefinitionsUpdate = [] { return std::optional<Date>(Date::fromUnixSeconds(1'773'000'000)); };
        ASSERT_NO_FATAL_FAILURE(showSection(context));
        ASSERT_NO_FATAL_FAILURE(activate());
        go();
        // The keyboard is made only after the window is shown and active, since it targets that
        // window.
        keyboard = std::make_unique<DisplayKeyboard>(*shell.window());
    }

    // The visible row button a screen reader names `name`.
    QQuickItem* rowButton(const QString& name) const
    {
        // The button is found through the accessibility tree rather than by object name. The
        // result is the first visible, tab-focusable item whose role is Button and whose
        // accessible name equals name, for example "Delete".
        for (QQuickItem* item : testsupport::itemsUnder(shell.window()->contentItem())) {
            if (!item->isVisible() || !item->activeFocusOnTab())
                continue;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
            if (node && node->role() == QAccessible::Button && node->text(QAccessible::Name) == name)
                return item;
        }
        return nullptr;
    }

    // True while any visible item named alertTitle shows exactly title. An alert that is hidden
    // but still in the tree does not count.
    bool alertOpen(const QString& title) const
    {
        for (QQuickItem* item : testsupport::itemsUnder(shell.window()->contentItem()))
            if (item->objectName() == QLatin1String("alertTitle") && item->isVisible()
                && item->property("text").toString() == title)
                return true;
        return false;
    }

    std::unique_ptr<DisplayKeyboard> keyboard;
};

} // namespace

// Covers each action with Return, Enter and Space: six holds in all. The key is held on the
// focused row button, and the confirmation must open and stay open with no clean, no quarantine
// and no new scan. Escape then closes it before the next case.
TEST_F(SecurityHeldKeyRender, DeleteAndQuarantineHeldOpenTheirConfirmationAndTouchNothing)
{
    SecurityViewModel* security = section->viewModel();
    // The threat is a real file in the temporary home, so the final check can confirm it was never
    // removed from disk.
    const QString threat = shell.home.writeFile(QStringLiteral("Downloads/invoice.pdf.exe"), "not really a trojan");
    scanner->scanResults = {FakeMalwareScanner::detection(threat)};
    security->startScan();
    ASSERT_TRUE(waitUntil([&] { return !security->isScanning() && security->allThreats().threats.size() == 1; }));
    section->open(SecuritySection::Page::Threats);
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("threatList")));
    // The scan count after the setup scan. A held key that started another scan would raise it.
    const int scansBefore = scanner->scansStarted;

    for (const auto& [action, confirmation] : {std::pair{QStringLiteral("Delete"), QStringLiteral("Delete Permanently")},
                                               std::pair{QStringLiteral("Quarantine"), QStringLiteral("Move to Quarantine")}}) {
        // Each of these keys can activate a focused button, so each is checked for repeats
        // reaching the alert once it opens.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            SCOPED_TRACE(testing::Message() << action.toStdString() << " held with " << QTest::toString(key));
            QQuickItem* button = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (button = rowButton(action)) != nullptr; }));
            button->forceActiveFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([&] { return button->hasActiveFocus(); }));
            keyboard->hold(key, RepeatShape::UnmarkedPairs);
            // Waits for either outcome. A hold that skipped the confirmation and cleaned at once
            // then fails on the checks below, not by a timeout.
            ASSERT_TRUE(waitUntil([&] { return alertOpen(confirmation) || scanner->cleanCalls > 0; }))
                << "the hold opened no confirmation";
            // Gives any remaining repeats time to reach the open alert before the checks run.
            processEventsFor(std::chrono::milliseconds(600));
            EXPECT_TRUE(alertOpen(confirmation)) << "the held key answered the confirmation";
            EXPECT_EQ(scanner->cleanCalls, 0) << "the held key deleted or quarantined the threat";
            EXPECT_TRUE(scanner->quarantine.empty());
            EXPECT_EQ(security->allThreats().threats.size(), 1u);
            EXPECT_EQ(scanner->scansStarted, scansBefore) << "the held key started a scan";
            // Escape cancels the confirmation. The wait and the pause let the alert close before
            // the next case focuses the button again.
            keyboard->click(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !alertOpen(confirmation); }));
            processEventsFor(std::chrono::milliseconds(200));
        }
    }
    // After all six holds, the file is still on disk.
    EXPECT_TRUE(QFileInfo::exists(threat));
}
