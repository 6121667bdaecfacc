/*
 * Draws a named BackgroundGradient as a grid of vertex-coloured triangles in the scene graph. A
 * new name or a new size marks the grid stale and requests an update. On the next sync,
 * updatePaintNode makes the node once, lays the grid again only when it is stale, and removes the
 * node while the item has no area. Colours are computed for each corner only, and the material
 * interpolates them across each triangle.
 */
#include "shell/window/WindowBackground.h"

#include "shell/window/BackgroundGradient.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <cmath>

namespace {

// Lays a grid over `size`, each corner coloured by `gradient`, as two
// triangles per cell. Cells grow beyond the usual side only where a huge item
// would need more corners than 16-bit indices reach.
void layGrid(QSGGeometry& geometry, QSizeF size, const BackgroundGradient& gradient)
{
    // Starts at maximumCellSide and doubles the side until the corners fit 16-bit indices. For an
    // 800 × 600 item at 48 points this gives 17 columns and 13 rows, so 18 × 14 = 252 corners, and
    // the loop ends after one pass.
    int columns = 0;
    int rows = 0;
    for (double side = WindowBackground::maximumCellSide; columns == 0 || (columns + 1) * (rows + 1) > 65535;
         side *= 2) {
        // At least one cell on each axis, even for a tiny size, so the divisions by columns and
        // rows below never divide by zero.
        columns = std::max(1, int(std::ceil(size.width() / side)));
        rows = std::max(1, int(std::ceil(size.height() / side)));
    }
    const int corners = (columns + 1) * (rows + 1);
    // Six indices per cell make its two triangles.
    geometry.allocate(corners, columns * rows * 6);

    QSGGeometry::ColoredPoint2D* vertex = geometry.vertexDataAsColoredPoint2D();
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column, ++vertex) {
            // The last column and row land exactly on 1, so the grid covers the whole item.
            const QPointF unit(double(column) / columns, double(row) / rows);
            const QColor color = gradient.colorAt(unit);
            vertex->set(float(unit.x() * size.width()), float(unit.y() * size.height()), uchar(color.red()),
                        uchar(color.green()), uchar(color.blue()), uchar(color.alpha()));
        }
    }
    quint16* index = geometry.indexDataAsUShort();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // With 17 columns, the cell at row 1, column 0 has topLeft 18 and bottomLeft 36. Its
            // triangles are (18, 19, 36) and (19, 37, 36).
            const auto topLeft = quint16(row * (columns + 1) + column);
            const auto bottomLeft = quint16(topLeft + columns + 1);
            for (const quint16 corner : {topLeft, quint16(topLeft + 1), bottomLeft, quint16(topLeft + 1),
                                         quint16(bottomLeft + 1), bottomLeft})
                *index++ = corner;
        }
    }
}

QSGGeometryNode* makeNode()
{
    auto* node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                                     QSGGeometry::UnsignedShortType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    // The node deletes the geometry and, below, the material with itself.
    node->setFlag(QSGNode::OwnsGeometry);
    auto* material = new QSGVertexColorMaterial;
    // Every corner is opaque: drawn in the renderer's opaque pass, unblended.
    material->setFlag(QSGMaterial::Blending, false);
    node->setMaterial(material);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

} // namespace

WindowBackground::WindowBackground(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void WindowBackground::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    m_gridStale = true;
    update();
    emit nameChanged();
}

void WindowBackground::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_gridStale = true;
        update();
    }
}

QSGNode* WindowBackground::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    // Returning null removes the node from the scene. A later non-empty size makes a new node.
    if (width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = makeNode();
        // A new node's geometry has no vertices, so it is laid whatever the flag says.
        m_gridStale = true;
    }
    if (m_gridStale) {
        // Laid only for a new name or size; each frame draws the kept grid.
        layGrid(*node->geometry(), size(), BackgroundGradient::named(m_name));
        node->markDirty(QSGNode::DirtyGeometry);
        m_gridStale = false;
    }
    return node;
}
