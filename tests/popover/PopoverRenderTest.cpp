#include "PopoverOverThisMachine.h"

#include "design/DesignSystem.h"
#include "support/QtTestLoop.h"
#include "support/window/Pictures.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// A disk whose SMART verdict the test sets.
class FixedDiskHealth final : public DiskHealthProviding {
public:
    std::optional<QString> status = QStringLiteral("Not Supported");
    QCoro::Task<std::optional<QString>> getSMARTStatus(QString) const override { co_return status; }
};

// The texts of `root` and everything in it, drawn or not (a blurred card is
// drawn through its effect while the card itself is hidden).
void collectTexts(QQuickItem* root, bool visibleOnly, QStringList& texts)
{
    if (!root || (visibleOnly && !root->isVisible()))
        return;
    const QString text = root->property("text").toString();
    if (!text.isEmpty())
        texts << text;
    for (QQuickItem* child : root->childItems())
        collectTexts(child, visibleOnly, texts);
}

// The popover over the machine's own figures, drawn for real; each page is
// kept as screens/popover-<page>.png in the build folder.
class PopoverRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        history = std::make_unique<CPUHistoryStore>(40s);
        history->start();
        MenuPopover::Dependencies dependencies = popoverOverThisMachine(ram, *history, [this] { ++mainWindowOpened; });
        dependencies.diskHealth = diskHealth;
        dependencies.makeStorageService = [this] {
            auto service = std::make_shared<MockStorageService>();
            if (storageScanned)
                service->completeScanNow();
            return service;
        };
        popover = std::make_unique<MenuPopover>(std::move(dependencies));

        QObject::connect(view.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const auto& error : errors)
                warnings.append(error.toString());
        });
        loadPopoverPage(view, *popover);
        ASSERT_EQ(view.status(), QQuickView::Ready) << warnings.join('\n').toStdString();
        view.show();
    }

    void keep(const QString& page)
    {
        testsupport::processEventsFor(1500ms);
        const QImage picture = view.grabWindow();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), 480);
        const QString file = testsupport::picturePath(QStringLiteral("popover-") + page);
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
    }

    void show(MenuPopoverRoute::Value route)
    {
        popover->coordinator()->navigate(MenuPopoverNavigationType::go(route));
        ASSERT_TRUE(testsupport::waitUntil([&] { return popover->coordinator()->shownPage() == route; }));
    }

    QStringList texts(const QString& name, bool visibleOnly) const
    {
        QStringList found;
        collectTexts(itemNamedUnder(view.contentItem(), name), visibleOnly, found);
        return found;
    }

    std::shared_ptr<FixedDiskHealth> diskHealth = std::make_shared<FixedDiskHealth>();
    RAMOptimizingService ram;
    std::unique_ptr<CPUHistoryStore> history;
    std::unique_ptr<MenuPopover> popover;
    QQuickView view;
    QStringList warnings;
    int mainWindowOpened = 0;
    // Whether a storage page opens on a finished scan.
    bool storageScanned = true;
};

TEST_F(PopoverRenderTest, EveryPage)
{
    // Two seconds of history and a first memory reading.
    EXPECT_TRUE(testsupport::waitUntil([&] { return popover->cpuHistory()->points().size() >= 2; }));
    keep(QStringLiteral("dashboard"));
    show(MenuPopoverRoute::CpuDetails);
    keep(QStringLiteral("cpu"));
    popover->coordinator()->navigate(MenuPopoverNavigationType::back());
    show(MenuPopoverRoute::MemoryDetails);
    EXPECT_TRUE(testsupport::waitUntil([&] { return popover->dashboard()->memoryConsumers()->count() > 0; }));
    keep(QStringLiteral("memory"));
    popover->coordinator()->navigate(MenuPopoverNavigationType::back());
    show(MenuPopoverRoute::StorageDetails);
    ASSERT_NE(popover->storage(), nullptr);
    keep(QStringLiteral("storage"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Nothing drawn stands in for a reading: the storage card names the disk's
// SMART verdict or nothing, the battery under "Coming soon..." shows no
// figure, and the storage page shows no drive temperature.
TEST_F(PopoverRenderTest, NoFixedValueIsDrawnAsAReading)
{
    ASSERT_TRUE(testsupport::waitUntil([&] { return !texts(QStringLiteral("storageCard"), true).isEmpty(); }));
    const QStringList unsupported = texts(QStringLiteral("storageCard"), true);
    EXPECT_FALSE(unsupported.contains(QStringLiteral("Healthy"))) << unsupported.join(" | ").toStdString();
    keep(QStringLiteral("dashboard-disk-not-supported"));

    diskHealth->status = QStringLiteral("Verified");
    popover->appeared();
    EXPECT_TRUE(testsupport::waitUntil([&] { return texts(QStringLiteral("storageCard"), true).contains(QStringLiteral("Healthy")); }));
    diskHealth->status = QStringLiteral("Failing");
    popover->appeared();
    EXPECT_TRUE(testsupport::waitUntil([&] { return texts(QStringLiteral("storageCard"), true).contains(QStringLiteral("Critical")); }));
    keep(QStringLiteral("dashboard-disk-failing"));

    const QStringList battery = texts(QStringLiteral("batteryCard"), false);
    for (const QString& text : battery)
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9]")))) << "a battery figure: " << text.toStdString();

    show(MenuPopoverRoute::StorageDetails);
    QStringList page;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        page.clear();
        collectTexts(view.contentItem(), true, page);
        return page.contains(QStringLiteral("Scan Again"));
    })) << "a scanned page offers the rescan";
    EXPECT_FALSE(page.contains(QStringLiteral("SSD"))) << page.join(" | ").toStdString();
    for (const QString& text : page)
        EXPECT_FALSE(text.contains(QStringLiteral("°C"))) << text.toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The storage page before and after a scan: before it, no "Last scan:" for a
// screen reader to read out (transparent is not hidden); after it, the
// total's label keeps clear of the figure beside it.
TEST_F(PopoverRenderTest, StoragePageShowsOnlyWhatItHasAndKeepsItsTotalApart)
{
    storageScanned = false;
    show(MenuPopoverRoute::StorageDetails);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !texts(QStringLiteral("storageOverview"), true).isEmpty(); }));
    const QStringList before = texts(QStringLiteral("storageOverview"), true);
    EXPECT_FALSE(before.contains(QStringLiteral("Last scan:"))) << before.join(" | ").toStdString();
    popover->coordinator()->navigate(MenuPopoverNavigationType::back());

    storageScanned = true;
    show(MenuPopoverRoute::StorageDetails);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return texts(QStringLiteral("storageOverview"), true).contains(QStringLiteral("Last scan:")); }));
    QQuickItem* label = itemNamedUnder(view.contentItem(), QStringLiteral("totalLabel"));
    QQuickItem* figure = itemNamedUnder(view.contentItem(), QStringLiteral("totalFigure"));
    ASSERT_TRUE(label && figure);
    ASSERT_TRUE(label->isVisible() && figure->isVisible());
    const QRectF labelBox = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
    const QRectF labelInk = label->mapRectToScene(QRectF(0, 0, std::min(label->width(), label->property("contentWidth").toReal()), label->height()));
    const QRectF figureBox = figure->mapRectToScene(QRectF(0, 0, figure->width(), figure->height()));
    EXPECT_LE(labelBox.right() + 8, figureBox.left()) << "the label's box reaches the figure";
    EXPECT_LE(labelInk.right() + 8, figureBox.left()) << "the label's text reaches the figure";
    EXPECT_FALSE(label->property("truncated").toBool()) << "the label has room for all its words";
    keep(QStringLiteral("storage-total"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The memory bar alone, the steps of its fill counted: a move of the fill is
// drawn in as few frames as the eye can tell apart. One percent is half a
// pixel of the bar, drawn in one step; a move of several pixels still eases in
// over 0.6 s. Each step of the fill is a frame the bar asks for. The frames
// swapped are not counted: the drawing tests share one X server, and another
// test's window mapped over this one makes the server expose it again.
class MemoryBarFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        DesignSystem::prepareEngine(*view.engine());
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Popover/MenuPopoverMemoryProgressBarView.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.rootObject()->setProperty("fill", 0.5);
        steps = std::make_unique<QSignalSpy>(view.rootObject(), SIGNAL(animatedFillChanged()));
        view.show();
        ASSERT_TRUE(testsupport::waitUntil([&] { return view.rootObject()->property("animatedFill").toDouble() == 0.5; }));
    }

    // The steps the fill takes to reach `fill`. The animation advances with
    // the frames drawn, which a loaded machine draws late, so the end of the
    // move is awaited; a moment more shows any step that comes after it.
    int framesToMoveTo(double fill)
    {
        steps->clear();
        view.rootObject()->setProperty("fill", fill);
        EXPECT_TRUE(testsupport::waitUntil([&] { return view.rootObject()->property("animatedFill").toDouble() == fill; }))
            << "the fill never reaches " << fill;
        testsupport::processEventsFor(100ms);
        return int(steps->count());
    }

    QQuickView view;
    std::unique_ptr<QSignalSpy> steps;
};

TEST_F(MemoryBarFrames, DrawsASubPixelMoveOnceAndEasesAVisibleOne)
{
    EXPECT_EQ(framesToMoveTo(0.51), 1) << "one percent, half a pixel";
    EXPECT_EQ(framesToMoveTo(0.50), 1) << "and back";
    EXPECT_GE(framesToMoveTo(0.60), 8) << "ten percent, five pixels, eased";
    EXPECT_DOUBLE_EQ(view.rootObject()->property("animatedFill").toDouble(), 0.60);
}

} // namespace
