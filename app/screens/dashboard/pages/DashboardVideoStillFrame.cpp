#include "DashboardVideoStillFrame.h"

#include <QBrush>
#include <QPainter>

DashboardVideoStillFrame::DashboardVideoStillFrame(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DashboardVideoStillFrame::setPicture(const QImage& picture)
{
    const bool had = hasPicture();
    m_picture = picture;
    update();
    if (had != hasPicture())
        emit hasPictureChanged();
}

void DashboardVideoStillFrame::paint(QPainter* painter)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF circle(0, 0, width(), height());
    // Fill the circle and crop what overflows, as the video item does.
    const QSizeF cover = QSizeF(m_picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
    QTransform placement;
    placement.translate((circle.width() - cover.width()) / 2, (circle.height() - cover.height()) / 2);
    placement.scale(cover.width() / m_picture.width(), cover.height() / m_picture.height());
    // An image brush inside an antialiased ellipse gives a smooth edge; a
    // clip path would not.
    QBrush brush(m_picture);
    brush.setTransform(placement);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawEllipse(circle);
}
