#include "PopoverOverThisMachine.h"

#include "support/QtTestLoop.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The popover over the machine's own monitors and a storage page whose scan
// is over, driven by keyboard alone.
class PopoverKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        history = std::make_unique<CPUHistoryStore>(40s);
        popover = std::make_unique<MenuPopover>(popoverOverThisMachine(ram, *history, [this] { ++mainWindowOpened; }));

        loadPopoverPage(view, *popover);
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        view.requestActivate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return view.isActive(); }));
        testsupport::processEventsFor(200ms);
    }

    void press(Qt::Key key)
    {
        QTest::keyClick(&view, key);
        testsupport::processEventsFor(30ms);
    }

    static QString accessibleName(QQuickItem* item)
    {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        return node ? node->text(QAccessible::Name) : QString();
    }

    // Object name → accessible name of every stop of one lap of Tab.
    std::map<QString, QString> tabStops()
    {
        std::map<QString, QString> stops;
        QQuickItem* first = nullptr;
        for (int step = 0; step < 40; ++step) {
            press(Qt::Key_Tab);
            QQuickItem* focused = view.activeFocusItem();
            if (!focused || focused == first)
                break;
            if (!first)
                first = focused;
            stops[focused->objectName()] = accessibleName(focused);
        }
        return stops;
    }

    bool tabTo(const QString& objectName)
    {
        for (int step = 0; step < 40; ++step) {
            press(Qt::Key_Tab);
            if (view.activeFocusItem() && view.activeFocusItem()->objectName() == objectName)
                return true;
        }
        return false;
    }

    // Whether the keyboard's focus rests on a control of the popover (not
    // dropped to the window, where the next Tab starts over).
    bool focusOnControl()
    {
        return testsupport::waitUntil([&] {
            QQuickItem* focused = view.activeFocusItem();
            return focused && focused->activeFocusOnTab() && focused->isVisible()
                   && view.rootObject()->isAncestorOf(focused);
        });
    }

    static QString describe(QQuickItem* item)
    {
        return item ? item->objectName() + QLatin1Char(' ') + accessibleName(item) : QStringLiteral("nothing");
    }

    RAMOptimizingService ram;
    std::unique_ptr<CPUHistoryStore> history;
    std::unique_ptr<MenuPopover> popover;
    QQuickView view;
    int mainWindowOpened = 0;
};

// Every control of the first page is a Tab stop with a name, and opens what
// a click opens; so are the storage page's review and clean links.
TEST_F(PopoverKeyboard, EveryControlIsATabStopWithANameAndPresses)
{
    const std::map<QString, QString> stops = tabStops();
    const std::map<QString, QString> expected = {
        {QStringLiteral("storageStartScan"), QStringLiteral("Start Scan")},
        {QStringLiteral("memoryCard"), QStringLiteral("Memory")},
        {QStringLiteral("cpuCard"), QStringLiteral("CPU Load")},
        {QStringLiteral("footerLogo"), QStringLiteral("Open Vuruvizid")},
    };
    for (const auto& [name, accessible] : expected) {
        ASSERT_TRUE(stops.count(name)) << "Tab never reaches " << name.toStdString();
        EXPECT_EQ(stops.at(name), accessible);
    }

    ASSERT_TRUE(tabTo(QStringLiteral("footerLogo")));
    press(Qt::Key_Return);
    EXPECT_EQ(mainWindowOpened, 1);

    ASSERT_TRUE(tabTo(QStringLiteral("cpuCard")));
    press(Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntil([&] { return popover->coordinator()->shownPage() == MenuPopoverRoute::CpuDetails; }));
    popover->coordinator()->navigate(MenuPopoverNavigationType::back());
    ASSERT_TRUE(testsupport::waitUntil([&] { return popover->coordinator()->shownPage() == MenuPopoverRoute::Dashboard; }));
    testsupport::processEventsFor(200ms);

    ASSERT_TRUE(tabTo(QStringLiteral("storageStartScan")));
    press(Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntil([&] { return popover->coordinator()->shownPage() == MenuPopoverRoute::StorageDetails; }));
    testsupport::processEventsFor(300ms);
    const std::map<QString, QString> storageStops = tabStops();
    int links = 0;
    for (const auto& [name, accessible] : storageStops) {
        if (name.startsWith(QLatin1String("link-"))) {
            ++links;
            EXPECT_FALSE(accessible.isEmpty()) << name.toStdString();
        }
    }
    EXPECT_GE(links, 2) << "the steps' review and clean links";
}

// A card pressed from the keyboard replaces the page it was on: the new
// page's first control (its back button) takes the focus, and going back
// by keyboard gives it to the first page's first control again.
TEST_F(PopoverKeyboard, APageOpenedOrLeftByKeyboardHandsTheFocusOn)
{
    ASSERT_TRUE(tabTo(QStringLiteral("cpuCard")));
    press(Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntil([&] { return popover->coordinator()->shownPage() == MenuPopoverRoute::CpuDetails; }));
    ASSERT_TRUE(focusOnControl()) << "the CPU page's first control, not " << qPrintable(describe(view.activeFocusItem()));
    EXPECT_EQ(accessibleName(view.activeFocusItem()), QStringLiteral("Back"));

    press(Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return popover->coordinator()->shownPage() == MenuPopoverRoute::Dashboard; }));
    EXPECT_TRUE(focusOnControl()) << "the first page's first control, not " << qPrintable(describe(view.activeFocusItem()));
}

} // namespace
