// A key held down, delivered as an X11 display delivers it: whatever the
// platform marks as auto-repeated, one hold presses a control once, never
// answers the alert it opened, and leaves text fields their repeats.
#include "ComponentHarness.h"

#include "support/DisplayKeyboard.h"
#include "support/QtTestLoop.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::DisplayKeyboard;
using testsupport::RepeatShape;

const char* nameOf(RepeatShape shape)
{
    return shape == RepeatShape::UnmarkedPairs ? "release-and-press pairs, unmarked" : "presses alone, unmarked";
}

const std::vector<RepeatShape> shapes = {RepeatShape::UnmarkedPairs, RepeatShape::PressesOnly};
const std::vector<Qt::Key> pressingKeys = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};

// A button that opens a confirmation, and the confirmation, counting what
// each did.
const QByteArray removeWithAlert = R"(
    id: page
    property int opens: 0
    property int cleans: 0
    property int cancels: 0
    AlertButton { objectName: "remove"; title: "Remove Selected"
                  onTriggered: { page.opens += 1; alert.isPresented = true } }
    AlertButton { objectName: "other"; x: 200; title: "Other" }
    AlertDialog { id: alert; objectName: "alert"; title: "Confirm Cleaning"; message: "Delete the file?"
        primaryTitle: "Clean Files"; primaryRole: AlertButtonRole.Destructive
        onDismissed: alert.isPresented = false
        onPrimaryTriggered: page.cleans += 1
        onSecondaryTriggered: page.cancels += 1 }
)";

class KeyHold : public testing::Test {
protected:
    void show(const QByteArray& body)
    {
        harness = std::make_unique<ComponentHarness>(body);
        harness->view().requestActivate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness->view().isActive(); }));
        keyboard = std::make_unique<DisplayKeyboard>(harness->view());
    }

    int count(const char* property) const { return harness->root()->property(property).toInt(); }

    void focus(const char* name)
    {
        QQuickItem* item = harness->item(name);
        item->forceActiveFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return item->hasActiveFocus(); }));
    }

    bool alertOpen() const { return harness->object("alert")->property("opened").toBool(); }

    // Closes the alert as its caller does, and waits until it is gone.
    void closeAlert()
    {
        QObject* alert = harness->object("alert");
        alert->setProperty("isPresented", false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !alert->property("visible").toBool(); }));
    }

    std::unique_ptr<ComponentHarness> harness;
    std::unique_ptr<DisplayKeyboard> keyboard;
};

TEST_F(KeyHold, AHeldKeyOpensTheAlertOnceAndNeverAnswersIt)
{
    show(removeWithAlert);
    for (RepeatShape shape : shapes) {
        for (Qt::Key key : pressingKeys) {
            SCOPED_TRACE(testing::Message() << nameOf(shape) << ", key " << QTest::toString(key));
            const int opensBefore = count("opens");
            focus("remove");
            keyboard->hold(key, shape);
            ASSERT_TRUE(testsupport::waitUntil([&] { return count("opens") > opensBefore; })) << "the hold opened no alert";
            testsupport::processEventsFor(std::chrono::milliseconds(100));
            EXPECT_EQ(count("opens") - opensBefore, 1);
            EXPECT_EQ(count("cleans"), 0) << "the held key answered the alert";
            EXPECT_EQ(count("cancels"), 0) << "the held key answered the alert";
            EXPECT_TRUE(alertOpen());
            closeAlert();
        }
    }
    // A fresh press on the alert's button still answers it.
    const int cleansBefore = count("cleans");
    focus("remove");
    keyboard->click(Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return alertOpen(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness->item("alertPrimaryButton")->hasActiveFocus(); }));
    keyboard->click(Qt::Key_Return);
    EXPECT_TRUE(testsupport::waitUntil([&] { return count("cleans") > cleansBefore; }));
    EXPECT_EQ(count("cleans") - cleansBefore, 1);
    EXPECT_TRUE(harness->warnings().isEmpty()) << qPrintable(harness->warnings().join('\n'));
}

TEST_F(KeyHold, SpaceHeldOnACheckBoxTogglesItOnce)
{
    show(R"(
        id: page
        property int toggles: 0
        DSCheckbox { id: box; objectName: "box"; isOn: false; label: Component { Text { text: "Select All" } }
                     onToggled: value => { box.isOn = value; page.toggles += 1 } }
    )");
    for (RepeatShape shape : shapes) {
        SCOPED_TRACE(nameOf(shape));
        const bool wasOn = harness->item("box")->property("isOn").toBool();
        const int before = count("toggles");
        focus("box");
        keyboard->hold(Qt::Key_Space, shape, 16);
        EXPECT_EQ(count("toggles") - before, 1);
        EXPECT_NE(harness->item("box")->property("isOn").toBool(), wasOn) << "left in the wrong state";
    }
}

// The text a key types comes on each of its repeats, marked or not.
TEST_F(KeyHold, ATextFieldGetsEveryRepeat)
{
    show(R"(
        TextInput { objectName: "field"; width: 300; height: 30 }
    )");
    for (RepeatShape shape : shapes) {
        SCOPED_TRACE(nameOf(shape));
        QQuickItem* field = harness->item("field");
        field->setProperty("text", QString());
        focus("field");
        keyboard->hold(Qt::Key_A, shape, 5, std::chrono::milliseconds(200));
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("aaaaaa"));
    }
}

// A page's own key handler that acts on a press unless it repeats (the terms
// sheet's Return) acts once for a hold.
TEST_F(KeyHold, AKeyHandlerThatSkipsRepeatsActsOnceForAHold)
{
    show(R"(
        id: page
        property int presses: 0
        focus: true
        Keys.onReturnPressed: event => { if (!event.isAutoRepeat) page.presses += 1 }
    )");
    for (RepeatShape shape : shapes) {
        SCOPED_TRACE(nameOf(shape));
        const int before = count("presses");
        harness->root()->forceActiveFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness->root()->hasActiveFocus(); }));
        keyboard->hold(Qt::Key_Return, shape);
        EXPECT_EQ(count("presses") - before, 1);
    }
}

// A person pressing the same key twice in quick succession presses twice:
// only a release and a press with one timestamp are a repeat.
TEST_F(KeyHold, QuickPressesOfOneKeyEachPress)
{
    show(R"(
        id: page
        property int presses: 0
        AlertButton { objectName: "button"; title: "Count"; onTriggered: page.presses += 1 }
    )");
    focus("button");
    for (int press = 0; press < 3; ++press) {
        keyboard->press(Qt::Key_Space);
        keyboard->release(Qt::Key_Space);
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return count("presses") == 3; })) << count("presses");
}

// Return held on the button while Space, pressed after it, repeats: the
// alert opens on Return's release, and Space, down since before the alert
// showed, never answers it.
TEST_F(KeyHold, ASecondKeyDownWhenTheAlertOpensNeverAnswersIt)
{
    show(removeWithAlert);
    for (RepeatShape shape : shapes) {
        SCOPED_TRACE(nameOf(shape));
        focus("remove");
        keyboard->press(Qt::Key_Return);
        keyboard->press(Qt::Key_Space);
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        for (int step = 0; step < 4; ++step)
            keyboard->repeat(Qt::Key_Space, shape);
        keyboard->release(Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitUntil([&] { return alertOpen(); }));
        for (int step = 0; step < 8; ++step)
            keyboard->repeat(Qt::Key_Space, shape);
        keyboard->release(Qt::Key_Space);
        testsupport::processEventsFor(std::chrono::milliseconds(100));
        EXPECT_EQ(count("cleans"), 0) << "the key down before the alert showed answered it";
        EXPECT_EQ(count("cancels"), 0) << "the key down before the alert showed answered it";
        EXPECT_TRUE(alertOpen());
        closeAlert();
    }
}

// The alert that a hold opened is closed with the mouse while the key is
// still down: the rest of the hold presses nothing, neither the alert's
// buttons nor the button the focus goes back to.
TEST_F(KeyHold, AHoldOutlastingTheAlertItOpenedPressesNothingMore)
{
    show(removeWithAlert);
    for (RepeatShape shape : shapes) {
        SCOPED_TRACE(nameOf(shape));
        const int opensBefore = count("opens");
        focus("remove");
        keyboard->press(Qt::Key_Return);
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        for (int step = 0; step < 4; ++step)
            keyboard->repeat(Qt::Key_Return, shape);
        if (shape == RepeatShape::PressesOnly) {
            // Without releases the alert opens only when the key comes up:
            // it is opened by a click here, the key still down.
            harness->click(harness->item("remove"));
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return count("opens") > opensBefore; }));
        ASSERT_EQ(count("cleans"), 0) << "the held key answered the alert";
        ASSERT_TRUE(testsupport::waitUntil([&] { return alertOpen(); }));
        QQuickItem* cancel = harness->item("alertSecondaryButton");
        testsupport::processEventsFor(std::chrono::milliseconds(200));
        harness->click(cancel);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !harness->object("alert")->property("visible").toBool(); }));
        focus("remove");
        for (int step = 0; step < 8; ++step)
            keyboard->repeat(Qt::Key_Return, shape);
        keyboard->release(Qt::Key_Return);
        testsupport::processEventsFor(std::chrono::milliseconds(100));
        EXPECT_EQ(count("opens") - opensBefore, 1) << "the rest of the hold pressed the button again";
        EXPECT_EQ(count("cleans"), 0);
        EXPECT_FALSE(alertOpen());
    }
}

// A key down while the application loses the keyboard to another program
// comes up there, unseen: a later press of it here is a person's own.
TEST_F(KeyHold, AKeyReleasedInAnotherProgramPressesAgainHere)
{
    show(R"(
        id: page
        property int presses: 0
        AlertButton { objectName: "button"; title: "Count"; onTriggered: page.presses += 1 }
    )");
    focus("button");
    keyboard->press(Qt::Key_Return);
    keyboard->loseFocusToAnotherProgram();
    keyboard->regainFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness->view().isActive(); }));
    focus("button");
    keyboard->press(Qt::Key_Return);
    keyboard->release(Qt::Key_Return);
    EXPECT_TRUE(testsupport::waitUntil([&] { return count("presses") == 1; })) << count("presses");
}

} // namespace
