#pragma once

#include "shared/logging/UnifiedLogger.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QUrl>

// How a sign-in redirect reaches the running application. The browser opens
// the redirect address through the desktop's scheme handler, which starts a
// second instance with the address; that instance forwards it here over a
// local socket and exits. The socket is a file in the user's runtime folder
// (never the abstract namespace, which any local user could reach), in a
// folder of its own that only the user may enter.
class SignInRedirectChannel final : public QObject {
    Q_OBJECT

public:
    // One redirect is at most this long; anything longer is dropped.
    static constexpr qint64 maximumMessageBytes = 8 * 1024;

    explicit SignInRedirectChannel(QObject* parent = nullptr);

    // $XDG_RUNTIME_DIR/com.vuruvizid.Vuruvizid/sign-in-redirect, or Qt's
    // private runtime folder when the variable is unset.
    static QString defaultSocketPath();

    // Starts listening; false when another instance already listens there.
    // A socket file nobody answers on is a leftover and is replaced.
    bool listen(const QString& socketPath = defaultSocketPath());
    // Hands `redirect` to the instance listening at `socketPath`; false when
    // none took it within the time limit.
    static bool forward(const QUrl& redirect, const QString& socketPath = defaultSocketPath(), int timeoutMs = 3000);

signals:
    void redirectReceived(const QUrl& redirect);

private:
    void takeConnection();

    QLocalServer m_server;
    UnifiedLogger m_logger;
};
