#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The clip's first picture, still, filling a circle the size of the item and
// cropped (never letterboxed), as the paused player would show it. Drawn with
// QPainter, so the home circle shows its picture whatever draws the scene
// (OpenGL or Qt Quick's software renderer) and without waiting for the video
// item's first frame. Empty (transparent) until it has a picture.
class DashboardVideoStillFrame : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // Whether a picture has been handed over.
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    explicit DashboardVideoStillFrame(QQuickItem* parent = nullptr);

    bool hasPicture() const { return !m_picture.isNull(); }
    QImage picture() const { return m_picture; }
    void setPicture(const QImage& picture);

    void paint(QPainter* painter) override;

signals:
    void hasPictureChanged();

private:
    QImage m_picture;
};
