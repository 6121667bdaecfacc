// The Security section drawn in the real main window (blur, shadows) over a
// fake malware scanner, through its six home states, the threats page with a
// failed action and the quarantine; each picture stays as
// screens/security-<state>.png in the build folder, to be looked at.
#include "SecurityWindowTest.h"

#include "screens/security/SecurityHomePageViewModel.h"
#include "screens/security/SecurityListPageViewModel.h"
#include "screens/security/SecuritySection.h"
#include "screens/security/SecuritySectionInstaller.h"
#include "shell/ShellFrame.h"
#include "screens/security/SecurityViewModel.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/Router.h"
#include "support/window/HiddenPainting.h"
#include "support/window/Pictures.h"

#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using testsupport::processEventsFor;
using testsupport::waitUntil;

namespace {

class SecurityRender : public SecurityWindowTest {
protected:
    void SetUp() override
    {
        scanner->quarantine.clear();
        SecurityContext context = contextWith(scanner, analytics);
        context.lastDefinitionsUpdate = [] { return std::optional<Date>(Date::fromUnixSeconds(1'773'000'000)); };
        context.libraryDiagnostics = [] { return QVariantMap{{QStringLiteral("is_initialized"), true}}; };
        ASSERT_NO_FATAL_FAILURE(showSection(context));
        go(SecuritySection::Page::Home);
    }

    QImage settled(const QString& state)
    {
        processEventsFor(std::chrono::milliseconds(1200));
        QImage picture = testsupport::keepPicture(*shell.window(), QStringLiteral("security-") + state);
        for (const QString& warning : shell.application->qmlWarnings())
            ADD_FAILURE() << warning.toStdString();
        expectScrollBarsOnlyWhereContentOverflows(state);
        testsupport::expectNothingPaintedHidden(shell.window()->contentItem(), state);
        return picture;
    }

    // A box whose content fits draws no scroll bar.
    void expectScrollBarsOnlyWhereContentOverflows(const QString& state) const
    {
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->inherits("QQuickScrollBar") && item->isVisible())
                EXPECT_LT(item->property("size").toDouble(), 1.0) << "a scroll bar over content that fits, in "
                                                                  << state.toStdString();
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(shell.window()->contentItem());
    }

    static QRect sceneRect(const QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    }

    // Waits until the named item shows `text` in its `property`.
    bool shows(const QString& name, const QString& text, const char* property = "text")
    {
        return waitUntil([&] {
            QQuickItem* item = shell.item(name);
            return item && item->property(property).toString() == text;
        });
    }

    // A real picture in the home's download folder, taken for a threat:
    // its row shows its thumbnail.
    QString holidayPicture() const
    {
        QImage picture(QSize(256, 256), QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, 0, 256);
        sky.setColorAt(0, QColor(0xFF, 0x7A, 0x45));
        sky.setColorAt(1, QColor(0x5B, 0x2A, 0x86));
        painter.fillRect(picture.rect(), sky);
        painter.setBrush(QColor(0xFF, 0xE0, 0x66));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(128, 150), 60, 60);
        painter.fillRect(QRect(0, 190, 256, 66), QColor(0x1D, 0x4E, 0x89));
        painter.end();
        const QString path = shell.home.filePath(QStringLiteral("Downloads/holiday.png"));
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }

    int thumbnailsShowingAPicture() const
    {
        int count = 0;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("threatThumbnail") && item->isVisible()
                && item->property("hasImage").toBool())
                ++count;
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(shell.window()->contentItem());
        return count;
    }

};

} // namespace

TEST_F(SecurityRender, HomeStatesThreatsAndQuarantine)
{
    SecurityViewModel* security = section->viewModel();
    EXPECT_TRUE(shows(QStringLiteral("scanButton"), QStringLiteral("Start Scan"), "title"));
    EXPECT_TRUE(shows(QStringLiteral("homeTitle"), QStringLiteral("Protect your Computer")));
    settled(QStringLiteral("initial"));

    scanner->gate.isOpen = false;
    scanner->scanResults = {FakeMalwareScanner::detection(QStringLiteral("/home/user/Downloads/invoice.pdf.exe"), "Trojan.Generic.<b>42</b>"),
                            FakeMalwareScanner::detection(QStringLiteral("/home/user/Downloads/setup-crack.com")),
                            FakeMalwareScanner::detection(holidayPicture())};
    security->startScan();
    EXPECT_TRUE(shows(QStringLiteral("scanButton"), QStringLiteral("Cancel"), "title"));
    settled(QStringLiteral("scanning"));

    scanner->gate.open();
    ASSERT_TRUE(waitUntil([&] { return !security->isScanning(); }));
    settled(QStringLiteral("warning"));

    // One quarantine succeeds, one fails: the threats page shows both.
    const auto& threats = security->allThreats().threats;
    scanner->cleanOutcome = [](const MalwareScanResult& item) -> std::optional<MalwareObjectStatus> {
        if (item.objectPath().endsWith(QLatin1String("crack.com")))
            return std::nullopt;
        return MalwareObjectStatus::moved;
    };
    security->quarantineThreats({threats[0].id, threats[1].id});
    ASSERT_TRUE(waitUntil([&] { return !security->hasOperationInProgress(); }));
    go(SecuritySection::Page::Threats);
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("threatList")));
    section->threatsPage()->toggleSelection(security->allThreats().threats[2].id.toString(QUuid::WithoutBraces));
    QQuickItem* name = shell.waitForItem(QStringLiteral("rowName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->property("textFormat").toInt(), Qt::PlainText);
    // The row of the picture shows the picture itself.
    EXPECT_TRUE(waitUntil([&] { return thumbnailsShowingAPicture() >= 1; }));
    settled(QStringLiteral("threats-failure"));

    // The back button's tooltip is the product's own: a dark bubble.
    QQuickItem* back = shell.waitForItem(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    int step = 0;
    QQuickItem* tip = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        QTest::mouseMove(shell.window(), back->mapToScene(QPointF(14 + step++ % 2, 16)).toPoint());
        tip = shell.item(QStringLiteral("toolTipBackground"));
        return tip && tip->isVisible() && tip->width() > 0;
    }));
    if (tip) {
        const QImage withTip = settled(QStringLiteral("threats-tooltip"));
        const QRect area = sceneRect(tip).adjusted(2, 2, -2, -2);
        long brightness = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                brightness += qGray(withTip.pixel(x, y));
        EXPECT_LT(brightness / std::max(1, area.width() * area.height()), 110) << "a light tooltip";
    }
    QTest::mouseMove(shell.window(), QPoint(600, 700));

    go(SecuritySection::Page::Quarantine);
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("threatList")));
    settled(QStringLiteral("quarantine"));

    // Every threat handled, entries in quarantine.
    scanner->cleanOutcome = [](const MalwareScanResult&) -> std::optional<MalwareObjectStatus> { return MalwareObjectStatus::moved; };
    security->quarantineThreats({security->allThreats().threats[1].id, security->allThreats().threats[2].id});
    ASSERT_TRUE(waitUntil([&] { return !security->hasOperationInProgress(); }));
    go(SecuritySection::Page::Home);
    EXPECT_TRUE(waitUntil([&] { return security->viewState() == SecurityViewState::attention(); }));
    settled(QStringLiteral("attention"));

    // A scan that finds nothing, with the quarantine emptied.
    scanner->scanResults.clear();
    scanner->quarantine.clear();
    testsupport::runTask(section->viewModel()->securityService()->refreshQuarantinedThreats());
    security->startScan();
    ASSERT_TRUE(waitUntil([&] { return !security->isScanning(); }));
    EXPECT_TRUE(waitUntil([&] { return security->viewState() == SecurityViewState::clean(); }));
    settled(QStringLiteral("clean"));
    // The last-scan line shows its whole date.
    QQuickItem* threatsCard = shell.item(QStringLiteral("threatsCard"));
    ASSERT_TRUE(threatsCard);
    QQuickItem* lastScan = ShellHarness::find(threatsCard, QStringLiteral("cardLine"));
    ASSERT_TRUE(lastScan);
    EXPECT_TRUE(lastScan->isVisible());
    EXPECT_EQ(lastScan->property("text").toString(), section->home()->lastScanText());
    EXPECT_TRUE(lastScan->property("text").toString().startsWith(QStringLiteral("Last Scan  ")));
    EXPECT_FALSE(lastScan->property("truncated").toBool()) << lastScan->property("text").toString().toStdString();

    scanner->onScan = [] { throw std::runtime_error("The engine stopped: definitions file <defs.kwd> is damaged"); };
    security->startScan();
    ASSERT_TRUE(waitUntil([&] { return security->hasScanError(); }));
    EXPECT_TRUE(shows(QStringLiteral("homeSubtitle"), QStringLiteral("The engine stopped: definitions file <defs.kwd> is damaged")));
    settled(QStringLiteral("error"));

    go(SecuritySection::Page::Diagnostics);
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("statusGroup")));
    settled(QStringLiteral("diagnostics"));
}

// The section as the application installs it: shown, then the window closes
// with the application. The page goes with the window, before the section it
// reads, so closing prints nothing (the test harness fails on any QML warning).
// A click on a home card's review link opens its list page. The card under
// the link watches the same click; the page it was on is gone when the click
// ends, and Qt warned of a disconnection from no window once for each list
// page opened this way (the harness's warning watch fails the case).
TEST_F(SecurityRender, AReviewLinkClickedOpensItsListPage)
{
    SecurityViewModel* security = section->viewModel();
    scanner->scanResults = {FakeMalwareScanner::detection(QStringLiteral("/home/user/Downloads/invoice.pdf.exe")),
                            FakeMalwareScanner::detection(QStringLiteral("/home/user/Downloads/setup-crack.com"))};
    security->startScan();
    ASSERT_TRUE(waitUntil([&] { return !security->isScanning() && security->allThreats().threats.size() == 2; }));
    security->quarantineThreats({security->allThreats().threats[0].id});
    ASSERT_TRUE(waitUntil([&] { return !security->hasOperationInProgress(); }));

    for (const QString& card : {QStringLiteral("threatsCard"), QStringLiteral("quarantineCard")}) {
        go(SecuritySection::Page::Home);
        QQuickItem* cardItem = shell.waitForItem(card);
        ASSERT_TRUE(cardItem);
        QQuickItem* link = ShellHarness::find(cardItem, QStringLiteral("reviewLink"));
        ASSERT_TRUE(link);
        processEventsFor(std::chrono::milliseconds(300));
        shell.click(link);
        ASSERT_TRUE(shell.waitForItem(QStringLiteral("threatList"))) << card.toStdString();
        processEventsFor(std::chrono::milliseconds(300));
        for (const QString& warning : shell.application->qmlWarnings())
            ADD_FAILURE() << card.toStdString() << ": " << warning.toStdString();
    }
}

TEST(SecurityWindowClose, InstalledSectionOutlivesItsPage)
{
    ShellHarness shell;
    SecuritySection* section = shell.install(makeSecuritySection())->section();
    ASSERT_EQ(section->parent(), static_cast<QObject*>(&shell.application->frame()));
    ASSERT_TRUE(shell.show());
    shell.application->router().go(Route::security(Routes::Security::Route::home()));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("statusCircle")));
    processEventsFor(std::chrono::milliseconds(500));
}
