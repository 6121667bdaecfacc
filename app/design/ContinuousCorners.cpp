#include "design/ContinuousCorners.h"

#include <algorithm>

namespace {

// One corner, drawn from the end of the top edge round to the start of the
// right edge, in a frame where the corner lies at the origin and the edges run
// along -x (the top edge) and +y (the right edge). `map` places it.
template<typename Map>
void addCorner(QPainterPath& path, double r, Map map)
{
    path.lineTo(map(-ContinuousCorners::extent * r, 0));
    path.cubicTo(map(-1.08849323 * r, 0), map(-0.86840689 * r, 0), map(-0.66993427 * r, 0.06549600 * r));
    path.lineTo(map(-0.63149399 * r, 0.07491100 * r));
    path.cubicTo(map(-0.37282392 * r, 0.16905899 * r), map(-0.16906013 * r, 0.37282401 * r),
                 map(-0.07491176 * r, 0.63149399 * r));
    path.lineTo(map(-0.06549569 * r, 0.66993397 * r));
    path.cubicTo(map(0, 0.86840701 * r), map(0, 1.08849299 * r), map(0, ContinuousCorners::extent * r));
}

} // namespace

QPainterPath ContinuousCorners::path(const QRectF& rect, double radius)
{
    QPainterPath outline;
    if (rect.isEmpty())
        return outline;
    const double shorter = std::min(rect.width(), rect.height());
    radius = std::max(0.0, radius);
    if (radius * extent > shorter / 2) {
        const double circular = std::min(radius, shorter / 2);
        outline.addRoundedRect(rect, circular, circular);
        return outline;
    }
    const double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    outline.moveTo(left + extent * radius, top);
    // Top right: edges along -x and +y.
    addCorner(outline, radius, [&](double x, double y) { return QPointF(right + x, top + y); });
    // Bottom right: the same corner turned a quarter clockwise.
    addCorner(outline, radius, [&](double x, double y) { return QPointF(right - y, bottom + x); });
    // Bottom left.
    addCorner(outline, radius, [&](double x, double y) { return QPointF(left - x, bottom - y); });
    // Top left.
    addCorner(outline, radius, [&](double x, double y) { return QPointF(left + y, top - x); });
    outline.closeSubpath();
    return outline;
}
