/*
 * Setting a path, or completing the component, sends a request to the thumbnail service. Each
 * request clears the image, marks loading and begins a new run; the answer is kept only if that
 * run is still the latest and the item still exists. paint() fills the frame with the image scaled
 * to cover it, clipped to continuous corners when the radius is above 0.
 */
#include "design/FileThumbnail.h"

#include "design/ContinuousCorners.h"
#include "design/ImageCover.h"
#include "shared/async/DetachedTask.h"
#include "shared/thumbnails/ThumbnailManager.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QUuid>

FileThumbnail::FileThumbnail(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void FileThumbnail::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    // Before completion the request waits for componentComplete(), so a path set at creation
    // starts only one request.
    if (isComponentComplete())
        request();
}

void FileThumbnail::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void FileThumbnail::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    request();
}

void FileThumbnail::request()
{
    // Beginning a run makes every earlier run stale, so their answers are dropped when they come.
    const CancellationToken run = m_requests.begin();
    setImage(QImage());
    if (m_path.isEmpty()) {
        setLoading(false);
        return;
    }
    setLoading(true);
    // Without a screen the thumbnail is made for a double-density one.
    const double scale = window() ? window()->devicePixelRatio() : 2.0;
    // A width or height of 0 (not laid out yet) is asked for as 1.
    const QSizeF size(std::max<qreal>(width(), 1), std::max<qreal>(height(), 1));
    const File file{QUuid::createUuid(), QUrl::fromLocalFile(m_path)};
    // The coroutine may answer after the item is destroyed; the QPointer is null then and the
    // answer is dropped.
    QPointer<FileThumbnail> self(this);
    startDetached([self, run, file, size, scale]() -> QCoro::Task<void> {
        const std::optional<QImage> image = co_await ThumbnailManager::shared().thumbnail(file, size, scale);
        if (!self || !self->m_requests.isLatest(run))
            co_return;
        self->m_requests.finish(run);
        self->setImage(image.value_or(QImage()));
        self->setLoading(false);
    });
}

void FileThumbnail::setImage(QImage image)
{
    const bool had = hasImage();
    m_image = std::move(image);
    if (had != hasImage())
        emit hasImageChanged();
    update();
}

void FileThumbnail::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void FileThumbnail::paint(QPainter* painter)
{
    const QSizeF frame = size();
    if (m_image.isNull() || frame.isEmpty())
        return;
    QBrush brush(m_image);
    brush.setTransform(imageCoverTransform(m_image.size(), frame));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(QPointF(0, 0), frame);
    if (m_cornerRadius <= 0) {
        painter->fillRect(target, brush);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(ContinuousCorners::path(target, m_cornerRadius), brush);
}
