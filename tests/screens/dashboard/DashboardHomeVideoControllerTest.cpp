/*
 * Exercises DashboardHomeVideoController against FakeVideoPlayback, whose calls list records each
 * player request by name and whose observers hold the registered end-of-clip callbacks. Each
 * controller is wired to a player, a state, a video output and a still output, and is then driven
 * by appeared() and disappeared() as a page would be. A Home circle paints the clip's first
 * picture into the still frame and is expected to make no player call. A Scan circle shows, seeks
 * and plays when it appears, restarts after every end, and hides, seeks and pauses when it leaves.
 * The last test checks that DashboardClip::loadPlayer gives a non-QObject player when the module
 * cannot be loaded.
 */
#include "FakeVideoPlayback.h"

#include "screens/dashboard/pages/DashboardClip.h"
#include "screens/dashboard/pages/DashboardHomeVideoController.h"
#include "screens/dashboard/pages/DashboardVideoStillFrame.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QLibraryInfo>
#include <QObject>

namespace {

using VideoState = DashboardHomeVideoController::VideoState;

// The controllers are test locals, so they are destroyed before these members that they point at.
class DashboardHomeVideo : public testing::Test {
protected:
    FakeVideoPlayback player;
    QObject output;
    DashboardVideoStillFrame still;

    // Wires the controller in a fixed order: the player, then the state, then both outputs. In
    // Home state the still frame already holds the clip's first picture when this returns, before
    // appeared() is called.
    std::unique_ptr<DashboardHomeVideoController> circle(VideoState state)
    {
        auto controller = std::make_unique<DashboardHomeVideoController>();
        controller->setPlayer(&player);
        controller->setState(state);
        controller->setVideoOutput(&output);
        controller->setStillOutput(&still);
        return controller;
    }
};

// Setting the Scan state alone must not start playback, because the player's first call comes only
// from appeared().
TEST_F(DashboardHomeVideo, NothingHappensBeforeThePlayerViewIsOnScreen)
{
    auto home = circle(VideoState::Scan);
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(home->isReady());
}

// The home page is the window's first: its circle shows the clip's first
// picture from the start and makes no player, so no decoder runs.
TEST_F(DashboardHomeVideo, HomeShowsTheFirstPictureStillWithoutAPlayer)
{
    auto home = circle(VideoState::Home);
    ASSERT_TRUE(still.hasPicture()) << "the first frame draws the picture, not the black fill";
    EXPECT_EQ(still.picture().size(), QSize(240, 240)) << "the clip's own size";
    home->appeared();
    EXPECT_TRUE(home->isReady());
    home->disappeared();
    home.reset();
    // Appearing, disappearing and being destroyed still leave a Home controller with no player
    // call made and no observer left behind.
    EXPECT_TRUE(player.calls.isEmpty()) << qPrintable(player.calls.join(' '));
    EXPECT_TRUE(player.observers.empty());

    // A controller given no player and no state still paints the same first picture into its still
    // output, so that picture cannot come from the player.
    DashboardHomeVideoController withoutPlayer;
    DashboardVideoStillFrame shown;
    withoutPlayer.setStillOutput(&shown);
    withoutPlayer.appeared();
    withoutPlayer.disappeared();
    EXPECT_EQ(shown.picture(), still.picture());
}

TEST_F(DashboardHomeVideo, ScanPlaysFromTheStartAndLoopsAtEveryEnd)
{
    auto scan = circle(VideoState::Scan);
    scan->appeared();
    // Appearing in Scan state makes the view visible, rewinds and then plays, and it registers
    // exactly one end observer.
    EXPECT_EQ(player.calls, (QStringList{"show", "seek", "play"}));
    EXPECT_EQ(player.observers.size(), 1u);

    for (int loop = 0; loop < 3; ++loop) {
        player.calls.clear();
        player.reachEnd();
        // The restart after an end is awaited through the event loop rather than checked at once.
        // Each of three ends must give exactly one seek and one play.
        EXPECT_TRUE(testsupport::waitUntil([&] { return player.calls.size() >= 2; })) << loop;
        EXPECT_EQ(player.calls, (QStringList{"seek", "play"})) << loop;
    }
}

TEST_F(DashboardHomeVideo, LeavingTheScanPageStopsTheLoopAtTheFirstFrame)
{
    auto scan = circle(VideoState::Scan);
    scan->appeared();
    player.calls.clear();
    scan->disappeared();
    // Leaving undoes the start: it hides, rewinds to the first frame, pauses and drops the end
    // observer.
    EXPECT_EQ(player.calls, (QStringList{"hide", "seek", "pause"}));
    EXPECT_TRUE(player.observers.empty());
    EXPECT_FALSE(scan->hasEndObserver());

    // An end that was already on its way restarts nothing.
    player.calls.clear();
    player.reachEnd();
    // An end reported after leaving finds no observer. The short event-loop run lets any restart
    // that was already queued show up, and none may.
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
    // The Home circle makes no seek of its own here, because the Scan circle left the clip on its
    // first frame.
    EXPECT_TRUE(player.calls.isEmpty()) << "the scan circle left the clip on its first frame";
    EXPECT_TRUE(player.observers.empty());
}

TEST_F(DashboardHomeVideo, AGoneCircleLeavesNoObserver)
{
    auto scan = circle(VideoState::Scan);
    scan->appeared();
    // A Scan controller destroyed without disappeared() must still remove its end observer from
    // the player.
    scan.reset();
    EXPECT_TRUE(player.observers.empty());
}

// The player comes from the video player module, loaded when the clip first
// plays. Should the module not load, a player that plays nothing stands in:
// the scan circle keeps the clip's first picture, and nothing fails.
TEST(DashboardClip, AVideoPlayerModuleThatDoesNotLoadLeavesTheCircleOnItsStillPicture)
{
    // Each location below cannot supply the module, yet every one must still give a player.
    testsupport::TemporaryHome folder;
    const struct {
        const char* what;
        QString location;
    } cases[] = {
        {"no file there", folder.filePath(QStringLiteral("missing.so"))},
        {"a file that is no library", folder.writeFile(QStringLiteral("vuruvizid-video-player.so"), "not a library")},
        {"a Qt plugin of another kind",
         QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<VideoPlayback> player = DashboardClip::loadPlayer({c.location});
        ASSERT_TRUE(player);
        EXPECT_FALSE(dynamic_cast<QObject*>(player.get())) << "the module's player is a QObject, the stand-in is not";
        DashboardVideoStillFrame still;
        DashboardHomeVideoController scan;
        scan.setPlayer(player.get());
        scan.setState(VideoState::Scan);
        scan.setVideoOutput(&still);
        scan.setStillOutput(&still);
        scan.appeared();
        // The picture is awaited rather than read at once, and it must equal
        // DashboardClip::firstPicture().
        EXPECT_TRUE(testsupport::waitUntil([&] { return still.picture() == DashboardClip::firstPicture(); }));
        scan.disappeared();
    }

    // The build's own module loads, after a location that holds none.
    std::unique_ptr<VideoPlayback> real =
        DashboardClip::loadPlayer(QStringList{cases[0].location} + DashboardClip::moduleLocations());
    EXPECT_TRUE(dynamic_cast<QObject*>(real.get())) << "the stand-in came instead of the module's player";
}

} // namespace
