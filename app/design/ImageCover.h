#pragma once

#include <QSize>
#include <QSizeF>
#include <QTransform>

// Where an image goes to fill a frame the way a video item fills its own:
// scaled to cover it, centred, the overflow cropped. Painting it through an
// image brush with this transform lets the frame be any antialiased shape
// (a clip path would give hard edges).
QTransform imageCoverTransform(const QSize& image, const QSizeF& frame);
