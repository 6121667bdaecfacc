/*
 * Tells whether a Qt Quick window draws its scene graph on the processor. The software backend
 * always does; an OpenGL one does when the current context's GL_RENDERER string begins with a
 * known software rasteriser's name. Any other graphics API answers false.
 */
#include "design/WindowRenderer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace windowrenderer {

bool isSoftwareRasteriserName(QByteArrayView name)
{
    // llvmpipe and softpipe are Mesa's Gallium rasterisers; "Software
    // Rasterizer" is its older one.
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        // Matched as a prefix, so whatever follows the rasteriser's name does not matter.
        if (name.startsWith(QByteArrayView(software)))
            return true;
    }
    return false;
}

bool drawsOnTheProcessor(QQuickWindow* window)
{
    const QSGRendererInterface* renderer = window ? window->rendererInterface() : nullptr;
    if (!renderer)
        return false;
    if (renderer->graphicsApi() == QSGRendererInterface::Software)
        return true;
    if (renderer->graphicsApi() != QSGRendererInterface::OpenGL)
        return false;
    // With no context current on the calling thread the renderer's name cannot be read, and the
    // answer is false.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    // glGetString may return null, which also answers false.
    const auto* name = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    return name && isSoftwareRasteriserName(QByteArrayView(name));
}

} // namespace windowrenderer
