// The popover's storage page: its "Clean now" held down, delivered as a busy
// X11 display delivers a held key (each repeat a release and a press with
// one timestamp, neither marked as a repeat), cleans once, and the rest of
// the hold presses nothing the focus moves to.
#include "PopoverOverThisMachine.h"

#include "support/DisplayKeyboard.h"
#include "support/QtTestLoop.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

using testsupport::DisplayKeyboard;
using testsupport::RepeatShape;

// The simulated storage service, counting what the page asks of it.
class CountingStorageService final : public MenuPopoverStorageService {
public:
    // The inner mock's scan is finished at once, so the storage page opens with its steps and
    // their links already shown.
    CountingStorageService() { m_inner.completeScanNow(); }

    Publisher<MenuPopoverStorageModel> modelPublisher() const override { return m_inner.modelPublisher(); }
    // Each call is counted before it reaches the mock, so scans started by the page itself also
    // show in scans.
    void startScan(StorageScanMode mode) override
    {
        ++scans;
        m_inner.startScan(mode);
    }
    void fix(StorageStepID step) override
    {
        ++fixes;
        m_inner.fix(step);
    }
    bool cleansInPlace() const override { return m_inner.cleansInPlace(); }

    int scans = 0;
    int fixes = 0;

private:
    MockStorageService m_inner;
};

TEST(PopoverHeldKey, CleanNowHeldCleansOnceAndPressesNothingElse)
{
    RAMOptimizingService ram;
    CPUHistoryStore history(40s);
    int mainWindowOpened = 0;
    int reviewsOpened = 0;
    std::shared_ptr<CountingStorageService> storage;
    MenuPopover::Dependencies dependencies = popoverOverThisMachine(ram, history, [&] { ++mainWindowOpened; });
    // The popover calls this factory itself; storage stays null until it does, which the assertion
    // after the page opens checks.
    dependencies.makeStorageService = [&] {
        storage = std::make_shared<CountingStorageService>();
        return storage;
    };
    dependencies.navigateToMainApp = [&](Routes::Cleanup::Route) { ++reviewsOpened; };
    // The popover takes the dependencies, including lambdas that capture this test's counters by
    // reference.
    MenuPopover popover(std::move(dependencies));

    QQuickView view;
    loadPopoverPage(view, popover);
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    view.requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.isActive(); }));

    DisplayKeyboard keyboard(view);
    QQuickItem* startScan = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (startScan = itemNamedUnder(view.contentItem(), QStringLiteral("storageStartScan"))) != nullptr;
    }));
    // Focus is given as Tab would give it, so the key click lands on this control.
    startScan->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return startScan->hasActiveFocus(); }));
    keyboard.click(Qt::Key_Space);
    // Waiting on the coordinator's shown page, not on the key, shows that the press was handled
    // and the storage page opened.
    ASSERT_TRUE(testsupport::waitUntil([&] { return popover.coordinator()->shownPage() == MenuPopoverRoute::StorageDetails; }));
    QQuickItem* clean = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clean = itemNamedUnder(view.contentItem(), QStringLiteral("link-junkFiles"));
        return clean && clean->isVisible();
    }));
    ASSERT_TRUE(storage);
    // Anything the page started on opening is waited out before scansBefore is taken, so those
    // scans are not blamed on the hold.
    testsupport::processEventsFor(300ms);
    const int scansBefore = storage->scans;
    clean->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return clean->hasActiveFocus(); }));

    // Twenty-four repeats, each a release and a press with one timestamp and no repeat flag; only
    // the first press should clean, and the checks below show that the later ones scanned, opened
    // and navigated nothing.
    keyboard.hold(Qt::Key_Return, RepeatShape::UnmarkedPairs, 24);
    testsupport::processEventsFor(300ms);
    EXPECT_EQ(storage->fixes, 1);
    EXPECT_EQ(storage->scans, scansBefore) << "the rest of the hold started a scan";
    EXPECT_EQ(reviewsOpened, 0) << "the rest of the hold opened a review";
    EXPECT_EQ(mainWindowOpened, 0) << "the rest of the hold opened the main window";
    EXPECT_EQ(popover.coordinator()->shownPage(), MenuPopoverRoute::StorageDetails) << "the rest of the hold left the page";
}

} // namespace
