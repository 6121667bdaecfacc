#include "ComponentHarness.h"

#include "support/HeldIncubation.h"

#include <chrono>
#include <vector>

namespace {

// A sidebar button outside the page area, and the area: an asynchronous
// page loader with a header button after it, as in the main window. The
// first page's card and the sidebar button both open the second page.
constexpr char pageArea[] = R"(
    function open() { loader.sourceComponent = second }
    Rectangle {
        objectName: "sidebarButton"
        width: 40; height: 40
        activeFocusOnTab: true
        Keys.onSpacePressed: { parent.open(); keeper.enter() }
    }
    Item {
        id: area
        x: 100; width: 700; height: 600
        FocusKeeper { id: keeper; area: area; page: loader }
        Loader {
            id: loader
            objectName: "pageLoader"
            anchors.fill: parent
            asynchronous: true
            sourceComponent: first
        }
        Rectangle {
            objectName: "headerButton"
            x: 600; width: 40; height: 40
            activeFocusOnTab: true
        }
    }
    Component {
        id: first
        Item {
            Rectangle {
                objectName: "card"
                width: 40; height: 40
                activeFocusOnTab: true
                Keys.onSpacePressed: open()
            }
        }
    }
    Component {
        id: second
        Item {
            Rectangle { objectName: "secondPageLabel"; width: 40; height: 10 }
            Rectangle {
                objectName: "secondPageButton"
                y: 40; width: 40; height: 40
                activeFocusOnTab: true
            }
        }
    }
)";

} // namespace

// A page the keyboard opened takes the focus on its first control once it is
// made, however long its making takes; until then the focus goes nowhere
// else (not to the header's button beside the page being made).
TEST(FocusKeeper, APageMadeSlowlyStillTakesTheFocusOnItsFirstControl)
{
    struct Case {
        const char* name;
        const char* pressed;
        // Longer than the keeper's whole search (60 looks, 50 ms apart) where
        // the page was opened from outside, so the making cannot use it up.
        std::chrono::milliseconds making;
    };
    const std::vector<Case> cases = {
        {"the sidebar's button opens the page", "sidebarButton", std::chrono::milliseconds(3500)},
        {"the page's card replaces its own page", "card", std::chrono::milliseconds(1000)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ComponentHarness harness(pageArea);
        QObject* loader = harness.object("pageLoader");
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness.object("card"); }));
        testsupport::HeldIncubation held(*harness.view().engine());
        harness.item(test.pressed)->forceActiveFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return harness.view().activeFocusItem() == harness.item(test.pressed); }));

        QTest::keyClick(&harness.view(), Qt::Key_Space);
        testsupport::processEventsFor(test.making);
        ASSERT_EQ(loader->property("item").value<QObject*>(), nullptr) << "the page was made before its time";
        QQuickItem* focused = harness.view().activeFocusItem();
        EXPECT_NE(focused, harness.item("headerButton")) << "the focus left for the header while the page was made";

        held.release();
        EXPECT_TRUE(testsupport::waitUntil([&] {
            QQuickItem* now = harness.view().activeFocusItem();
            return now && now->objectName() == QLatin1String("secondPageButton");
        })) << "the focus is on " << qPrintable(harness.view().activeFocusItem()
                                                    ? harness.view().activeFocusItem()->objectName()
                                                    : QStringLiteral("nothing"));
    }
}
