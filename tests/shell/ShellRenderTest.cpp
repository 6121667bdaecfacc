#include "design/DecorationClock.h"
#include "shell/account/AccountViewModel.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/sidebar/SidebarViewModel.h"
#include "shell/window/MainWindowViewModel.h"
#include "shell/window/WindowPlacement.h"

#include "support/window/ShellHarness.h"
#include "support/window/HiddenPainting.h"
#include "support/window/Pictures.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Routes;

// The main window drawn on a virtual X server with OpenGL, so blur and
// shadows are drawn; each state is kept as screens/shell-<state>.png in the
// build folder, to be looked at.
class ShellRender : public testing::Test {
protected:
    static QImage settledPicture(ShellHarness& shell, const QString& state)
    {
        // Animations (0.1-0.2 s) and asynchronous page loads settle well within this.
        testsupport::processEventsFor(std::chrono::milliseconds(900));
        QImage picture = testsupport::keepPicture(*shell.window(), QStringLiteral("shell-") + state);
        testsupport::expectNothingPaintedHidden(shell.window()->contentItem(), state);
        return picture;
    }

    static QRect sceneRect(const QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    }

    static int difference(QColor a, QColor b)
    {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    }

    // The mean brightness step between neighbouring pixels along the rows of `area`.
    static double meanStep(const QImage& picture, QRect area)
    {
        double total = 0;
        int steps = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x, ++steps)
                total += std::abs(qGray(picture.pixel(x, y)) - qGray(picture.pixel(x + 1, y)));
        return steps ? total / steps : 0;
    }

    static void askToConfirm(ShellHarness& shell)
    {
        shell.application->navigationPreferences().publishLeaveGuard(
            0, LeaveGuardPreference{LeaveGuardBox::make([](const Route&, const Route&) {
                return LeaveDecision::confirm(QStringLiteral("A scan is running. Leave this section?"));
            })});
        shell.application->sidebar()->selectIndex(1);
    }

    // A page of sharp black and white stripes, 2 pixels wide, with `extra`
    // QML inside it; shown once the window is.
    static bool showStripesPage(ShellHarness& shell, const QString& extra = QString())
    {
        QImage stripes(1077, 762, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x)
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        const QString stripesFile = shell.home.filePath(QStringLiteral("stripes.png"));
        if (!stripes.save(stripesFile))
            return false;
        const QString pageFile = shell.home.writeFile(QStringLiteral("StripesPage.qml"), QStringLiteral(R"(
import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell
Image {
    objectName: "stripesPage"
    required property RoutedPage page
    property bool alertShown: false
    source: "%1"
    %2
}
)").arg(QUrl::fromLocalFile(stripesFile).toString(), extra).toUtf8());
        shell.application->routePages().registerSection(Route::Section::dashboard, {QUrl::fromLocalFile(pageFile), nullptr});
        return shell.show() && shell.waitForItem(QStringLiteral("stripesPage"));
    }

    // The card's left padding holds no text of its own: there the stripes
    // behind show through, blurred.
    static void expectBlurredBehind(const QImage& picture, QQuickItem* title)
    {
        const QRect titleArea = sceneRect(title);
        const QRect padding(titleArea.left() - 16, titleArea.top(), 12, 60);
        const QRect page(700, 80, 200, 40);
        EXPECT_GT(meanStep(picture, page), 60) << "the page itself is sharp";
        EXPECT_LT(meanStep(picture, padding), 4) << "behind the card it is blurred";
    }
};

TEST_F(ShellRender, MainWindowOpensCentredWithTheSidebarAndTheComingSoonPage)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    const QRect available = shell.window()->screen()->availableGeometry();
    EXPECT_EQ(shell.window()->position(),
              QPoint(available.x() + (available.width() - 1202) / 2, available.y() + (available.height() - 762) / 2));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("comingSoonTitle")));
    const QImage picture = settledPicture(shell, QStringLiteral("main-window"));
    ASSERT_EQ(picture.size(), QSize(1202, 762));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

// The render tests' virtual display draws through a software rasteriser: the
// application's decorations step at the slower rate once its window is up.
TEST_F(ShellRender, DecorationsSlowDownWhenTheMainWindowIsDrawnOnTheProcessor)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    const DecorationClock& clock = DecorationClock::shared();
    EXPECT_TRUE(testsupport::waitUntil([&] { return clock.currentTicksPerSecond() == DecorationClock::softwareTicksPerSecond; }))
        << "ticks a second: " << clock.currentTicksPerSecond();
}

// The window's background is gradients alone: the frosted panels over it (the
// sidebar's here) let it show through their tint instead of blurring a
// picture of it.
TEST_F(ShellRender, FrostedPanelsOverTheWindowBackgroundTakeNoPictureOfIt)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* panel = shell.waitForItem(QStringLiteral("sidebarPanel"));
    ASSERT_TRUE(panel);
    auto* behind = panel->findChild<QQuickItem*>(QStringLiteral("visualEffectBehind"));
    ASSERT_TRUE(behind);
    EXPECT_EQ(behind->property("sourceItem").value<QQuickItem*>(), nullptr);
}

TEST_F(ShellRender, HoveredSidebarButtonShowsTheActiveLook)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* performance = shell.item(QStringLiteral("sidebarItem2"));
    ASSERT_TRUE(performance);
    QQuickItem* activeIcon = ShellHarness::find(performance, QStringLiteral("sidebarActiveIcon"));
    ASSERT_TRUE(activeIcon);
    // A move that lands while the header is still settling can be lost under
    // X11, so the pointer keeps moving within the button until it counts.
    int step = 0;
    const auto hover = [&] {
        QTest::mouseMove(shell.window(), performance->mapToScene(QPointF(45 + step++ % 2, 50)).toPoint());
    };
    ASSERT_TRUE(testsupport::waitUntil([&] {
        if (!performance->property("isHovered").toBool())
            hover();
        // Software rendering draws few frames a second, and animations step with the frames.
        return activeIcon->opacity() == 1;
    }));
    const QImage picture = settledPicture(shell, QStringLiteral("sidebar-hover"));
    // The plate lightens the button's corner area against the idle one above it.
    QQuickItem* cleanup = shell.item(QStringLiteral("sidebarItem1"));
    const QColor hoveredCorner = picture.pixelColor(sceneRect(performance).topLeft() + QPoint(8, 8));
    const QColor idleCorner = picture.pixelColor(sceneRect(cleanup).topLeft() + QPoint(8, 8));
    EXPECT_GT(hoveredCorner.green(), idleCorner.green());
}

TEST_F(ShellRender, QuickViewOpensThePopoverBesideItInsideTheScreen)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    ASSERT_FALSE(shell.application->hasTray()) << "the virtual X server has no tray";
    QQuickItem* quickView = shell.waitForItem(QStringLiteral("quickViewButton"));
    ASSERT_TRUE(quickView);
    ASSERT_TRUE(quickView->isVisible());
    const QRect button(shell.window()->mapToGlobal(sceneRect(quickView).topLeft()), sceneRect(quickView).size());

    QTest::mouseClick(shell.window(), Qt::LeftButton, {}, sceneRect(quickView).center());
    QQuickWindow* popover = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (popover = shell.application->popoverWindow()) && popover->isExposed(); }));

    const QRect placed = popover->geometry();
    EXPECT_TRUE(popover->screen()->availableGeometry().contains(placed)) << placed.x() << "," << placed.y();
    // Hung from the button: just below or just above it, across its width.
    EXPECT_TRUE(placed.top() == button.bottom() + WindowPlacement::popoverGap ||
                placed.bottom() == button.top() - WindowPlacement::popoverGap)
        << placed.top() << " vs " << button.bottom();
    EXPECT_TRUE(placed.left() <= button.center().x() && button.center().x() <= placed.right());
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

// The account card hangs below the avatar: opening it moves nothing beside
// the avatar in the header.
TEST_F(ShellRender, OpeningTheAccountCardLeavesQuickViewInPlace)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* quickView = shell.waitForItem(QStringLiteral("quickViewButton"));
    ASSERT_TRUE(quickView);
    testsupport::processEventsFor(std::chrono::milliseconds(400));
    const QRect closed = sceneRect(quickView);
    shell.application->mainWindowModel()->toggleLoginView();
    QQuickItem* card = shell.waitForItem(QStringLiteral("accountCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->isVisible(); }));
    settledPicture(shell, QStringLiteral("account-card-open"));
    EXPECT_EQ(sceneRect(quickView), closed);
    QQuickItem* avatar = shell.item(QStringLiteral("accountAvatar"));
    ASSERT_TRUE(avatar);
    EXPECT_GE(sceneRect(card).top(), sceneRect(avatar).bottom()) << "the card hangs below the avatar";
    EXPECT_LE(sceneRect(card).right(), shell.window()->width());
}

// The closed card makes none of its contents; the first opening makes the
// card of the account's state, and closing keeps it for the next opening.
TEST_F(ShellRender, TheAccountCardIsMadeWhenFirstOpenedAndKept)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* card = shell.waitForItem(QStringLiteral("accountCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("quickViewButton")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !card->isVisible(); }));
    EXPECT_EQ(ShellHarness::find(card, QStringLiteral("busyOverlay")), nullptr) << "the closed card makes no overlay";
    EXPECT_EQ(ShellHarness::find(card, QStringLiteral("signInButton")), nullptr) << "the closed card makes no card";

    ASSERT_EQ(shell.application->account()->card(), QStringLiteral("signedOut"));
    shell.application->mainWindowModel()->toggleLoginView();
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->isVisible(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return ShellHarness::find(card, QStringLiteral("signInButton")) != nullptr; }));
    // The overlay is a loader's of its own, which may come after the card.
    QQuickItem* overlay = nullptr;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (overlay = ShellHarness::find(card, QStringLiteral("busyOverlay"))) != nullptr; }));
    EXPECT_FALSE(overlay->isVisible()) << "nothing is being signed in";
    settledPicture(shell, QStringLiteral("account-card-first-open"));

    QQuickItem* signIn = ShellHarness::find(card, QStringLiteral("signInButton"));
    shell.application->mainWindowModel()->toggleLoginView();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !card->isVisible(); }));
    shell.application->mainWindowModel()->toggleLoginView();
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->isVisible(); }));
    EXPECT_EQ(ShellHarness::find(card, QStringLiteral("signInButton")), signIn) << "the card is kept, not made again";
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

TEST_F(ShellRender, ConfirmAlertShowsItsMessageInRed)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    askToConfirm(shell);
    QQuickItem* message = shell.waitForItem(QStringLiteral("alertMessage"));
    ASSERT_TRUE(message);
    const QImage picture = settledPicture(shell, QStringLiteral("confirm-alert"));
    int redPixels = 0;
    const QRect area = sceneRect(message);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            redPixels += pixel.red() > 150 && pixel.red() > pixel.green() + 60 ? 1 : 0;
        }
    EXPECT_GT(redPixels, 40);
}


// Over sharp stripes, the alert's frosted card shows them blurred: the
// backdrop is the window's, so a popup blurs whatever the page draws.
TEST_F(ShellRender, AlertBlursThePageBehindIt)
{
    ShellHarness shell;
    ASSERT_TRUE(showStripesPage(shell));
    askToConfirm(shell);
    QQuickItem* title = shell.waitForItem(QStringLiteral("alertTitle"));
    ASSERT_TRUE(title);
    expectBlurredBehind(settledPicture(shell, QStringLiteral("alert-over-stripes")), title);
}

// A page's own alert is made with the page and opened later (the review
// pages' "Confirm Cleaning"): its card blurs the page too.
TEST_F(ShellRender, AlertOfThePageOpenedLaterBlursThePageBehindIt)
{
    ShellHarness shell;
    ASSERT_TRUE(showStripesPage(shell, QStringLiteral(R"(
    AlertDialog {
        isPresented: parent.alertShown
        title: "Confirm Cleaning"
        message: "Are you sure you want to clean the selected?"
        primaryTitle: "Clean Files"
        secondaryTitle: "Cancel"
    })")));
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    shell.item(QStringLiteral("stripesPage"))->setProperty("alertShown", true);
    QQuickItem* title = shell.waitForItem(QStringLiteral("alertTitle"));
    ASSERT_TRUE(title);
    expectBlurredBehind(settledPicture(shell, QStringLiteral("page-alert-over-stripes")), title);
}

TEST_F(ShellRender, TermsSheetPictureStaysInsideItsRoundedBorder)
{
    ShellHarness shell(ShellHarness::Terms::NotYetAccepted);
    ASSERT_TRUE(shell.show());
    QQuickItem* sheet = shell.waitForItem(QStringLiteral("termsSheet"));
    ASSERT_TRUE(sheet);
    const QImage picture = settledPicture(shell, QStringLiteral("terms-gate"));
    const QRect area = sceneRect(sheet);
    // Each corner pixel shows the dimmed window beside the sheet, not the picture.
    const QPoint corners[][2] = {
        {area.topLeft() + QPoint(1, 1), area.topLeft() + QPoint(-3, 1)},
        {area.topRight() + QPoint(-1, 1), area.topRight() + QPoint(3, 1)},
        {area.bottomLeft() + QPoint(1, -1), area.bottomLeft() + QPoint(-3, -1)},
        {area.bottomRight() + QPoint(-1, -1), area.bottomRight() + QPoint(3, -1)},
    };
    for (const auto& [corner, outside] : corners)
        EXPECT_LE(difference(picture.pixelColor(corner), picture.pixelColor(outside)), 6)
            << corner.x() << "," << corner.y() << " " << qPrintable(picture.pixelColor(corner).name()) << " vs "
            << qPrintable(picture.pixelColor(outside).name());
    // Just inside the rounding the picture shows, so the corners above do tell.
    EXPECT_GT(difference(picture.pixelColor(area.topLeft() + QPoint(20, 20)),
                         picture.pixelColor(area.topLeft() + QPoint(-3, 20))),
              6);
}

} // namespace
