/*
 * Runs FileManagerReveal against a private session bus. Each test starts its own dbus-daemon, and
 * the first test exports a fake file manager under the reveal's service name and object path. The
 * reveal connects to that bus as a client and is given a callback that records folders instead of
 * opening them. The tests check which side was reached: the file manager gets the file's URL, or
 * the callback gets the parent folder. Both connections are named so that TearDown can drop them
 * before it kills the daemon.
 */
#include "platform/dbus/FileManagerReveal.h"

#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The desktop's file manager on a private session bus: it keeps the items
// it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Every URI from every ShowItems call, in arrival order; the tests wait on this list becoming
    // non-empty.
    QStringList shown;

public slots:
    // The second string argument is ignored; only the URIs are compared.
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

class FileManagerRevealTest : public testing::Test {
protected:
    void SetUp() override
    {
        // --nofork keeps the daemon as this QProcess's own child, so kill() ends it;
        // --print-address writes the bus address as the first line of its standard output.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // Blocks until that address line arrives, so the tests never connect before the bus
        // exists.
        ASSERT_TRUE(daemon.waitForReadyRead(testsupport::patienceMs()));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        // Qt keeps named connections in a process-wide registry, and connectToBus with a name
        // already in use returns the old connection. Dropping both names here lets the next test
        // reach its own new daemon rather than this dead one.
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-server"));
        daemon.kill();
        daemon.waitForFinished();
    }

    // The lambda captures this, so any fallback folder is appended to openedFolders.
    FileManagerReveal makeReveal()
    {
        return FileManagerReveal(QDBusConnection::connectToBus(address, QStringLiteral("reveal-client")),
                                 [this](const QUrl& folder) { openedFolders << folder; });
    }

    QProcess daemon;
    QString address;
    QList<QUrl> openedFolders;
};

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheFileItself)
{
    QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("reveal-server"));
    FakeFileManager fileManager;
    // ExportAllSlots makes ShowItems callable over the bus.
    ASSERT_TRUE(server.registerObject(QString::fromLatin1(FileManagerReveal::objectPath), &fileManager,
                                      QDBusConnection::ExportAllSlots));
    // Claiming the well-known name is what makes a file manager present; the next test omits this
    // step.
    ASSERT_TRUE(server.registerService(QString::fromLatin1(FileManagerReveal::service)));

    FileManagerReveal reveal = makeReveal();
    // The space and angle brackets test the encoding: they must arrive as %20, %3C and %3E in the
    // file URL.
    ASSERT_TRUE(reveal.reveal(QStringLiteral("/home/ada/Documents/report <1>.pdf")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QStringList{QStringLiteral("file:///home/ada/Documents/report%20%3C1%3E.pdf")});
    // Waits briefly so a late fallback to the folder would still be caught.
    testsupport::processEventsFor(50ms);
    EXPECT_TRUE(openedFolders.isEmpty());
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerOnlyTheParentFolderOpens)
{
    // No service is registered, yet reveal still reports true; the fallback callback is what gets
    // called.
    FileManagerReveal reveal = makeReveal();
    ASSERT_TRUE(reveal.reveal(QStringLiteral("/home/ada/Downloads/setup.sh")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !openedFolders.isEmpty(); }));
    EXPECT_EQ(openedFolders, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/ada/Downloads"))});
}

TEST_F(FileManagerRevealTest, NothingIsAskedForARelativeOrEmptyPath)
{
    FileManagerReveal reveal = makeReveal();
    // Both the empty path and the relative path are refused outright, and the callback never
    // fires.
    EXPECT_FALSE(reveal.reveal(QString()));
    EXPECT_FALSE(reveal.reveal(QStringLiteral("Downloads/setup.sh")));
    testsupport::processEventsFor(50ms);
    EXPECT_TRUE(openedFolders.isEmpty());
}

} // namespace

#include "FileManagerRevealTest.moc"
