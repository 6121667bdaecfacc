#pragma once

#include "shared/async/TaskHandle.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The thumbnail of a file, drawn scaled to fill its frame and clipped to
// continuous corners. It asks the application's thumbnail service, which
// decodes off the main thread within its size and memory limits; until an
// image comes, and whenever none can be made (no such file, not a picture,
// too large, gone meanwhile), `hasImage` is false and the screen shows its
// own placeholder there. The path is only ever handed to that service.
class FileThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // The file's absolute path, as plain text; empty asks for nothing.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // Corner radius of the clip; 0 draws square corners.
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)
    // A request for the current path has not answered yet.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit FileThumbnail(QQuickItem* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool hasImage() const { return !m_image.isNull(); }
    bool isLoading() const { return m_isLoading; }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void cornerRadiusChanged();
    void hasImageChanged();
    void isLoadingChanged();

protected:
    void componentComplete() override;

private:
    void request();
    void setImage(QImage image);
    void setLoading(bool loading);

    QString m_path;
    double m_cornerRadius = 0;
    QImage m_image;
    bool m_isLoading = false;
    // One run per request: one whose path changed meanwhile is dropped when it answers.
    TaskHandle m_requests;
};
