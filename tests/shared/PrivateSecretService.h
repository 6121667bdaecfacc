#pragma once

// A real Secret Service for one test program: a private session bus with its
// own gnome-keyring, in a fresh home, started and stopped with this object.
// libsecret keeps one connection per process, so each program starts one.
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <string>

class PrivateSecretService {
public:
    // unlocked: a login keyring made and unlocked at start, the default
    // collection. none: a daemon without any keyring, which would ask a person
    // to create one before it stores anything.
    enum class Keyring { unlocked, none };

    explicit PrivateSecretService(Keyring keyring)
    {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringExecutable = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busDaemon.isEmpty() || keyringExecutable.isEmpty()) {
            m_skipReason = "dbus-daemon or gnome-keyring-daemon is not installed";
            return;
        }
        const QString runtime = m_home.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

        m_bus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !testsupport::waitUntil([this] { return m_bus.canReadLine(); })) {
            m_skipReason = "the private session bus did not start";
            return;
        }
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // --unlock reads the new login keyring's password from standard input;
        // without it the keyring has no default collection.
        QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (keyring == Keyring::unlocked)
            arguments << QStringLiteral("--unlock");
        m_keyringDaemon.start(keyringExecutable, arguments);
        if (!m_keyringDaemon.waitForStarted()) {
            m_skipReason = "gnome-keyring-daemon did not start";
            return;
        }
        if (keyring == Keyring::unlocked)
            m_keyringDaemon.write("test-keyring-password");
        m_keyringDaemon.closeWriteChannel();

        QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("probe"));
        const bool ready = testsupport::waitUntil([&connection] {
            return connection.isConnected()
                && connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        });
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
        if (!ready)
            m_skipReason = "the keyring did not register org.freedesktop.secrets";
    }

    ~PrivateSecretService()
    {
        for (QProcess* process : {&m_keyringDaemon, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
    }

    const std::string& skipReason() const { return m_skipReason; }
    const testsupport::TemporaryHome& home() const { return m_home; }

private:
    testsupport::TemporaryHome m_home;
    QProcess m_bus;
    QProcess m_keyringDaemon;
    std::string m_skipReason;
};
