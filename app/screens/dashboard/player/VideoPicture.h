#pragma once

#include <QImage>

class QVideoFrame;

// A decoded picture of the clip as an image, converted on the processor.
// QVideoFrame::toImage() of Qt 6.4 converts on the graphics card and builds a
// new pipeline each time, which a software OpenGL compiles afresh for every
// picture; the scan circle takes a picture on every tick of the decoration
// clock. The formats a software decoder gives (planar and semi-planar 4:2:0)
// are converted here, BT.601 unless the frame says BT.709, studio range
// unless it says full; others go to toImage().
QImage videoPictureOf(const QVideoFrame& frame);
