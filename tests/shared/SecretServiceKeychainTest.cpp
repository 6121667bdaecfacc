// The keychain against a real Secret Service: a private session bus with its
// own gnome-keyring, in a fresh home, started and stopped by this test.
#include "platform/LibsecretStore.h"
#include "shared/logging/LogCapture.h"
#include "shared/storage/KeychainHelper.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

class SecretServiceKeychain : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busDaemon.isEmpty() || keyring.isEmpty()) {
            skipReason = "dbus-daemon or gnome-keyring-daemon is not installed";
            return;
        }
        home = new testsupport::TemporaryHome;
        const QString runtime = home->path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

        bus = new QProcess;
        bus->start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus->waitForStarted() || !testsupport::waitUntil([] { return bus->canReadLine(); })) {
            skipReason = "the private session bus did not start";
            return;
        }
        const QByteArray address = bus->readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        // --unlock reads the new login keyring's password from standard input;
        // without it the keyring has no default collection and storing fails.
        keyringDaemon = new QProcess;
        keyringDaemon->start(keyring, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                       QStringLiteral("--components=secrets")});
        if (!keyringDaemon->waitForStarted()) {
            skipReason = "gnome-keyring-daemon did not start";
            return;
        }
        keyringDaemon->write("test-keyring-password");
        keyringDaemon->closeWriteChannel();

        QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("probe"));
        const bool ready = testsupport::waitUntil([&connection] {
            return connection.isConnected()
                && connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        });
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
        if (!ready)
            skipReason = "the keyring did not register org.freedesktop.secrets";
    }

    static void TearDownTestSuite()
    {
        for (QProcess* process : {keyringDaemon, bus}) {
            if (!process)
                continue;
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
            delete process;
        }
        keyringDaemon = nullptr;
        bus = nullptr;
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }

    static inline testsupport::TemporaryHome* home = nullptr;
    static inline QProcess* bus = nullptr;
    static inline QProcess* keyringDaemon = nullptr;
    static inline std::string skipReason;
};

TEST_F(SecretServiceKeychain, SavesReplacesAndLoadsThroughTheSecretService)
{
    LogCapture capture;
    KeychainHelper keychain;
    keychain.save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("first"));
    keychain.save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("second"));
    const QByteArray binary("\x00\x01\xfe\xff", 4);
    keychain.save(QStringLiteral("binary"), binary);

    // A fresh helper (and the raw store) read what the service holds.
    EXPECT_EQ(KeychainHelper().load(QStringLiteral("com.vuruvizid.installMarker")), QByteArray("second"));
    EXPECT_EQ(KeychainHelper().load(QStringLiteral("binary")), binary);
    EXPECT_FALSE(KeychainHelper().load(QStringLiteral("never.saved")).has_value());
    QString error;
    EXPECT_EQ(platform::LibsecretStore().lookup(QStringLiteral("com.vuruvizid.installMarker"), &error),
              QByteArray("second"));
    // The service answered, so nothing went to a fallback.
    EXPECT_FALSE(capture.contains(QStringLiteral("Keychain unavailable")));
}

TEST_F(SecretServiceKeychain, SecretsNeverReachTheDiskInTheClear)
{
    KeychainHelper keychain;
    keychain.save(QStringLiteral("accessToken"), QStringLiteral("plain-text-secret-4711"));
    KeychainHelper::forNonSecrets().save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("marker-4712"));
    ASSERT_EQ(keychain.load(QStringLiteral("accessToken")), QByteArray("plain-text-secret-4711"));

    QDirIterator files(home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray contents = file.readAll();
        EXPECT_FALSE(contents.contains("plain-text-secret-4711")) << qPrintable(file.fileName());
        EXPECT_FALSE(contents.contains("marker-4712")) << qPrintable(file.fileName());
    }
}

} // namespace
