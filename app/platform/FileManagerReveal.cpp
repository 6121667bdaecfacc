/*
 * Asks the session bus FileManager1 service to show an item; when there is no bus or the reply is
 * an error, it opens the parent folder through the injected opener instead. Either way the result
 * arrives through the revealed signal.
 */
#include "platform/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// A file manager that hangs must not keep the fallback waiting for long.
constexpr int showItemsTimeoutMs = 3000;

} // namespace

FileManagerReveal::FileManagerReveal(FolderOpener openFolder, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_openFolder(std::move(openFolder))
    , m_bus(std::move(bus))
{
}

QUrl FileManagerReveal::parentFolder(const QString& path)
{
    // cleanPath drops a trailing slash, so "/a/b/" gives the folder "/a" rather than "/a/b".
    QString cleaned = QDir::cleanPath(path);
    const QString folder = QFileInfo(cleaned).path();
    return QUrl::fromLocalFile(folder);
}

void FileManagerReveal::reveal(const QString& path)
{
    if (!m_bus.isConnected()) {
        fallBack(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, sent empty here.
    call << QStringList{QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, showItemsTimeoutMs), this);
    // The watcher is a child of this object; a reply that times out comes back as an error and so
    // also leads to the fallback.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError()) {
            fallBack(path);
            return;
        }
        emit revealed(path, Outcome::shownByFileManager);
    });
}

void FileManagerReveal::fallBack(const QString& path)
{
    // Without an opener the outcome is failed.
    const bool opened = m_openFolder && m_openFolder(parentFolder(path));
    emit revealed(path, opened ? Outcome::openedParentFolder : Outcome::failed);
}
