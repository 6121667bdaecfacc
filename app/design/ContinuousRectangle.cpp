/*
 * Paints a filled rectangle with continuous corners and an optional inset border, repainting
 * whenever any appearance property changes through the shared setter helper.
 */
#include "design/ContinuousRectangle.h"

#include "design/ContinuousCorners.h"

#include <QPainter>

ContinuousRectangle::ContinuousRectangle(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Every setter emits appearanceChanged through assign, so this one connection schedules a
    // repaint for any property change.
    connect(this, &ContinuousRectangle::appearanceChanged, this, [this] { update(); });
}

template<typename T>
void ContinuousRectangle::assign(T& field, const T& value)
{
    // Unchanged values return early, so setting a property to its current value neither emits nor
    // repaints.
    if (field == value)
        return;
    field = value;
    emit appearanceChanged();
}

void ContinuousRectangle::setColor(const QColor& color) { assign(m_color, color); }
void ContinuousRectangle::setRadius(double radius) { assign(m_radius, radius); }
void ContinuousRectangle::setBorderColor(const QColor& color) { assign(m_borderColor, color); }
void ContinuousRectangle::setBorderWidth(double width) { assign(m_borderWidth, width); }

void ContinuousRectangle::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height());
    painter->fillPath(ContinuousCorners::path(box, m_radius), m_color);
    if (m_borderColor.alpha() == 0 || m_borderWidth <= 0)
        return;
    // The pen is centred on the path, so shrinking the box by half the width keeps the stroke
    // inside the fill's edge, and lowering the radius by the same amount keeps the border's curve
    // parallel to the fill's: a 100×40 item with border 2 and radius 8 strokes the box from 1,1 to
    // 99,39 at radius 7.
    const double inset = m_borderWidth / 2;
    QPen pen(m_borderColor, m_borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ContinuousCorners::path(box.adjusted(inset, inset, -inset, -inset), m_radius - inset));
}
