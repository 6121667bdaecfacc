#include "FakeVideoPlayback.h"

#include "screens/dashboard/pages/DashboardHomeVideoController.h"
#include "screens/dashboard/pages/DashboardVideoStillFrame.h"

#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QObject>

namespace {

using VideoState = DashboardHomeVideoController::VideoState;

class DashboardHomeVideo : public testing::Test {
protected:
    FakeVideoPlayback player;
    QObject output;
    DashboardVideoStillFrame still;

    std::unique_ptr<DashboardHomeVideoController> circle(VideoState state)
    {
        auto controller = std::make_unique<DashboardHomeVideoController>();
        controller->setPlayer(&player);
        controller->setState(state);
        controller->setVideoOutput(&output);
        controller->setStillOutput(&still);
        return controller;
    }

    static QImage firstPicture()
    {
        QImage picture(24, 24, QImage::Format_RGB32);
        picture.fill(QColor(20, 160, 130));
        return picture;
    }
};

TEST_F(DashboardHomeVideo, NothingHappensBeforeThePlayerViewIsOnScreen)
{
    auto home = circle(VideoState::Scan);
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(home->isReady());
}

TEST_F(DashboardHomeVideo, HomeShowsTheFirstFrameStill)
{
    auto home = circle(VideoState::Home);
    home->appeared();
    EXPECT_TRUE(home->isReady());
    EXPECT_EQ(player.calls, (QStringList{"show", "seek", "pause"}));
    EXPECT_FALSE(home->hasEndObserver());
    EXPECT_TRUE(player.observers.empty());
}

// The still circle shows the clip's first picture as soon as the player has
// decoded it, and at once when it had it already.
TEST_F(DashboardHomeVideo, HomeShowsTheFirstPictureOnceThePlayerHasIt)
{
    auto home = circle(VideoState::Home);
    home->appeared();
    EXPECT_FALSE(still.hasPicture()) << "nothing decoded yet: the black fill";
    player.decodeFirstPicture(firstPicture());
    EXPECT_EQ(still.picture(), firstPicture());

    DashboardVideoStillFrame nextStill;
    auto next = std::make_unique<DashboardHomeVideoController>();
    next->setPlayer(&player);
    next->setStillOutput(&nextStill);
    next->appeared();
    EXPECT_EQ(nextStill.picture(), firstPicture());
}

TEST_F(DashboardHomeVideo, ScanAsksForNoStillPictureAndAGoneCircleTakesNone)
{
    auto scan = circle(VideoState::Scan);
    scan->appeared();
    EXPECT_TRUE(player.pictureRequests.empty());

    auto home = circle(VideoState::Home);
    home->appeared();
    home.reset();
    player.decodeFirstPicture(firstPicture());
    EXPECT_FALSE(still.hasPicture());
}

TEST_F(DashboardHomeVideo, ScanPlaysFromTheStartAndLoopsAtEveryEnd)
{
    auto scan = circle(VideoState::Scan);
    scan->appeared();
    EXPECT_EQ(player.calls, (QStringList{"show", "seek", "play"}));
    EXPECT_EQ(player.observers.size(), 1u);

    for (int loop = 0; loop < 3; ++loop) {
        player.calls.clear();
        player.reachEnd();
        testsupport::processEventsFor(std::chrono::milliseconds(5));
        EXPECT_EQ(player.calls, (QStringList{"seek", "play"})) << loop;
    }
}

TEST_F(DashboardHomeVideo, LeavingTheScanPageStopsTheLoopAtTheFirstFrame)
{
    auto scan = circle(VideoState::Scan);
    scan->appeared();
    player.calls.clear();
    scan->disappeared();
    EXPECT_EQ(player.calls, (QStringList{"hide", "seek", "pause"}));
    EXPECT_TRUE(player.observers.empty());
    EXPECT_FALSE(scan->hasEndObserver());

    // An end that was already on its way restarts nothing.
    player.calls.clear();
    player.reachEnd();
    testsupport::processEventsFor(std::chrono::milliseconds(5));
    EXPECT_TRUE(player.calls.isEmpty());
}

TEST_F(DashboardHomeVideo, HomeRightAfterTheScanPageIsStillAgain)
{
    auto scan = circle(VideoState::Scan);
    scan->appeared();
    scan->disappeared();
    scan.reset();
    player.calls.clear();

    auto home = circle(VideoState::Home);
    home->appeared();
    EXPECT_EQ(player.calls, (QStringList{"show", "seek", "pause"}));
    EXPECT_TRUE(player.observers.empty());
}

TEST_F(DashboardHomeVideo, LeavingHomeChangesNothingAndAGoneCircleLeavesNoObserver)
{
    auto home = circle(VideoState::Home);
    home->appeared();
    player.calls.clear();
    home->disappeared();
    EXPECT_EQ(player.calls, (QStringList{"hide"})) << "the picture leaves the circle, the still frame stays";

    auto scan = circle(VideoState::Scan);
    scan->appeared();
    scan.reset();
    EXPECT_TRUE(player.observers.empty());
}

} // namespace
