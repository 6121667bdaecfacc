/*
 * Runs the local-socket server that the first instance listens on, and the client call that a
 * second instance uses to pass on a redirect address. The server makes an owner-only folder,
 * clears a leftover socket file and then listens. Each connection carries one newline-ended
 * address, which is parsed and emitted as redirectReceived.
 */
#include "account/SignInRedirectChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

bool makePrivateFolder(const QString& folder)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    // Only the user may enter it, whatever the umask made of it.
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

SignInRedirectChannel::SignInRedirectChannel(QObject* parent)
    : QObject(parent)
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("SignInRedirectChannel")))
{
    // UserAccessOption limits the socket file to the user who runs the server.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SignInRedirectChannel::takeConnection);
}

QString SignInRedirectChannel::defaultSocketPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/com.vuruvizid.Vuruvizid/sign-in-redirect");
}

bool SignInRedirectChannel::listen(const QString& socketPath)
{
    if (!makePrivateFolder(QFileInfo(socketPath).absolutePath())) {
        m_logger.error(QStringLiteral("Cannot make the folder of the sign-in socket"));
        return false;
    }
    if (QFileInfo::exists(socketPath)) {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        // An answer within 500 ms means another instance is listening. No answer means the file is
        // stale, and it is removed so that listen can bind.
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(socketPath);
    }
    if (!m_server.listen(socketPath)) {
        m_logger.error(QStringLiteral("Cannot listen for sign-in redirects: %1").arg(m_server.errorString()));
        return false;
    }
    return true;
}

bool SignInRedirectChannel::forward(const QUrl& redirect, const QString& socketPath, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The newline ends the message; the reader waits for it before parsing.
    const QByteArray message = redirect.toEncoded() + '\n';
    // A message over maximumMessageBytes is not sent at all.
    if (message.size() > maximumMessageBytes)
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // Waiting for the disconnect lets the data leave before a second instance exits.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void SignInRedirectChannel::takeConnection()
{
    // Drains every pending connection, since one signal may announce several.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Without a full line it waits for more data, unless the partial line is already over
            // the limit.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumMessageBytes) {
                    m_logger.error(QStringLiteral("Dropped an oversized message on the sign-in socket"));
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(maximumMessageBytes).trimmed();
            // Each connection carries one line: the socket is closed once its line is read, and it
            // is deleted on disconnect.
            socket->disconnectFromServer();
            const QUrl redirect = QUrl::fromEncoded(line, QUrl::StrictMode);
            if (!redirect.isValid()) {
                m_logger.error(QStringLiteral("Dropped a message on the sign-in socket that is not an address"));
                return;
            }
            emit redirectReceived(redirect);
        });
    }
}
