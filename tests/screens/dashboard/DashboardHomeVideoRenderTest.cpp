#include "design/DesignSystem.h"
#include "screens/dashboard/pages/DashboardVideoStillFrame.h"

#include "support/DecorationTickWatch.h"
#include "support/QtTestLoop.h"
#include "support/window/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vuruvizid_DashboardPlugin)

namespace {

constexpr int circleSize = 235;
constexpr int pictureSize = 220;
constexpr int margin = 40;
constexpr int sceneSize = circleSize + 2 * margin;

// The clip's first picture as ffmpeg decodes it, to compare the circle with.
QImage firstFrameOfClip()
{
    static const QImage frame = [] {
        QTemporaryDir folder;
        const QString clip = qEnvironmentVariable("TEST_SOURCE_DIR")
                             + QStringLiteral("/app/screens/dashboard/pages/assets/ball.mp4");
        const QString still = folder.filePath(QStringLiteral("first.png"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                QStringLiteral("error"), QStringLiteral("-i"), clip,
                                                QStringLiteral("-frames:v"), QStringLiteral("1"), still});
        ffmpeg.waitForFinished(testsupport::patienceMs());
        return QImage(still).convertToFormat(QImage::Format_RGB32);
    }();
    return frame;
}

// The video circle alone in a window, drawn for real (OpenGL on a virtual X
// server, so the circle's mask and glow are drawn).
class DashboardHomeVideoRender : public testing::Test {
protected:
    QQuickView view;
    QStringList warnings;

    void SetUp() override
    {
        DesignSystem::prepareEngine(*view.engine());
        QObject::connect(view.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings.append(error.toString());
        });
        view.setColor(Qt::black);
        view.resize(sceneSize, sceneSize);
        view.show();
        ASSERT_TRUE(testsupport::waitUntil([this] { return view.isExposed(); }));
    }

    std::unique_ptr<QQuickItem> circle(const char* state)
    {
        QQmlComponent component(view.engine());
        component.setData(QByteArray("import QtQuick\nimport Vuruvizid.Dashboard\n"
                                     "DashboardHomeVideoCircleView { x: ")
                              + QByteArray::number(margin) + "; y: " + QByteArray::number(margin)
                              + "; videoState: DashboardHomeVideoController." + state + " }\n",
                          QUrl(QStringLiteral("qrc:/render/VideoCircle.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        if (!item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        item->setParentItem(view.contentItem());
        return item;
    }

    // The picture's point at (dx, dy) from the circle's centre.
    static QColor inCircle(const QImage& scene, int dx, int dy)
    {
        return scene.pixelColor(margin + circleSize / 2 + dx, margin + circleSize / 2 + dy);
    }

    // The clip's point the circle shows at (dx, dy) from its centre: the
    // square clip fills the 220-point picture.
    static QColor inClip(int dx, int dy)
    {
        const QImage clip = firstFrameOfClip();
        const double scale = double(clip.width()) / pictureSize;
        return clip.pixelColor(clip.width() / 2 + int(dx * scale), clip.height() / 2 + int(dy * scale));
    }

    // Whether the circle's centre shows more than the black fill.
    bool showsSomething()
    {
        const QColor centre = inCircle(view.grabWindow(), 0, 0);
        return qMax(centre.red(), qMax(centre.green(), centre.blue())) > 40;
    }

    QImage keep(QString name)
    {
        if (qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software"))
            name += QStringLiteral("-software");
        return testsupport::keepPicture(view, QStringLiteral("dashboard-video-") + name);
    }
};

// Points inside the picture, away from its edge, where the first picture's
// light and swirl differ from those of later pictures.
const QList<QPoint> samplePoints = {{0, 0}, {-50, -50}, {50, -50}, {-50, 50}, {50, 50}, {0, -80}, {-80, 0}, {30, 70}};

// The item named `name` among the items drawn under `root` (a loader's item
// is not a child object of the loader's owner).
QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

int largestDifference(const QColor& a, const QColor& b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

// Home, then the scan page, then home again, as a user goes: each page
// builds its own circle before the last one goes, and every circle plays
// through the one player. The home circle stands on the clip's first
// picture, not black.
TEST_F(DashboardHomeVideoRender, HomeShowsTheClipsFirstPictureStill)
{
    ASSERT_FALSE(firstFrameOfClip().isNull()) << "ffmpeg could not decode the clip";
    std::unique_ptr<QQuickItem> shown = circle("Home");
    for (const char* page : {"Scan", "Home"}) {
        testsupport::processEventsFor(std::chrono::milliseconds(400));
        std::unique_ptr<QQuickItem> next = circle(page);
        ASSERT_TRUE(next);
        shown = std::move(next);
    }
    EXPECT_TRUE(testsupport::waitUntil([this] { return showsSomething(); }))
        << "the home circle stays black where the clip's first picture belongs";
    testsupport::processEventsFor(std::chrono::milliseconds(600));
    const QImage still = keep(QStringLiteral("home-still"));

    for (const QPoint& point : samplePoints) {
        const QColor shownColour = inCircle(still, point.x(), point.y());
        const QColor expected = inClip(point.x(), point.y());
        EXPECT_LE(largestDifference(shownColour, expected), 40)
            << "at " << point.x() << "," << point.y() << ": shown " << shownColour.name().toStdString()
            << ", first picture " << expected.name().toStdString();
    }
    // Still: a moment later the same picture.
    testsupport::processEventsFor(std::chrono::milliseconds(700));
    const QImage later = view.grabWindow();
    for (const QPoint& point : samplePoints)
        EXPECT_LE(largestDifference(inCircle(later, point.x(), point.y()), inCircle(still, point.x(), point.y())), 4);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

// The scan circle plays the clip: the picture moves.
TEST_F(DashboardHomeVideoRender, ScanPlaysTheClip)
{
    auto scan = circle("Scan");
    ASSERT_TRUE(scan);
    ASSERT_TRUE(testsupport::waitUntil([this] { return showsSomething(); })) << "the scan circle stays black";
    const QImage before = keep(QStringLiteral("scan-playing"));
    int moved = 0;
    testsupport::waitUntil([&] {
        const QImage now = view.grabWindow();
        for (const QPoint& point : samplePoints)
            moved = qMax(moved, largestDifference(inCircle(now, point.x(), point.y()),
                                                  inCircle(before, point.x(), point.y())));
        return moved > 20;
    });
    EXPECT_GT(moved, 20) << "the scan circle stands still";
}

// The scan circle shows each new picture on a tick of the decoration clock,
// the one a spinner beside it steps on, so the window draws one frame for
// both rather than one for each; the clip still plays, painted into the
// circle.
TEST_F(DashboardHomeVideoRender, ScanShowsItsPicturesOnTheSpinnersTicks)
{
    testsupport::DecorationTickWatch ticks;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Vuruvizid.Design\n"
                      "GradientProgressRing { x: 300; progress: 0.5; spin: true; spinPeriod: 1.2 }\n",
                      QUrl(QStringLiteral("qrc:/render/Ring.qml")));
    std::unique_ptr<QQuickItem> ring(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(ring) << component.errorString().toStdString();
    ring->setParentItem(view.contentItem());
    auto scan = circle("Scan");
    ASSERT_TRUE(scan);
    ASSERT_TRUE(testsupport::waitUntil([this] { return showsSomething(); })) << "the scan circle stays black";

    int pictures = 0;
    int picturesBetweenTicks = 0;
    auto* picture = qobject_cast<DashboardVideoStillFrame*>(itemNamed(scan.get(), QStringLiteral("dashboardVideoStill")));
    ASSERT_TRUE(picture);
    QObject::connect(picture, &DashboardVideoStillFrame::pictureChanged, [&] {
        ++pictures;
        picturesBetweenTicks += ticks.inTick() ? 0 : 1;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return pictures >= 5; })) << "the clip plays";
    EXPECT_EQ(picturesBetweenTicks, 0) << "pictures shown on no tick of the clock";
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

// Going home → scan → home as fast as pages load and unload, while the
// decoder is still starting or already delivering frames. Each page builds
// its circle before the last one goes, as the section's loader does; the
// old circle goes at once or from the event loop. No frame may go to a
// video item that is gone, and the circle shown last shows its picture.
TEST_F(DashboardHomeVideoRender, PagesComeAndGoWhileTheDecoderRuns)
{
    std::unique_ptr<QQuickItem> shown = circle("Home");
    for (int round = 0; round < 60; ++round) {
        // Now and then long enough for the scan circle to play a few frames.
        testsupport::processEventsFor(std::chrono::milliseconds(round % 10 == 9 ? 150 : round % 7));
        // What the loop handed to the event loop goes now (outside a running
        // loop, processing events alone never deletes it).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::unique_ptr<QQuickItem> incoming = circle(round % 2 == 0 ? "Scan" : "Home");
        ASSERT_TRUE(incoming);
        if (round % 3 == 0)
            shown.reset();
        else
            shown.release()->deleteLater();
        shown = std::move(incoming);
    }
    shown.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto home = circle("Home");
    EXPECT_TRUE(testsupport::waitUntil([this] { return showsSomething(); }));
    keep(QStringLiteral("home-after-many-pages"));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

} // namespace
