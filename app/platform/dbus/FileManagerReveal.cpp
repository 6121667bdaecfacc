/*
 * Asks the file manager, over D-Bus, to show a file selected. If there is no bus connection, or
 * the asynchronous call returns an error or times out, the optional callback opens the parent
 * folder instead.
 */
#include "platform/dbus/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>

FileManagerReveal::FileManagerReveal(QDBusConnection bus, OpenFolder openFolder, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_openFolder(std::move(openFolder))
{
}

QUrl FileManagerReveal::parentFolder(const QString& absolutePath)
{
    return QUrl::fromLocalFile(QFileInfo(QDir::cleanPath(absolutePath)).absolutePath());
}

bool FileManagerReveal::reveal(const QString& absolutePath)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return false;
    const QUrl folder = parentFolder(absolutePath);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(service), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, left empty here.
    call << QStringList{QUrl::fromLocalFile(QDir::cleanPath(absolutePath)).toString(QUrl::FullyEncoded)} << QString();
    if (!m_bus.isConnected()) {
        if (m_openFolder)
            m_openFolder(folder);
        return true;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    // The watcher removes itself once the reply arrives; a successful reply does nothing more.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, folder](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError() && m_openFolder)
            m_openFolder(folder);
    });
    return true;
}
