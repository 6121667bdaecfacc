#include "ComponentHarness.h"

#include "design/FocusKeeper.h"

#include <vector>

namespace {

// A control that held the focus earlier, a button that opens an alert, and
// a menu whose entry hides the menu as it opens the alert, as a bulk-action
// menu does, in a page area kept as the main window's is.
constexpr char alertOpeners[] = R"(
    property int confirmed: 0
    // The page area of the main window, whose keeper brings the focus back
    // to a control after a key when the control holding it went away.
    Item {
        id: area
        anchors.fill: parent
        focus: true
        FocusKeeper { area: area }
        AlertButton { objectName: "earlier"; title: "Earlier" }
        AlertButton { objectName: "remove"; y: 60; title: "Remove Selected"; onTriggered: alert.isPresented = true }
        AlertButton {
            objectName: "menuButton"; y: 120; title: "Take Action"
            onTriggered: menu.visible = true
            Item {
                id: menu
                objectName: "menu"
                y: 40; width: 120; height: 30
                visible: false
                AlertButton {
                    objectName: "menuEntry"; title: "Delete"
                    onTriggered: { menu.visible = false; alert.isPresented = true }
                }
            }
        }
        AlertDialog {
            id: alert
            objectName: "alert"
            title: "Confirm"; message: "Are you sure?"
            primaryTitle: "Delete"; secondaryTitle: "Cancel"
            onDismissed: alert.isPresented = false
            onPrimaryTriggered: parent.parent.confirmed += 1
        }
    }
)";

QString nameOf(QQuickItem* item)
{
    return item ? item->objectName() : QStringLiteral("nothing");
}

} // namespace

// However an alert was opened and closed, the focus goes back to the control
// that opened it, not to the control that held the focus before: a click
// gives a control no focus of its own. A menu entry that hid as it opened
// the alert hands it to the menu's button.
TEST(OpenerFocus, TheControlThatOpenedAnAlertHasTheFocusBackWhenItCloses)
{
    enum class Input { Mouse, Keyboard };
    enum class Close { Escape, CancelClicked };
    struct Case {
        const char* name;
        const char* opener;
        Input open;
        Close close;
        const char* focusedAfter;
    };
    const std::vector<Case> cases = {
        {"clicked, then Escape", "remove", Input::Mouse, Close::Escape, "remove"},
        {"clicked, then Cancel clicked", "remove", Input::Mouse, Close::CancelClicked, "remove"},
        {"Return, then Escape", "remove", Input::Keyboard, Close::Escape, "remove"},
        {"Return, then Cancel clicked", "remove", Input::Keyboard, Close::CancelClicked, "remove"},
        {"a menu entry clicked, then Escape", "menuEntry", Input::Mouse, Close::Escape, "menuButton"},
        {"a menu entry by Return, then Escape", "menuEntry", Input::Keyboard, Close::Escape, "menuButton"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ComponentHarness harness(alertOpeners);
        harness.view().requestActivate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness.view().isActive(); }));
        QQuickView& view = harness.view();
        harness.item("earlier")->forceActiveFocus();
        if (QLatin1String(test.opener) == QLatin1String("menuEntry")) {
            harness.click(harness.item("menuButton"));
            ASSERT_TRUE(testsupport::waitUntil([&] { return harness.item("menu")->isVisible(); }));
        }
        QQuickItem* opener = harness.item(test.opener);
        if (test.open == Input::Mouse) {
            harness.click(opener);
        } else {
            opener->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&view, Qt::Key_Return);
        }
        QObject* alert = harness.object("alert");
        ASSERT_TRUE(testsupport::waitUntil([&] { return alert->property("opened").toBool(); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return nameOf(view.activeFocusItem()) == "alertPrimaryButton"; }));

        if (test.close == Close::Escape) {
            QTest::keyClick(&view, Qt::Key_Escape);
        } else {
            // Laid out, the two buttons no longer lie on one another.
            QQuickItem* cancel = harness.item("alertSecondaryButton");
            ASSERT_TRUE(testsupport::waitUntil([&] { return cancel->y() >= harness.item("alertPrimaryButton")->height(); }));
            harness.click(cancel);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !alert->property("visible").toBool(); }));
        // Qt, the keeper and the alert each may move the focus as the alert
        // closes; once it is on a control, it stays there.
        EXPECT_TRUE(testsupport::waitUntil([&] { return FocusKeeper::isControl(view.activeFocusItem()); }))
            << "the focus is on no control";
        testsupport::processEventsFor(std::chrono::milliseconds(200));
        EXPECT_EQ(nameOf(view.activeFocusItem()).toStdString(), test.focusedAfter);
        EXPECT_EQ(harness.root()->property("confirmed").toInt(), 0);
        EXPECT_TRUE(harness.warnings().isEmpty()) << qPrintable(harness.warnings().join('\n'));
    }
}
