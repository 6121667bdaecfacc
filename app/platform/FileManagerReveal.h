#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Shows an item in the desktop's file manager: the freedesktop FileManager1
// service opens the folder that holds it with the item selected. Where no file
// manager answers, the folder that holds the item is opened instead, never
// the item itself: opening a file would run or load it, which a click on a
// path in a cleanup review must never do.
class FileManagerReveal : public QObject {
    Q_OBJECT

public:
    enum class Outcome { shownByFileManager, openedParentFolder, failed };
    // Opens a folder the desktop's way (QDesktopServices in the application).
    using FolderOpener = std::function<bool(const QUrl& folder)>;

    explicit FileManagerReveal(FolderOpener openFolder, QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    // Returns at once; `revealed` tells how it went. `path` is absolute.
    void reveal(const QString& path);

    // The folder that holds `path` (a trailing "/" ignored), as a file URL.
    static QUrl parentFolder(const QString& path);

signals:
    void revealed(const QString& path, FileManagerReveal::Outcome outcome);

private:
    void fallBack(const QString& path);

    FolderOpener m_openFolder;
    QDBusConnection m_bus;
};
