/*
 * Every setter emits the one appearanceChanged signal, which the constructor connects to update(),
 * so any change repaints. paint() builds a linear gradient from the map's unit points and stops,
 * then strokes a continuous-corner path inset by half the line width.
 */
#include "design/GradientBorder.h"

#include "design/ContinuousCorners.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

GradientBorder::GradientBorder(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &GradientBorder::appearanceChanged, this, [this] { update(); });
}

void GradientBorder::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit appearanceChanged();
}

void GradientBorder::setLineWidth(double width)
{
    if (m_lineWidth == width)
        return;
    m_lineWidth = width;
    emit appearanceChanged();
}

void GradientBorder::setGradient(const QVariantMap& gradient)
{
    if (m_gradient == gradient)
        return;
    m_gradient = gradient;
    emit appearanceChanged();
}

void GradientBorder::paint(QPainter* painter)
{
    const double inset = m_lineWidth / 2;
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    // A line as wide as the item, or wider, leaves no box, and nothing is drawn.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF start = m_gradient.value(QStringLiteral("start")).toPointF();
    const QPointF end = m_gradient.value(QStringLiteral("end")).toPointF();
    // Unit points scale by the item's full size, not the inset box: start (0,0) and end (1,1) on a
    // 200 by 100 item run from (0,0) to (200,100).
    QLinearGradient brush(start.x() * width(), start.y() * height(), end.x() * width(), end.y() * height());
    for (const QVariant& stop : m_gradient.value(QStringLiteral("stops")).toList()) {
        const QVariantMap map = stop.toMap();
        brush.setColorAt(map.value(QStringLiteral("position")).toDouble(),
                         map.value(QStringLiteral("color")).value<QColor>());
    }
    QPen pen(QBrush(brush), m_lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ContinuousCorners::path(box, std::max(0.0, m_radius - inset)));
}
