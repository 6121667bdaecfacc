/*
 * Runs platform::FreedesktopNotifications against a fake org.freedesktop.Notifications service on
 * a private dbus-daemon that the fixture starts for each test. The fixture reads the daemon's
 * address and registers the fake on its own named connection and thread; the client then connects
 * to the same address as "client". Client calls land in the fake's slots, which write into a
 * mutex-guarded ServerRecord that the test reads. Signals the test emits through the fake's
 * connection come back to the client as Qt signals. TearDown takes these down in the reverse
 * order.
 */
#include "platform/dbus/FreedesktopNotifications.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

// What the desktop's notification service was asked; shared across threads.
struct ServerRecord {
    // Guards every field, because the fake's slots write from the server thread while the test
    // reads from the main thread.
    std::mutex mutex;
    QString title;
    QStringList actions;
    QList<uint> closedIds;
};

// A notification service on the private bus. It lives on a thread of its own,
// since the client's calls block the main thread until answered.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    FakeNotificationServer(ServerRecord& record)
        : m_record(record)
    {
    }

public slots:
    // Follows the Notify argument order of the freedesktop notification interface and keeps only
    // the summary (the fourth argument) and the action list. Every call answers with id 42, which
    // the tests expect back.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&,
                const QStringList& actions, const QVariantMap&, int)
    {
        std::lock_guard lock(m_record.mutex);
        m_record.title = summary;
        m_record.actions = actions;
        return 42;
    }
    void CloseNotification(uint id)
    {
        std::lock_guard lock(m_record.mutex);
        m_record.closedIds.append(id);
    }
    // Lists actions among the capabilities the client may ask for.
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    ServerRecord& m_record;
};

class PrivateSessionBus : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    QProcess daemon;
    QString address;
    ServerRecord record;
    QThread serverThread;
    FakeNotificationServer* server = nullptr;

    void SetUp() override
    {
        // --nofork keeps the daemon a direct child of QProcess so terminate() stops it, and
        // --print-address writes the bus address as its first line of output.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon.waitForReadyRead(testsupport::patienceMs()));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        // The thread is started and the object moved to it before anything connects, so the
        // connection and the export happen on the server thread. The blocking queued call waits
        // until that is done.
        serverThread.start();
        server = new FakeNotificationServer(record);
        server->moveToThread(&serverThread);
        // Set inside the queued lambda. Because the call blocks, it is read only after the lambda
        // has run.
        std::atomic<bool> registered = false;
        QMetaObject::invokeMethod(server, [this, &registered] {
            QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-notification-server"));
            bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), server,
                               QDBusConnection::ExportAllSlots);
            bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
            registered = true;
        }, Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
    }

    void TearDown() override
    {
        // The server's connection is closed and the object deleted on their own thread before that
        // thread stops. Only after that are the client connection and the daemon taken down.
        QMetaObject::invokeMethod(server, [this] {
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
            delete server;
        }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon.terminate();
        daemon.waitForFinished(5000);
    }

    // Sends a D-Bus signal from the fake's path and interface, as the real service would, over the
    // server's named connection on the server thread.
    void emitFromServer(const QString& signal, const QVariantList& arguments)
    {
        QMetaObject::invokeMethod(server, [signal, arguments] {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                              QStringLiteral("org.freedesktop.Notifications"),
                                                              signal);
            message.setArguments(arguments);
            QDBusConnection(QStringLiteral("fake-notification-server")).send(message);
        }, Qt::BlockingQueuedConnection);
    }
};

TEST_F(PrivateSessionBus, ShowsNoticesWithButtonsAndReportsAnswers)
{
    platform::FreedesktopNotifications notifications(QDBusConnection::connectToBus(address, QStringLiteral("client")));
    EXPECT_TRUE(notifications.isAvailable());

    QString error;
    const auto id = notifications.show(QStringLiteral("Feeling Slow?"), QStringLiteral("body"),
                                       {{QStringLiteral("performance"), QStringLiteral("Check Performance")}}, &error);
    ASSERT_TRUE(id) << qPrintable(error);
    EXPECT_EQ(*id, 42u);
    {
        std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.title, QStringLiteral("Feeling Slow?"));
        // The client sends a default action with an empty label ahead of the button, then each
        // button as a key followed by its label.
        EXPECT_EQ(record.actions, (QStringList{QStringLiteral("default"), QString(), QStringLiteral("performance"),
                                               QStringLiteral("Check Performance")}));
    }

    QSignalSpy actions(&notifications, &platform::DesktopNotificationPresenter::actionInvoked);
    QSignalSpy dismissed(&notifications, &platform::DesktopNotificationPresenter::dismissed);
    emitFromServer(QStringLiteral("ActionInvoked"), {uint(42), QStringLiteral("performance")});
    // Both signals carry id 42, the id the fake handed out, so the client can match them to its
    // notice.
    emitFromServer(QStringLiteral("NotificationClosed"), {uint(42), uint(2)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return actions.count() == 1 && dismissed.count() == 1; }));
    // Argument 1 of actionInvoked is the action key, not the label.
    EXPECT_EQ(actions[0][1].toString(), QStringLiteral("performance"));

    notifications.close(42);
    // The close call reaches the fake asynchronously, so the test waits for the record instead of
    // reading it at once.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        std::lock_guard lock(record.mutex);
        return record.closedIds == QList<uint>{42};
    }));
}

TEST(FreedesktopNotifications, WithoutABusNothingShows)
{
    // A bus address with no socket behind it, so the connection never comes up. isAvailable is
    // then false, and show fails with an error message instead of returning an id.
    platform::FreedesktopNotifications notifications(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
    EXPECT_FALSE(notifications.isAvailable());
    QString error;
    EXPECT_FALSE(notifications.show(QStringLiteral("t"), QStringLiteral("b"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

#include "FreedesktopNotificationsTest.moc"
