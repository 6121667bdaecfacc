#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A picture of the clip filling a circle the size of the item, cropped
// (never letterboxed): the still first picture on the home page, the playing
// clip's pictures on the scan page. Drawn with QPainter, so the home circle
// shows its picture whatever draws the scene (OpenGL or Qt Quick's software
// renderer), and cut to the circle without a mask drawn into a layer of its
// own. Empty (transparent) until it has a picture.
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
    // Another picture was handed over.
    void pictureChanged();

private:
    QImage m_picture;
};
