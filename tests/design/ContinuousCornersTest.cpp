#include "design/ContinuousCorners.h"

#include <gtest/gtest.h>

namespace {

TEST(ContinuousCorners, CornerEasesInFartherThanACircularOne)
{
    const QRectF box(0, 0, 200, 60);
    const QPainterPath path = ContinuousCorners::path(box, 16);
    EXPECT_EQ(path.boundingRect(), box);
    // The continuous corner leaves the edge earlier and more gently: 12 points
    // from the corner it has dropped 0.7 below the top edge, a circular arc of
    // the same radius only 0.51.
    QPainterPath circular;
    circular.addRoundedRect(box, 16, 16);
    EXPECT_TRUE(circular.contains(QPointF(200 - 12, 0.6)));
    EXPECT_FALSE(path.contains(QPointF(200 - 12, 0.6)));
    EXPECT_TRUE(path.contains(QPointF(200 - 12, 0.8)));
    EXPECT_TRUE(path.contains(QPointF(200 - 22, 0.3)));
    // Every corner is the same corner turned.
    for (const QPointF& outside : {QPointF(0.6, 60 - 12), QPointF(12, 60 - 0.6), QPointF(0.6, 12), QPointF(199.4, 48)})
        EXPECT_FALSE(path.contains(outside)) << outside.x() << "," << outside.y();
    for (const QPointF& inside : {QPointF(0.8, 60 - 12), QPointF(12, 60 - 0.8), QPointF(0.8, 12), QPointF(199.2, 48)})
        EXPECT_TRUE(path.contains(inside)) << inside.x() << "," << inside.y();
    EXPECT_TRUE(path.contains(QPointF(100, 30)));
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
}

TEST(ContinuousCorners, TooLargeARadiusGivesACapsule)
{
    const QRectF box(0, 0, 100, 40);
    const QPainterPath path = ContinuousCorners::path(box, 40);
    EXPECT_EQ(path.boundingRect(), box);
    EXPECT_TRUE(path.contains(QPointF(20, 20)));
    EXPECT_FALSE(path.contains(QPointF(3, 3)));
    EXPECT_TRUE(ContinuousCorners::path(QRectF(), 10).isEmpty());
}

} // namespace
