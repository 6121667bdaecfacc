// The results page's row of cards drawn for real (OpenGL on a virtual X
// server), over the cards of a real smart scan of a generated home: junk in
// the browser caches and the trash, a large file, an old file, two old
// duplicate copies and the antivirus test file in the download folder, with
// the application's own services and the build tree's scanning engine. Each
// state is kept as screens/dashboard-cards-<state>.png in the build folder.
#include "SmartScanHome.h"

#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/cards/DashboardCards.h"
#include "screens/dashboard/cards/FlipCardState.h"
#include "screens/dashboard/cards/ResultCardsPresenter.h"
#include "screens/dashboard/cards/SubstepRowState.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"
#include "support/window/Pictures.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

#include <memory>

using namespace dashboardcards;
using namespace std::chrono_literals;

namespace {

class DashboardCardsRender : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    QStringList warnings;

    void SetUp() override { smartscanhome::fill(home); }

    void TearDown() override { smartscanhome::unsetSystemRoot(); }

    static SharedServices context() { return smartscanhome::context(); }

    static void runToEnd(DashboardSharedViewModel& flow, std::initializer_list<ActionStatus> ends,
                         const std::function<bool()>& running)
    {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return std::find(ends.begin(), ends.end(), flow.scanStatus()) != ends.end() && !running(); }))
            << DashboardSharedViewModel::statusName(flow.scanStatus()).toStdString();
    }

    // The row of cards on the results page's dark background.
    struct Scene {
        QQuickView view;
        std::unique_ptr<QQuickItem> root;

        QQuickItem* card(const char* name) const { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }
        FlipCardState* flipState(const char* name) const
        {
            return qvariant_cast<FlipCardState*>(card(name)->property("flipState"));
        }
    };

    std::unique_ptr<Scene> show(ResultCardsPresenter& presenter)
    {
        auto scene = std::make_unique<Scene>();
        DashboardCards::prepareEngine(*scene->view.engine());
        QObject::connect(scene->view.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings.append(error.toString());
        });
        scene->view.setColor(QColor("#050D0C"));
        QQmlComponent component(scene->view.engine());
        component.setData(R"(
import QtQuick
import Vuruvizid.Design
import Vuruvizid.DashboardCards
Item {
    id: page
    required property ResultCardsPresenter presenter
    width: 990; height: 510
    Image {
        id: pageBackground
        anchors.fill: parent
        source: "qrc:/qt/qml/Vuruvizid/DashboardCards/assets/results_backdrop.svg"
        sourceSize.width: width
        sourceSize.height: height
    }
    // The frosted panels blur the background of the page, as on the results page.
    Backdrop.item: pageBackground
    ResultCardsRow {
        anchors.centerIn: parent
        presenter: page.presenter
    }
}
)",
                          QUrl(QStringLiteral("qrc:/render/ResultCards.qml")));
        scene->root.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("presenter"), QVariant::fromValue(&presenter)}})));
        if (!scene->root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return scene;
        }
        scene->root->setParentItem(scene->view.contentItem());
        scene->view.resize(990, 510);
        scene->view.show();
        EXPECT_TRUE(testsupport::waitUntil([&] { return scene->view.isExposed(); }));
        return scene;
    }

    // Waits for the turning and cross-fading (0.4 s, but software rendering
    // on a busy machine draws few frames) and keeps the picture.
    QImage keep(Scene& scene, const QString& state)
    {
        testsupport::processEventsFor(2500ms);
        const QImage picture = testsupport::keepPicture(scene.view, QStringLiteral("dashboard-cards-") + state);
        return picture;
    }

    // How many pixels of a card's rectangle differ clearly from the page: a
    // blank card would have almost none.
    static int drawnPixels(const QImage& picture, const QQuickItem* card)
    {
        const QRect area = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).toAlignedRect();
        int count = 0;
        for (int y = area.top() + 30; y < area.bottom() - 30; y += 2)
            for (int x = area.left() + 20; x < area.right() - 20; x += 2)
                count += qGray(picture.pixel(x, y)) > 110 ? 1 : 0;
        return count;
    }
};

TEST_F(DashboardCardsRender, CardsOfARealSmartScanFrontBackAndAfterTheFix)
{
    DashboardViewModel dashboard(context());
    DashboardSharedViewModel& flow = *dashboard.sharedViewModel();
    ResultCardsPresenter presenter;
    presenter.setSharedViewModel(&flow);

    testsupport::runTask(flow.startScan());
    runToEnd(flow, {ActionStatus::scanCompleted, ActionStatus::scanFailed, ActionStatus::scanCanceled},
             [&] { return flow.scanEngine().isScanning(); });
    ASSERT_EQ(flow.scanStatus(), ActionStatus::scanCompleted);
    for (const StepResult& result : flow.scanResults())
        EXPECT_EQ(result.state, StepState::completed) << rawValue(result.stepId);

    EXPECT_EQ(presenter.cleanupCard()->statusText(), "Low Space to be Reclaimed");
    EXPECT_EQ(presenter.securityCard()->statusText(), "Quarantine Needed");
    EXPECT_EQ(presenter.securityCard()->statNumber(), "1");
    EXPECT_FALSE(presenter.securityCard()->hideActionButton());
    EXPECT_TRUE(presenter.performanceCard()->hasFront());

    auto scene = show(presenter);
    ASSERT_TRUE(scene->root);
    const QImage front = keep(*scene, QStringLiteral("front"));
    for (const char* card : {"cleanupResultCard", "performanceResultCard", "securityResultCard"})
        EXPECT_GT(drawnPixels(front, scene->card(card)), 400) << card;

    scene->flipState("cleanupResultCard")->click();
    scene->flipState("performanceResultCard")->click();
    EXPECT_TRUE(scene->flipState("cleanupResultCard")->isTurned());
    EXPECT_FALSE(scene->flipState("securityResultCard")->isFlippable()) << "the security card has no back";
    keep(*scene, QStringLiteral("back"));

    // The results page's fix of everything, over the same cards.
    flow.startFix();
    runToEnd(flow, {ActionStatus::fixCompleted, ActionStatus::fixFailed, ActionStatus::fixCanceled},
             [&] { return flow.fixEngine().isFixing(); });
    ASSERT_EQ(flow.scanStatus(), ActionStatus::fixCompleted);
    EXPECT_EQ(presenter.cleanupCard()->statusText(), "Junk Files Cleaned");
    EXPECT_EQ(presenter.cleanupCard()->buttonTitle(), "Pending manual fixes");
    // While fixing the cards hid their buttons, which turned them to their fronts.
    EXPECT_FALSE(scene->flipState("cleanupResultCard")->isTurned());
    keep(*scene, QStringLiteral("fixed-front"));
    scene->flipState("cleanupResultCard")->click();
    scene->flipState("performanceResultCard")->click();
    keep(*scene, QStringLiteral("fixed-back"));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

TEST_F(DashboardCardsRender, NoDataAndFailedCards)
{
    DashboardViewModel dashboard(context());
    DashboardSharedViewModel& flow = *dashboard.sharedViewModel();
    ResultCardsPresenter presenter;
    presenter.setSharedViewModel(&flow);

    auto scene = show(presenter);
    ASSERT_TRUE(scene->root);
    EXPECT_FALSE(presenter.cleanupCard()->hasFront());
    keep(*scene, QStringLiteral("no-data"));
    scene->flipState("cleanupResultCard")->click();
    scene->flipState("performanceResultCard")->click();
    keep(*scene, QStringLiteral("no-data-back"));
    scene->flipState("cleanupResultCard")->click();
    scene->flipState("performanceResultCard")->click();

    // Every area failed: what the scan engine records for a failed step.
    for (DashboardMainStep area : {DashboardMainStep::cleanup, DashboardMainStep::performance, DashboardMainStep::security})
        flow.storeStepResult({area, StepState::failed, ScanStepData::emptyData(area)});
    flow.updateStatus(ActionStatus::scanFailed);
    EXPECT_EQ(presenter.securityCard()->statusText(), "Security Scan Failed");
    EXPECT_EQ(presenter.securityCard()->buttonTitle(), "Restart Scan");
    EXPECT_EQ(presenter.performanceCard()->statusText(), "Not available");
    EXPECT_TRUE(presenter.cleanupCard()->hideActionButton());
    keep(*scene, QStringLiteral("failed"));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

// The performance card's back after a fix, over a seeded result with a
// battery report (this machine may have none): the memory row's real,
// bounded purge and the battery row turned to its readings.
TEST_F(DashboardCardsRender, PerformanceRowsWithABatteryAndAPurge)
{
    DashboardViewModel dashboard(context());
    DashboardSharedViewModel& flow = *dashboard.sharedViewModel();
    ResultCardsPresenter presenter;
    presenter.setSharedViewModel(&flow);

    PerformanceScanData data;
    data.diskHealth.SMARTStatus = "Verified";
    data.batteryHealth = BatteryHealthReport{"85.0%", 85, 85, 300, 52};
    data.CPUReport.heavyProcessCount = 2;
    data.ramLoad.reclaimable = 900ull << 20;
    flow.storeStepResult({DashboardMainStep::performance, StepState::completed, data});
    flow.updateStatus(ActionStatus::fixCompleted);

    auto scene = show(presenter);
    ASSERT_TRUE(scene->root);
    scene->flipState("performanceResultCard")->click();
    presenter.performanceCard()->rows()->tap(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !presenter.isPurgeRequested(); }));
    // Rows are made by a repeater: they hang in the item tree, not below the root object.
    QList<SubstepFlipRowState*> flipRows;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        flipRows += item->findChildren<SubstepFlipRowState*>(Qt::FindDirectChildrenOnly);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(scene->card("performanceResultCard"));
    ASSERT_FALSE(flipRows.isEmpty());
    for (SubstepFlipRowState* row : flipRows)
        row->frontTapped();
    keep(*scene, QStringLiteral("performance-rows"));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

} // namespace
