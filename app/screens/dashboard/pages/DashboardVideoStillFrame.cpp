/*
 * Paints the picture handed to setPicture as an ellipse filling the item, the image scaled by
 * imageCoverTransform to cover it.
 */
#include "DashboardVideoStillFrame.h"

#include "design/ImageCover.h"

#include <QBrush>
#include <QPainter>

DashboardVideoStillFrame::DashboardVideoStillFrame(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DashboardVideoStillFrame::setPicture(const QImage& picture)
{
    // hasPictureChanged fires only when null turns non-null or back; every call repaints and emits
    // pictureChanged.
    const bool had = hasPicture();
    m_picture = picture;
    update();
    emit pictureChanged();
    if (had != hasPicture())
        emit hasPictureChanged();
}

void DashboardVideoStillFrame::paint(QPainter* painter)
{
    // Nothing is drawn for a null picture or an item without area.
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF circle(0, 0, width(), height());
    // Fill the circle and crop what overflows, as the video item does.
    QBrush brush(m_picture);
    brush.setTransform(imageCoverTransform(m_picture.size(), circle.size()));
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawEllipse(circle);
}
