#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Shows a file selected in its folder in the desktop's file manager, through
// org.freedesktop.FileManager1.ShowItems on the session bus. When no file
// manager answers (none installed, the call fails), `openFolder` is handed
// the file's parent folder: never the file itself, which the desktop would
// open with its application, or run. The call does not wait for the file
// manager; the fallback runs once its answer (or error) arrives.
class FileManagerReveal : public QObject {
    Q_OBJECT

public:
    using OpenFolder = std::function<void(const QUrl& folder)>;

    static constexpr const char* service = "org.freedesktop.FileManager1";
    static constexpr const char* objectPath = "/org/freedesktop/FileManager1";
    static constexpr int callTimeoutMs = 5000;

    FileManagerReveal(QDBusConnection bus, OpenFolder openFolder, QObject* parent = nullptr);

    // False, asking nothing, for an empty or relative path.
    bool reveal(const QString& absolutePath);

    // The folder that holds `absolutePath`, as a file URL.
    static QUrl parentFolder(const QString& absolutePath);

private:
    QDBusConnection m_bus;
    OpenFolder m_openFolder;
};
