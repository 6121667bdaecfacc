#pragma once

#include <QImage>
#include <QQmlApplicationEngine>
#include <QStringList>

#include <memory>

class DetailsPopoverVM;
class QQuickItem;
class QQuickWindow;

// The gallery window with its sample data, and everything a caller needs to
// check it: the QML warnings it produced, a settled picture, its probe items.
class GalleryScene {
public:
    GalleryScene();
    ~GalleryScene();

    // Loads the window; false when it could not be created.
    bool load();
    QQuickWindow* window() const;
    // Every warning the QML engine reported since the scene was made.
    QStringList warnings() const { return m_warnings; }
    // Lets animations and deferred loads settle, then takes the window's picture.
    QImage settledImage();
    // A named item of the scene, or null.
    QQuickItem* item(const QString& objectName) const;

private:
    static QQuickItem* findItem(QQuickItem* root, const QString& objectName);

    QQmlApplicationEngine m_engine;
    std::unique_ptr<DetailsPopoverVM> m_details;
    QStringList m_warnings;
};
