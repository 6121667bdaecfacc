#include "ReviewThumbnail.h"

#include "shared/async/DetachedTask.h"
#include "shared/thumbnails/ThumbnailManager.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QUuid>

ReviewThumbnail::ReviewThumbnail(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

void ReviewThumbnail::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    if (isComponentComplete())
        request();
}

void ReviewThumbnail::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    request();
}

void ReviewThumbnail::request()
{
    const quint64 generation = ++m_generation;
    setImage(QImage());
    if (m_path.isEmpty())
        return;
    // Without a screen the thumbnail is made for a double-density one.
    const double scale = window() ? window()->devicePixelRatio() : 2.0;
    const QSizeF size(std::max<qreal>(width(), 1), std::max<qreal>(height(), 1));
    const File file{QUuid::createUuid(), QUrl::fromLocalFile(m_path)};
    QPointer<ReviewThumbnail> self(this);
    startDetached([self, generation, file, size, scale]() -> QCoro::Task<void> {
        const std::optional<QImage> image = co_await ThumbnailManager::shared().thumbnail(file, size, scale);
        if (self && self->m_generation == generation)
            self->setImage(image.value_or(QImage()));
    });
}

void ReviewThumbnail::setImage(QImage image)
{
    const bool had = hasImage();
    m_image = std::move(image);
    if (had != hasImage())
        emit hasImageChanged();
    update();
}

void ReviewThumbnail::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    // Scaled to fill: the image's middle part that has the frame's shape.
    const QSizeF frame = size();
    QSizeF source = frame.scaled(m_image.size(), Qt::KeepAspectRatio);
    const QRectF cropped(QPointF((m_image.width() - source.width()) / 2, (m_image.height() - source.height()) / 2),
                         source);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), frame), m_image, cropped);
}
