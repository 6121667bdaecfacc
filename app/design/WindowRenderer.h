#pragma once

#include <QByteArrayView>

class QQuickWindow;

// What draws a window's frames: a graphics processor, or the main processor
// through a software rasteriser, where every frame of a window costs
// processor time in proportion to its size.
namespace windowrenderer {

// Whether an OpenGL renderer's name (GL_RENDERER) is one of Mesa's software
// rasterisers. A hardware driver built on LLVM names LLVM too, so the name of
// the rasteriser decides, not the compiler's.
bool isSoftwareRasteriserName(QByteArrayView name);

// Whether `window` is drawn by the processor: Qt Quick's software back end, or
// OpenGL through a software rasteriser. Call on the window's render thread
// with its context current (QQuickWindow::sceneGraphInitialized).
bool drawsOnTheProcessor(QQuickWindow* window);

} // namespace windowrenderer
