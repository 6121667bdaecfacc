/*
 * Gives QML rows a "show in folder" action: the title for its menu item, and reveal(), which hands
 * the path to a FileManagerReveal built once per object.
 */
#include "ShowInFolder.h"

#include "platform/FileManagerReveal.h"
#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>
#include <QDesktopServices>

ShowInFolder::ShowInFolder(QObject* parent)
    : QObject(parent)
    , m_reveal(new FileManagerReveal([](const QUrl& folder) { return QDesktopServices::openUrl(folder); },
                                     QDBusConnection::sessionBus(), this))
{
}

ShowInFolder::~ShowInFolder() = default;

QString ShowInFolder::title()
{
    return QCoreApplication::translate("CleanupReview", onLinux(QStringLiteral("Show in Finder")).toUtf8().constData());
}

void ShowInFolder::reveal(const QString& path)
{
    m_reveal->reveal(path);
}
