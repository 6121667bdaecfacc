/*
 * Paints one arc with QPainter. Every setter goes through assign, which emits appearanceChanged
 * only on a real change; the constructor ties that signal to update, so each change schedules one
 * repaint. paint fits the circle into the item's smaller side, insets it by half the stroke and
 * the padding, and strokes it with a solid colour or a conical gradient.
 */
#include "design/RingArc.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

RingArc::RingArc(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &RingArc::appearanceChanged, this, [this] { update(); });
}

template<typename T>
void RingArc::assign(T& field, const T& value)
{
    // Setting the same value again emits nothing and repaints nothing.
    if (field == value)
        return;
    field = value;
    emit appearanceChanged();
}

// Progress outside 0 to 1 is clamped: 1.3 is stored as 1, -0.2 as 0.
void RingArc::setProgress(double progress) { assign(m_progress, std::clamp(progress, 0.0, 1.0)); }
void RingArc::setLineWidth(double width) { assign(m_lineWidth, width); }
void RingArc::setStartAngle(double angle) { assign(m_startAngle, angle); }
void RingArc::setLineCap(int cap) { assign(m_lineCap, cap); }
void RingArc::setLineJoin(int join) { assign(m_lineJoin, join); }
void RingArc::setColor(const QColor& color) { assign(m_color, color); }
void RingArc::setGradientStops(const QVariantList& stops) { assign(m_gradientStops, stops); }
void RingArc::setPadding(double padding) { assign(m_padding, padding); }

QBrush RingArc::strokeBrush(const QPointF& centre) const
{
    if (m_gradientStops.isEmpty())
        return m_color;
    // Qt's conical gradient runs counter-clockwise from its angle while the
    // ring's runs clockwise, so each stop is mirrored to 1 - position.
    QConicalGradient gradient(centre, -m_startAngle);
    for (const QVariant& stop : m_gradientStops) {
        const QVariantMap map = stop.toMap();
        // A stop at 0.25 lands at 0.75 of Qt's gradient. With startAngle -90 the gradient starts
        // at 90, which is 12 o'clock in Qt's counter-clockwise angles, where the arc starts.
        gradient.setColorAt(1.0 - std::clamp(map.value(QStringLiteral("position")).toDouble(), 0.0, 1.0),
                            map.value(QStringLiteral("color")).value<QColor>());
    }
    return gradient;
}

void RingArc::paint(QPainter* painter)
{
    if (m_progress <= 0 || width() <= 0 || height() <= 0)
        return;
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2, height() / 2);
    // A 100 by 80 item with lineWidth 5 and no padding has side 80 and radius 37.5, so the
    // stroke's outer edge reaches the nearer edges.
    const double radius = (side - m_lineWidth) / 2 - m_padding;
    // A stroke or padding as wide as the item leaves no circle to draw.
    if (radius <= 0)
        return;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    QPen pen(strokeBrush(centre), m_lineWidth, Qt::SolidLine, Qt::PenCapStyle(m_lineCap),
             Qt::PenJoinStyle(m_lineJoin));
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A whole ring is drawn as a closed ellipse, with no start or end for the caps.
    if (m_progress >= 1) {
        painter->drawEllipse(circle);
        return;
    }
    // Qt counts angles counter-clockwise in sixteenths of a degree.
    const int start = int(std::lround(-m_startAngle * 16));
    const int span = int(std::lround(-m_progress * 360 * 16));
    painter->drawArc(circle, start, span);
}
