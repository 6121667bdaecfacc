#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The thumbnail of a file in a review row or preview, drawn scaled to fill
// its frame. It asks the application's thumbnail service, which decodes off
// the main thread within its size limits; until an image comes (or when none
// can be made) `hasImage` is false and the row shows its own picture.
class ReviewThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // The file's absolute path; empty asks for nothing.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)

public:
    explicit ReviewThumbnail(QQuickItem* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path);
    bool hasImage() const { return !m_image.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void hasImageChanged();

protected:
    void componentComplete() override;

private:
    void request();
    void setImage(QImage image);

    QString m_path;
    QImage m_image;
    // A request whose path changed meanwhile is dropped when it answers.
    quint64 m_generation = 0;
};
