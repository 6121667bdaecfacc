#include "design/RingArc.h"

#include <QImage>
#include <QPainter>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Paints a ring of side 100 and line width 10 (centre line at radius 45).
QImage paintRing(RingArc& ring)
{
    ring.setSize(QSizeF(100, 100));
    ring.setLineWidth(10);
    ring.setLineCap(Qt::FlatCap);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ring.paint(&painter);
    return image;
}

// The pixel on the ring's centre line at a clock angle: degrees clockwise from 12 o'clock.
QColor onRing(const QImage& image, double clockDegrees)
{
    const double radians = (clockDegrees - 90) * M_PI / 180;
    return image.pixelColor(int(std::lround(50 + 45 * std::cos(radians))),
                            int(std::lround(50 + 45 * std::sin(radians))));
}

TEST(RingArc, QuarterFromTwelveRunsClockwiseToThree)
{
    RingArc ring;
    ring.setColor(Qt::red);
    ring.setStartAngle(-90);
    ring.setProgress(0.25);
    const QImage image = paintRing(ring);
    EXPECT_EQ(onRing(image, 45).red(), 255);
    EXPECT_EQ(onRing(image, 10).red(), 255);
    EXPECT_EQ(onRing(image, 80).red(), 255);
    EXPECT_EQ(onRing(image, 135).alpha(), 0);
    EXPECT_EQ(onRing(image, 270).alpha(), 0);
    EXPECT_EQ(onRing(image, 315).alpha(), 0);
}

TEST(RingArc, GradientStartsAtTheArcsStartAndTurnsWithIt)
{
    RingArc ring;
    ring.setStartAngle(-90);
    ring.setProgress(1);
    ring.setGradientStops({QVariantMap{{"position", 0.0}, {"color", QColor(Qt::blue)}},
                           QVariantMap{{"position", 1.0}, {"color", QColor(Qt::green)}}});
    const QImage image = paintRing(ring);
    // Just after the start the arc is nearly the first stop, just before the end nearly the last.
    EXPECT_GT(onRing(image, 10).blue(), 200);
    EXPECT_LT(onRing(image, 10).green(), 60);
    EXPECT_GT(onRing(image, 350).green(), 200);
    EXPECT_LT(onRing(image, 350).blue(), 60);
    // Half way round both stops mix.
    EXPECT_NEAR(onRing(image, 180).blue(), 128, 20);
}

TEST(RingArc, NothingAtZeroAndOutOfRangeProgressIsPulledIn)
{
    RingArc ring;
    ring.setColor(Qt::red);
    ring.setProgress(0);
    const QImage empty = paintRing(ring);
    EXPECT_EQ(onRing(empty, 0).alpha(), 0);
    EXPECT_EQ(onRing(empty, 180).alpha(), 0);
    ring.setProgress(1.7);
    EXPECT_EQ(ring.progress(), 1);
    const QImage full = paintRing(ring);
    for (double angle : {0.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(onRing(full, angle).red(), 255) << angle;
}

} // namespace
