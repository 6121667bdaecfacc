/*
 * Loads small QML snippets into a ComponentHarness and checks the design system's components
 * through their properties, mouse clicks, key events and focus. Keyboard tests first activate the
 * view and wait for it, since key events go only to the active window. Many checks poll with
 * waitUntil and then keep processing events a while, so that late or repeated effects would still
 * show up in the counts. Most tests end by requiring that the harness recorded no QML warnings.
 * Spinner tests count the rotationChanged signals of the item the ring's "ringSpinner" turns.
 */
#include "ComponentHarness.h"

#include "design/DesignSystem.h"
#include "design/DetailsPopoverVM.h"
#include "design/SteppedSpin.h"

#include "support/DecorationTickWatch.h"
#include "support/HeldKey.h"
#include "support/window/HiddenPainting.h"
#include "support/QtTestLoop.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A missing property gives an invalid QVariant, which reads as 0 here.
double number(QObject* object, const char* property)
{
    return object->property(property).toDouble();
}

TEST(ActionButtonLayout, StyleSizesAndGrowthWithTheTitle)
{
    // One button per style, with the expected sizes and look checked below.
    ComponentHarness harness(R"(
        ActionButton { objectName: "card"; style: ActionButtonStyle.Card; title: "Fix" }
        ActionButton { objectName: "cta"; style: ActionButtonStyle.Cta
                       title: "Remove the selected duplicate files from the disk" }
        ActionButton { objectName: "tall"; style: ActionButtonStyle.NormalShadow; title: "Go"; customHeight: 50 }
        ActionButton { objectName: "narrow"; style: ActionButtonStyle.Normal; title: "Go"; customMinWidth: 140 }
    )");
    // The Card style has a fixed size of 246 by 36.
    EXPECT_EQ(number(harness.item("card"), "width"), 246);
    EXPECT_EQ(number(harness.item("card"), "height"), 36);
    EXPECT_GT(number(harness.item("cta"), "width"), 200) << "a long title widens the button";
    // The Cta style has a fixed height of 60, while its width grows with the long title.
    EXPECT_EQ(number(harness.item("cta"), "height"), 60);
    EXPECT_EQ(number(harness.item("tall"), "height"), 50);
    // The button's look object carries the style geometry: NormalShadow has a corner radius of 16
    // and a glow radius of 20.
    QObject* tallLook = harness.item("tall")->property("look").value<QObject*>();
    ASSERT_TRUE(tallLook);
    EXPECT_EQ(number(tallLook, "cornerRadius"), 16);
    EXPECT_EQ(number(tallLook, "glowRadius"), 20);
    // With a short title, customMinWidth sets the width exactly.
    EXPECT_EQ(number(harness.item("narrow"), "width"), 140);
    // Any warning fails the test, and joining them on newlines prints them all.
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(ActionButtonComponentInput, OnlyTheNormalStateClicks)
{
    ComponentHarness harness(R"(
        property int clicks: 0
        objectName: "page"
        ActionButton { objectName: "button"; title: "Scan"; onClicked: parent.clicks += 1 }
    )");
    QQuickItem* button = harness.item("button");
    harness.click(button);
    EXPECT_EQ(harness.root()->property("clicks").toInt(), 1);
    // After the first click counted 1, neither state may add a click, so the count stays at 1.
    for (int state : {0 /* disabled */, 2 /* in progress */}) {
        button->setProperty("buttonState", state);
        harness.click(button);
        EXPECT_EQ(harness.root()->property("clicks").toInt(), 1) << state;
    }
}

TEST(CheckboxInput, ClickAsksForTheFlipOnlyWhileEnabled)
{
    // requests collects each value that onToggled passes up.
    ComponentHarness harness(R"(
        property var requests: []
        DSCheckbox { objectName: "enabledBox"; isOn: false; onToggled: (value) => parent.requests.push(value) }
        DSCheckbox { objectName: "disabledBox"; y: 40; isOn: true; isEnabled: false
                     onToggled: (value) => parent.requests.push(value) }
    )");
    // A disabled box must emit nothing and must not even show hover.
    harness.click(harness.item("disabledBox"));
    EXPECT_TRUE(harness.root()->property("requests").toList().isEmpty());
    EXPECT_FALSE(harness.item("disabledBox")->property("isHovered").toBool());
    // The enabled box asks for the flipped value, true, yet its isOn stays false until the page
    // sets it.
    harness.click(harness.item("enabledBox"));
    const QVariantList requests = harness.root()->property("requests").toList();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().toBool());
    EXPECT_FALSE(harness.item("enabledBox")->property("isOn").toBool()) << "the box keeps no copy of its own";
}

// What the keyboard does to a control: each case sends keys to the window and
// counts the control's presses, and the page's default action (Return on the
// page) that a control lets through.
TEST(KeyboardPressRules, AKeyPressesOnlyWhenItsPressAndReleaseAreTheControls)
{
    // keys drives the window; presses and defaultActions are the counts expected once the keys are
    // done.
    struct Case {
        const char* name;
        std::function<void(ComponentHarness&)> keys;
        int presses;
        int defaultActions;
    };
    // The 20 ms of events let the focus change settle before any key arrives.
    const auto focus = [](ComponentHarness& harness, const char* name) {
        harness.item(name)->forceActiveFocus();
        testsupport::processEventsFor(std::chrono::milliseconds(20));
    };
    // Sends one press or one release, optionally flagged as an auto-repeat, so tests can split a
    // press from its release.
    const auto key = [](ComponentHarness& harness, bool press, Qt::Key code, bool repeat = false,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::simulateEvent(&harness.view(), press, code, modifiers, QString(), repeat);
        testsupport::processEventsFor(std::chrono::milliseconds(20));
    };
    const std::vector<Case> cases = {
        {"Space, Return and Enter each press once",
         [&](ComponentHarness& h) {
             focus(h, "remove");
             QTest::keyClick(&h.view(), Qt::Key_Space);
             QTest::keyClick(&h.view(), Qt::Key_Return);
             // Enter is sent with KeypadModifier, as it comes from the keypad.
             QTest::keyClick(&h.view(), Qt::Key_Enter, Qt::KeypadModifier);
         },
         3, 0},
        {"a key held down presses once, on its release",
         [&](ComponentHarness& h) {
             focus(h, "remove");
             // Holds Return through the support helper; the press must count once, not once for
             // each repeat.
             testsupport::holdKey(h.view(), Qt::Key_Return, 8, std::chrono::milliseconds(50));
         },
         1, 0},
        {"auto-repeats alone press nothing",
         [&](ComponentHarness& h) {
             focus(h, "remove");
             for (int repeat = 0; repeat < 4; ++repeat) {
                 // Every event is flagged as a repeat, with no first non-repeat press, so nothing
                 // may count.
                 key(h, true, Qt::Key_Space, true);
                 key(h, false, Qt::Key_Space, true);
             }
         },
         0, 0},
        {"a press begun on another control presses neither",
         [&](ComponentHarness& h) {
             // The press lands on "other" and only the release lands on "remove".
             focus(h, "other");
             key(h, true, Qt::Key_Return);
             focus(h, "remove");
             key(h, false, Qt::Key_Return);
         },
         0, 0},
        {"a press whose control lost the focus before the release presses nothing",
         [&](ComponentHarness& h) {
             // The press lands on "remove", but the focus moves before the release.
             focus(h, "remove");
             key(h, true, Qt::Key_Space);
             focus(h, "other");
             key(h, false, Qt::Key_Space);
         },
         0, 0},
        {"a disabled control leaves Return to the page's default action",
         [&](ComponentHarness& h) {
             // removeEnabled feeds the button's pressable, so Return falls through to the page's
             // Keys.onReturnPressed.
             h.root()->setProperty("removeEnabled", false);
             focus(h, "remove");
             QTest::keyClick(&h.view(), Qt::Key_Return);
         },
         0, 1},
        {"Ctrl+Return is another command's",
         [&](ComponentHarness& h) {
             focus(h, "remove");
             // The button ignores Return with Ctrl held, so the key reaches the page's handler and
             // counts one default action.
             QTest::keyClick(&h.view(), Qt::Key_Return, Qt::ControlModifier);
         },
         0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh harness for each case, so both counts start at 0.
        ComponentHarness harness(R"(
            id: page
            property int presses: 0
            property int defaultActions: 0
            property bool removeEnabled: true
            focus: true
            Keys.onReturnPressed: page.defaultActions += 1
            AlertButton { objectName: "remove"; title: "Remove"; pressable: page.removeEnabled
                          onTriggered: page.presses += 1 }
            AlertButton { objectName: "other"; x: 200; title: "Other" }
        )");
        // Without activation, the view would not receive the key events.
        harness.view().requestActivate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness.view().isActive(); }));
        test.keys(harness);
        // The wait uses at least rather than exactly, so cases expecting 0 return at once and any
        // excess shows in the exact checks below.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return harness.root()->property("presses").toInt() >= test.presses
                   && harness.root()->property("defaultActions").toInt() >= test.defaultActions;
        }));
        testsupport::processEventsFor(std::chrono::milliseconds(30)); // one press too many would show up here
        EXPECT_EQ(harness.root()->property("presses").toInt(), test.presses);
        EXPECT_EQ(harness.root()->property("defaultActions").toInt(), test.defaultActions);
    }
}

// A button pressed from the keyboard that starts work ("Fix All Now") is in
// progress while it holds the focus: it keeps the focus without a word from
// Qt Quick (the test kit's watch fails on its warning), and leaves the Tab
// chain once the focus moves on.
TEST(KeyboardPressRules, AButtonThatTurnsBusyWhileFocusedLeavesTheChainAsTheFocusMovesOn)
{
    // The click handler puts the button in progress, which the test reads back as buttonState 2.
    ComponentHarness harness(R"(
        ActionButton { id: fix; objectName: "fix"; title: "Fix All Now"
                       onClicked: fix.buttonState = ActionButtonState.InProgress }
        ActionButton { objectName: "next"; y: 100; title: "Next" }
    )");
    harness.view().requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness.view().isActive(); }));
    QQuickItem* fix = harness.item("fix");
    fix->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Space);
    EXPECT_TRUE(testsupport::waitUntil([&] { return fix->property("buttonState").toInt() == 2; })) << "in progress";
    EXPECT_TRUE(fix->hasActiveFocus()) << "the busy button keeps the focus";
    // The first Tab leaves the busy button for "next", and only then does fix drop out of the Tab
    // chain.
    QTest::keyClick(&harness.view(), Qt::Key_Tab);
    EXPECT_EQ(harness.view().activeFocusItem(), harness.item("next"));
    EXPECT_FALSE(fix->activeFocusOnTab());
    // With fix out of the chain, "next" is the only stop left, so Tab brings the focus back to it.
    QTest::keyClick(&harness.view(), Qt::Key_Tab);
    EXPECT_EQ(harness.view().activeFocusItem(), harness.item("next")) << "Tab skips the busy button";
    EXPECT_TRUE(harness.warnings().isEmpty()) << qPrintable(harness.warnings().join('\n'));
}

// Return held down on a button that opens a confirmation: the alert opens,
// its destructive button takes the focus, and the key's repeats and release
// do not press it. A fresh press of Return then does.
TEST(KeyboardPressRules, AHeldKeyNeverAnswersTheAlertItOpened)
{
    // The button opens the alert, and each activation of the destructive primary button adds one
    // to cleans.
    ComponentHarness harness(R"(
        id: page
        property int cleans: 0
        AlertButton { objectName: "remove"; title: "Remove Selected"; onTriggered: alert.isPresented = true }
        AlertDialog { id: alert; objectName: "alert"; title: "Confirm Cleaning"; message: "Delete the file?"
            primaryTitle: "Clean Files"; primaryRole: AlertButtonRole.Destructive
            onDismissed: alert.isPresented = false
            onPrimaryTriggered: page.cleans += 1 }
    )");
    harness.view().requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness.view().isActive(); }));
    harness.item("remove")->forceActiveFocus();
    // Both activating keys are tried, each held down with repeats until well after the alert has
    // opened.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        testsupport::holdKey(harness.view(), key, 16, std::chrono::milliseconds(300));
        QObject* alert = harness.object("alert");
        ASSERT_TRUE(testsupport::waitUntil([&] { return alert->property("opened").toBool(); }));
        // The extra 100 ms lets any late repeat or release arrive before cleans is read.
        testsupport::processEventsFor(std::chrono::milliseconds(100));
        EXPECT_EQ(harness.root()->property("cleans").toInt(), 0) << "the held key answered the alert";
        EXPECT_TRUE(alert->property("opened").toBool());
        // The alert's Cancel, by Escape, gives the focus back for the next key.
        QTest::keyClick(&harness.view(), Qt::Key_Escape);
        // Waits until the alert is hidden before refocusing "remove"; otherwise the next hold
        // could land on the alert.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !alert->property("visible").toBool(); }));
        harness.item("remove")->forceActiveFocus();
    }
    // A single click opens the alert again; the next Return is sent only once the primary button
    // has the focus, so it is a fresh press.
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    QObject* alert = harness.object("alert");
    ASSERT_TRUE(testsupport::waitUntil([&] { return alert->property("opened").toBool(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QQuickItem* focused = harness.view().activeFocusItem();
        return focused && focused->objectName() == QLatin1String("alertPrimaryButton");
    }));
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(harness.root()->property("cleans").toInt(), 1) << "a fresh press answers the alert";
    EXPECT_TRUE(harness.warnings().isEmpty()) << qPrintable(harness.warnings().join('\n'));
}

TEST(TextView, WidthCapLineSpacingAndMiddleTruncation)
{
    ComponentHarness harness(R"(
        DSText { objectName: "capped"; widthCap: 250; lineLimit: 1
                 text: "A very long line of text that certainly needs more than two hundred and fifty points" }
        DSText { objectName: "spaced"; y: 40; text: "Line"; fontSize: 15; targetLineHeight: 40 }
        DSText { objectName: "middle"; y: 80; width: 300; lineLimit: 1; middleIfWiderThan: 200
                 text: "/home/user/some/deep/folder/with/a/very/long/name/report.pdf" }
        DSText { objectName: "narrowMiddle"; y: 120; width: 150; lineLimit: 1; middleIfWiderThan: 200
                 text: "/home/user/some/deep/folder/with/a/very/long/name/report.pdf" }
        DSText { objectName: "gradientWins"; y: 160; text: "98"; colorRole: DSColor.Critical; gradient: DSColor.MgrText1 }
    )");
    // widthCap limits the width to 250, and with lineLimit 1 the text is elided at the right.
    EXPECT_EQ(number(harness.item("capped"), "width"), 250);
    EXPECT_EQ(harness.item("capped")->property("elide").toInt(), int(Qt::ElideRight));
    // 25 is the target line height of 40 minus the font size of 15.
    EXPECT_EQ(number(harness.item("spaced"), "resolvedLineSpacing"), 25);
    // With width 300 above middleIfWiderThan 200, the elision moves to the middle; at 150 it stays
    // at the right.
    EXPECT_EQ(harness.item("middle")->property("elide").toInt(), int(Qt::ElideMiddle));
    EXPECT_EQ(harness.item("narrowMiddle")->property("elide").toInt(), int(Qt::ElideRight));
    // With both set, the gradient wins: the text's layer is enabled to draw it.
    EXPECT_TRUE(harness.item("gradientWins")->property("layer").value<QObject*>()->property("enabled").toBool());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(TextView, LineSpacingOnlyOnceTheTextWraps)
{
    ComponentHarness harness(R"(
        DSText { objectName: "single"; text: "Line"; fontSize: 15; targetLineHeight: 40 }
        DSText { objectName: "wrapped"; y: 60; widthCap: 120; fontSize: 15; targetLineHeight: 40
                 text: "A text long enough to wrap over several lines at this width" }
    )");
    QQuickItem* single = harness.item("single");
    // On one line the text keeps the proportional height of 1; once wrapped, it switches to a
    // fixed line height larger than the 25 gap.
    EXPECT_FALSE(single->property("wrapsOverLines").toBool());
    EXPECT_EQ(single->property("lineHeightMode").toInt(), 0 /* Text.ProportionalHeight */);
    EXPECT_EQ(number(single, "lineHeight"), 1);
    QQuickItem* wrapped = harness.item("wrapped");
    EXPECT_GT(wrapped->property("lineCount").toInt(), 1);
    EXPECT_TRUE(wrapped->property("wrapsOverLines").toBool());
    EXPECT_EQ(wrapped->property("lineHeightMode").toInt(), 1 /* Text.FixedHeight */);
    EXPECT_GT(number(wrapped, "lineHeight"), 25);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A page's inline components that read the page's ids, in a file with bound
// components and in one without: the loader makes each once, in place, and
// the one it replaces stops reading the page at once.
TEST(BoundLoader, MakesThePagesOwnComponentsBoundOrNot)
{
    for (const QByteArray pragmas : {QByteArray("pragma ComponentBehavior: Bound"), QByteArray()}) {
        SCOPED_TRACE(pragmas.isEmpty() ? "unbound" : "bound");
        ComponentHarness harness(R"(
            id: page
            property int which: 1
            property bool shows: true
            property int made: 0
            property QtObject source: QtObject { property int value: 3 }
            BoundLoader {
                objectName: "slot"
                width: 120; height: 40
                active: page.shows
                sourceComponent: page.which === 1 ? reading : page.which === 2 ? fixed : null
            }
            BoundLoader { objectName: "unsized"; y: 60; sourceComponent: fixed }
            Component {
                id: reading
                Item { objectName: "reading"; property int value: page.source.value
                       Component.onCompleted: page.made += 1 }
            }
            Component {
                id: fixed
                Item { objectName: "fixed"; implicitWidth: 30; implicitHeight: 12
                       Component.onCompleted: page.made += 1 }
            }
        )",
                                 pragmas);
        QQuickItem* slot = harness.item("slot");
        // Reads the item a loader currently holds, or null if it holds none.
        const auto item = [&](QQuickItem* loader) { return loader->property("item").value<QQuickItem*>(); };
        ASSERT_TRUE(item(slot));
        EXPECT_EQ(item(slot)->objectName(), QStringLiteral("reading"));
        EXPECT_EQ(item(slot)->property("value").toInt(), 3);
        EXPECT_EQ(item(slot)->parentItem(), slot);
        // The sized loader makes its item fill 120 by 40.
        EXPECT_EQ(item(slot)->size(), QSizeF(120, 40)) << "the item fills the loader";
        QQuickItem* unsized = harness.item("unsized");
        ASSERT_TRUE(item(unsized));
        // The unsized loader takes the fixed item's implicit 30 by 12.
        EXPECT_EQ(unsized->size(), QSizeF(30, 12)) << "a loader without a size takes the item's";
        EXPECT_EQ(item(unsized)->size(), QSizeF(30, 12));
        // 2 is one reading item in "slot" plus one fixed item in "unsized".
        EXPECT_EQ(harness.root()->property("made").toInt(), 2);

        QObject* source = harness.root()->property("source").value<QObject*>();
        // The reading item binds to page.source.value, so changing it from 3 to 4 must show
        // through.
        source->setProperty("value", 4);
        EXPECT_EQ(item(slot)->property("value").toInt(), 4);

        // Leaving the reading component as its source goes away.
        harness.root()->setProperty("which", 2);
        // The source is cleared right after the switch; if the replaced item still evaluated
        // page.source.value, its warning would fail the final check.
        harness.root()->setProperty("source", QVariant::fromValue<QObject*>(nullptr));
        ASSERT_TRUE(item(slot));
        EXPECT_EQ(item(slot)->objectName(), QStringLiteral("fixed"));
        // 3 means one new fixed item, and no second one made for the switch.
        EXPECT_EQ(harness.root()->property("made").toInt(), 3) << "one new item, made once";

        // Turning active off drops the item, and a null sourceComponent leaves none either.
        harness.root()->setProperty("shows", false);
        EXPECT_EQ(item(slot), nullptr);
        harness.root()->setProperty("shows", true);
        harness.root()->setProperty("which", 0);
        EXPECT_EQ(item(slot), nullptr);
        EXPECT_TRUE(testsupport::waitUntil([&] { return slot->childItems().size() == 1; }))
            << "the items replaced are gone (the Repeater stays)";
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

TEST(ProgressRing, ClampsProgressAndFollowsSpin)
{
    ComponentHarness harness(R"(
        GradientProgressRing { objectName: "below"; progress: -0.3 }
        GradientProgressRing { objectName: "above"; progress: 1.2 }
        GradientProgressRing { objectName: "absent" }
        GradientProgressRing { objectName: "spinner"; progress: 0.5; spin: true; spinPeriod: 0 }
    )");
    // Progress is clamped to 0..1 (-0.3 gives 0, 1.2 gives 1), an absent progress counts as full,
    // and the default width is 156.
    EXPECT_EQ(number(harness.item("below"), "clampedProgress"), 0);
    EXPECT_EQ(number(harness.item("above"), "clampedProgress"), 1);
    EXPECT_EQ(number(harness.item("absent"), "clampedProgress"), 1);
    EXPECT_EQ(number(harness.item("absent"), "width"), 156);
    QQuickItem* spinner = harness.item("spinner");
    // spinning follows spin both ways, even with a spinPeriod of 0.
    EXPECT_TRUE(spinner->property("spinning").toBool());
    spinner->setProperty("spin", false);
    EXPECT_FALSE(spinner->property("spinning").toBool());
    spinner->setProperty("spin", true);
    EXPECT_TRUE(spinner->property("spinning").toBool());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A spinning ring turns in steps no faster than the bounded rate, and not at
// all while it cannot be seen: hidden itself, on a page that is hidden (kept
// alive off screen), or in a hidden window.
TEST(ProgressRing, TurnsAtABoundedRateOnlyWhileShown)
{
    struct Case {
        const char* name;
        std::function<void(ComponentHarness&)> change;
        bool turns;
    };
    // Each case changes one thing after the ring has started; only the unchanged case may keep
    // turning.
    const Case cases[] = {
        {"spinning on screen", [](ComponentHarness&) {}, true},
        {"spin turned off", [](ComponentHarness& h) { h.item("ring")->setProperty("spin", false); }, false},
        {"ring hidden", [](ComponentHarness& h) { h.item("ring")->setVisible(false); }, false},
        {"page hidden", [](ComponentHarness& h) { h.item("page")->setVisible(false); }, false},
        {"window hidden", [](ComponentHarness& h) { h.view().hide(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentHarness harness(R"(
            Item { objectName: "page"; anchors.fill: parent
                   GradientProgressRing { objectName: "ring"; progress: 0.5; spin: true; spinPeriod: 1 } }
        )");
        // The ring starts turning as it shows; the settling back of a stopped
        // ring is over well within this.
        testsupport::processEventsFor(std::chrono::milliseconds(100));
        c.change(harness);
        testsupport::processEventsFor(std::chrono::milliseconds(400));
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
        // A hidden ring may have no spinner at all, which only a non-turning case may accept.
        QObject* spinner = harness.object("ringSpinner");
        if (!spinner) {
            EXPECT_FALSE(c.turns) << "a ring that shows has its spinner";
            continue;  // hidden, the ring holds no arcs to turn
        }
        // The spinner's target is the item it rotates, and each rotationChanged counts as one
        // step.
        auto* turning = spinner->property("target").value<QQuickItem*>();
        ASSERT_TRUE(turning);
        QSignalSpy steps(turning, &QQuickItem::rotationChanged);
        if (c.turns) {
            // Watched for half a second at least: a loaded machine draws
            // fewer steps in it, never more than the clock allows.
            QElapsedTimer watched;
            watched.start();
            // Both conditions must hold: at least 3 steps and at least 500 ms watched.
            EXPECT_TRUE(testsupport::waitUntil([&] { return steps.count() >= 3 && watched.elapsed() >= 500; }))
                << "it turns";
            // Integer bound: for example, a rate of 10 steps per second watched for 600 ms would
            // allow 10 * 600 / 1000 + 1 = 7 steps.
            EXPECT_LE(steps.count(), SteppedSpin::stepsPerSecond * watched.elapsed() / 1000 + 1)
                << "at most the bounded rate";
        } else {
            testsupport::processEventsFor(std::chrono::milliseconds(500));
            EXPECT_EQ(steps.count(), 0) << "it stands still";
        }
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

// Hidden, itself or on a page kept alive off screen, a ring holds no painted
// arc (Qt Quick would paint and keep them all the same); shown again, it
// draws its arcs and turns on.
TEST(ProgressRing, HiddenHoldsNoPaintedArcsAndShownAgainTurns)
{
    // The ring is hidden either itself or through its parent page.
    for (const char* hidden : {"ring", "page"}) {
        SCOPED_TRACE(hidden);
        ComponentHarness harness(R"(
            Item { objectName: "page"; anchors.fill: parent
                   GradientProgressRing { objectName: "ring"; progress: 0.5; spin: true; spinPeriod: 1 } }
        )");
        // Every painted item under the root counts as an arc.
        const auto arcs = [&] {
            const QList<QQuickItem*> items = testsupport::itemsUnder(harness.root());
            return std::count_if(items.begin(), items.end(), [](QQuickItem* item) {
                return qobject_cast<QQuickPaintedItem*>(item) != nullptr;
            });
        };
        EXPECT_EQ(arcs(), 3) << "the track, the arc and its glow";
        testsupport::expectNothingPaintedHidden(harness.root(), QStringLiteral("shown: the glow is drawn by its blur"));

        harness.item(hidden)->setVisible(false);
        // Flushes deferred deletes, so arcs released with deleteLater are gone before they are
        // counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(arcs(), 0);
        testsupport::expectNothingPaintedHidden(harness.root(), QStringLiteral("hidden"));

        harness.item(hidden)->setVisible(true);
        // Shown again, the three arcs are made anew and the spinner is found again.
        EXPECT_EQ(arcs(), 3);
        QObject* spinner = harness.object("ringSpinner");
        ASSERT_TRUE(spinner);
        QSignalSpy steps(spinner->property("target").value<QQuickItem*>(), &QQuickItem::rotationChanged);
        EXPECT_TRUE(testsupport::waitUntil([&] { return steps.count() >= 3; })) << "it turns again";
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

// Spinners started at different moments step on the ticks of the one
// decoration clock, so the window draws one frame for all of them, not one
// for each.
TEST(ProgressRing, SpinnersStepTogetherOnTheDecorationClock)
{
    // The watch tells whether a decoration clock tick is running at the moment inTick is called.
    testsupport::DecorationTickWatch ticks;
    ComponentHarness harness(R"(
        GradientProgressRing { objectName: "first"; progress: 0.5; spin: true; spinPeriod: 1 }
        GradientProgressRing { objectName: "second"; x: 300; progress: 0.5; spinPeriod: 2 }
    )");
    // Started a part of a step later than the first.
    testsupport::processEventsFor(std::chrono::milliseconds(1000 / SteppedSpin::stepsPerSecond / 2));
    // The second ring had no spin until now, half a step's time after the first.
    harness.item("second")->setProperty("spin", true);

    int steps = 0;
    int stepsBetweenTicks = 0;
    for (const char* ring : {"first", "second"}) {
        // objectUnder finds each ring's own spinner, since both share the name "ringSpinner".
        auto* turning = ComponentHarness::objectUnder(harness.item(ring), "ringSpinner")
                            ->property("target").value<QQuickItem*>();
        // Every step counts, and any step taken outside a tick also counts as off the clock.
        QObject::connect(turning, &QQuickItem::rotationChanged, [&] {
            ++steps;
            stepsBetweenTicks += ticks.inTick() ? 0 : 1;
        });
    }
    // 6 steps in total across both rings.
    EXPECT_TRUE(testsupport::waitUntil([&] { return steps >= 6; })) << "both rings turn";

    EXPECT_EQ(stepsBetweenTicks, 0) << "steps taken on no tick of the clock";
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(BlockingOverlay, EscapeCancelsOnceAndTheDimmedAreaSwallowsClicks)
{
    // The MouseArea fills the page under the overlay and would count any click that passed
    // through.
    ComponentHarness harness(R"(
        property int cancels: 0
        property int clicksBeneath: 0
        MouseArea { objectName: "beneath"; anchors.fill: parent; onClicked: parent.clicksBeneath += 1 }
        BlockingOverlayView { objectName: "overlay"; title: "Waiting"; isLoading: false
                              onCancelRequested: parent.cancels += 1 }
    )");
    // Activates the view and waits 50 ms so that Escape reaches the overlay.
    harness.view().requestActivate();
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    QTest::keyClick(&harness.view(), Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return harness.root()->property("cancels").toInt() > 0; }));
    // The click on the dimmed area must neither reach the MouseArea beneath nor cancel a second
    // time.
    harness.click(harness.item("overlay"), QPointF(10, 10));
    EXPECT_EQ(harness.root()->property("clicksBeneath").toInt(), 0);
    EXPECT_EQ(harness.root()->property("cancels").toInt(), 1);
}

TEST(IntroText, OnlyADescriptionShowsNoTitle)
{
    ComponentHarness harness(R"(
        IntroTextView { objectName: "intro"; width: 400; description: "Only the description" }
    )");
    QQuickItem* intro = harness.item("intro");
    EXPECT_FALSE(intro->property("hasTitle").toBool());
    EXPECT_TRUE(intro->property("hasDescription").toBool());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(DetailsPopover, CloseButtonDismissesBeforeReportingTheClose)
{
    // The title is the formatter applied to the colour the provider returns: red gives "#ff0000",
    // wrapped as "<b>#ff0000</b>".
    DetailsPopoverVM details(DashboardComponentStatus::Critical, QStringLiteral("Message"),
                             [](const QColor& colour) { return QStringLiteral("<b>%1</b>").arg(colour.name()); },
                             [](DSColor::ColorScheme) { return QColor(Qt::red); });
    EXPECT_EQ(details.title(), QStringLiteral("<b>#ff0000</b>"));

    // The popover sits inside a DSLink, so parent.parent is the page, which holds events and open.
    ComponentHarness harness(R"(
        property var events: []
        property bool open: true
        DSLink { objectName: "anchor"; x: 300; text: "Details"
            DetailsPopoverView { objectName: "popover"; isPresented: parent.parent.open
                onDismissed: { parent.parent.events.push("dismissed:" + parent.parent.open); parent.parent.open = false }
                onCloseClicked: parent.parent.events.push("close:" + parent.parent.open) }
        }
    )");
    // The popover may not exist yet when the harness is built, so the test waits for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness.object("popover") != nullptr; }));
    QObject* popover = harness.object("popover");
    EXPECT_TRUE(testsupport::waitUntil([&] { return popover->property("opened").toBool(); }));
    // Press the close button: the top trailing 28 by 28 points of the content.
    auto* content = popover->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content);
    // Clicks 10 points in from the right and top of the content, inside the close button's square.
    harness.click(content, QPointF(content->width() - 10, 10));
    const QStringList events = harness.root()->property("events").toStringList();
    // The recorded open values prove the order: dismissed while open was still true, then close
    // after it turned false.
    EXPECT_EQ(events, (QStringList{QStringLiteral("dismissed:true"), QStringLiteral("close:false")}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !popover->property("visible").toBool(); }));
}

TEST(AlertDialog, UntitledSecondButtonCancelsAndEitherChoiceDismisses)
{
    // Only primaryTitle is set, so the second button has no title of its own.
    ComponentHarness harness(R"(
        property var events: []
        AlertDialog { objectName: "alert"; isPresented: true; title: "Full Disk Access Required"
            message: "Allow access."; primaryTitle: "Open Settings"
            onDismissed: parent.events.push("dismissed")
            onPrimaryTriggered: parent.events.push("primary")
            onSecondaryTriggered: parent.events.push("secondary") }
    )");
    ASSERT_TRUE(testsupport::waitUntil([&] { return harness.object("alertSecondaryButton") != nullptr; }));
    QQuickItem* second = harness.item("alertSecondaryButton");
    auto* look = second->property("look").value<QObject*>();
    ASSERT_TRUE(look);
    // The untitled second button shows "Cancel".
    EXPECT_EQ(look->property("shownTitle").toString(), QStringLiteral("Cancel"));
    harness.click(second);
    harness.click(harness.item("alertPrimaryButton"));
    // Each click reports dismissed before its own trigger.
    EXPECT_EQ(harness.root()->property("events").toStringList(),
              (QStringList{"dismissed", "secondary", "dismissed", "primary"}));
    EXPECT_TRUE(harness.warnings().isEmpty()) << qPrintable(harness.warnings().join('\n'));
}

// A page replaced while the pointer rests on its back button, the button's
// tooltip still waiting to show: the page leaves the window at once, its
// bindings stop, and it is deleted only later, so the wait runs out with no
// window to show in. The tooltip stays closed, and nothing is printed.
TEST(ToolTip, WaitingToShowItClosesWithThePageReplaced)
{
    ComponentHarness harness(R"(
        property Component nextPage: Item {}
        Loader {
            objectName: "pages"
            anchors.fill: parent
            sourceComponent: Item {
                RootBackMiniButton { objectName: "back"; x: 20; y: 20 }
            }
        }
    )");
    QQuickItem* back = harness.item("back");
    QObject* toolTip = nullptr;
    // Finds the tooltip among the button's children by its class name.
    for (QObject* child : back->children()) {
        if (child->inherits("QQuickToolTip"))
            toolTip = child;
    }
    ASSERT_TRUE(toolTip);
    // The QPointer turns null if the tooltip is deleted, so the last check never reads a freed
    // object.
    const QPointer<QObject> tip(toolTip);
    const int wait = toolTip->property("delay").toInt();
    ASSERT_GT(wait, 0);
    // Moves the pointer to 16, 16 inside the button so that the tooltip's wait starts.
    QTest::mouseMove(&harness.view(), back->mapToScene(QPointF(16, 16)).toPoint());
    ASSERT_TRUE(back->property("highlighted").toBool()) << "the pointer is not on the button";
    // Replacing the Loader's sourceComponent removes the page holding the button.
    harness.object("pages")->setProperty("sourceComponent", harness.root()->property("nextPage"));
    // Waits twice the tooltip's delay, so that the wait has run out.
    testsupport::processEventsFor(std::chrono::milliseconds(2 * wait));
    // The tooltip passes either if it has been deleted or if it is not visible.
    EXPECT_TRUE(!tip || !tip->property("visible").toBool());
    EXPECT_TRUE(harness.warnings().isEmpty()) << qPrintable(harness.warnings().join('\n'));
}

} // namespace
