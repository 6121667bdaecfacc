#include "PopoverOverThisMachine.h"

#include "design/DesignSystem.h"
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

        DesignSystem::prepareEngine(*view.engine());
        view.setInitialProperties({{QStringLiteral("popover"), QVariant::fromValue(popover.get())}});
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Popover/MenuPopoverView.qml")));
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

} // namespace
