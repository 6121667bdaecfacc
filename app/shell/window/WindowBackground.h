#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The main window's background (a BackgroundGradient by name) drawn as a grid
// of opaque triangles whose corners carry the gradient's colours: no texture
// to sample and nothing to blend. The window draws every pixel of it again on
// each frame, and with software OpenGL a stretched picture of the same
// gradients cost a large share of each frame's time.
class WindowBackground : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    // The route's background, e.g. "background_dashboard".
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    // The grid's cells are at most this many points on a side. Triangles are
    // dear to the software rasteriser: in the main window 16-point cells
    // (7,300 triangles) cost it as much as the picture did; 48-point ones
    // (830) save a fifth of its time during a scan, and the colours between
    // the corners stay within two levels of the gradients' own
    // (tests/shell/WindowBackgroundRenderTest.cpp).
    static constexpr double maximumCellSide = 48;

    explicit WindowBackground(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);

signals:
    void nameChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QString m_name;
    // Whether the grid must be laid again (a new name or size) at the next sync.
    bool m_gridStale = true;
};
