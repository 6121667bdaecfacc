/*
 * Scales the image to cover the frame at its own aspect ratio and centres it; a 100 by 50 image in
 * a 50 by 50 frame stays 100 by 50 and shifts left 25.
 */
#include "design/ImageCover.h"

QTransform imageCoverTransform(const QSize& image, const QSizeF& frame)
{
    QTransform placement;
    if (image.isEmpty() || frame.isEmpty())
        return placement;
    const QSizeF cover = QSizeF(image).scaled(frame, Qt::KeepAspectRatioByExpanding);
    placement.translate((frame.width() - cover.width()) / 2, (frame.height() - cover.height()) / 2);
    placement.scale(cover.width() / image.width(), cover.height() / image.height());
    return placement;
}
