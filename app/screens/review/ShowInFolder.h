#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class FileManagerReveal;

// "Show in folder" for a review's rows: the desktop's file manager shows the
// file selected; without one the folder that holds it opens, never the file.
class ShowInFolder : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The menu item that does it, in the desktop's words.
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit ShowInFolder(QObject* parent = nullptr);
    ~ShowInFolder() override;

    static QString title();
    Q_INVOKABLE void reveal(const QString& path);

private:
    FileManagerReveal* m_reveal;
};
