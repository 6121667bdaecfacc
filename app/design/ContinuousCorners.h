#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of a rounded rectangle with continuous corners: each corner
// eases out of the straight edge over about 1.53 radii instead of meeting it
// with a circular arc, which is the corner style of every panel and button.
class ContinuousCorners {
public:
    // How far along each edge a corner of radius 1 reaches.
    static constexpr double extent = 1.52866483;

    // Corners too large for the rectangle fall back to circular ones of at most
    // half the shorter side (a capsule at the limit).
    static QPainterPath path(const QRectF& rect, double radius);
};
