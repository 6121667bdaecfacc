#include "platform/FileManagerReveal.h"

#include "support/QtTestLoop.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Stands in for the desktop's file manager on a private bus and keeps what it
// was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

class FileManagerRevealTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_daemon = new QProcess;
        s_daemon->start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(s_daemon->waitForStarted());
        ASSERT_TRUE(s_daemon->waitForReadyRead(5000));
        s_address = QString::fromUtf8(s_daemon->readLine().trimmed());
    }

    static void TearDownTestSuite()
    {
        s_daemon->kill();
        s_daemon->waitForFinished();
        delete s_daemon;
    }

    QDBusConnection bus(const QString& name) const { return QDBusConnection::connectToBus(s_address, name); }

    // Reveals `path` and returns the outcome and the folder the fallback opened.
    std::pair<std::optional<FileManagerReveal::Outcome>, QUrl> reveal(const QDBusConnection& connection,
                                                                        const QString& path, bool openerWorks = true)
    {
        QUrl opened;
        FileManagerReveal reveal(
            [&](const QUrl& folder) {
                opened = folder;
                return openerWorks;
            },
            connection);
        std::optional<FileManagerReveal::Outcome> outcome;
        QObject::connect(&reveal, &FileManagerReveal::revealed,
                         [&](const QString&, FileManagerReveal::Outcome result) { outcome = result; });
        reveal.reveal(path);
        testsupport::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10));
        return {outcome, opened};
    }

    static inline QProcess* s_daemon = nullptr;
    static inline QString s_address;
};

} // namespace

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheItemItself)
{
    QDBusConnection service = bus(QStringLiteral("fake-file-manager"));
    ASSERT_TRUE(service.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    const auto [outcome, opened] = reveal(bus(QStringLiteral("client")), QStringLiteral("/home/me/My Movies/trip #1.mov"));
    EXPECT_EQ(outcome, FileManagerReveal::Outcome::shownByFileManager);
    EXPECT_EQ(manager.shown, QStringList{QStringLiteral("file:///home/me/My%20Movies/trip%20%231.mov")});
    EXPECT_TRUE(opened.isEmpty());

    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
}

// Without a file manager only the folder that holds the item is opened: the
// item itself, which may be a program or a document, never is.
TEST_F(FileManagerRevealTest, WithoutAFileManagerOnlyTheParentFolderOpens)
{
    struct Case {
        QString path;
        QString folder;
    };
    const std::vector<Case> cases{
        {QStringLiteral("/home/me/Movies/trip.mov"), QStringLiteral("/home/me/Movies")},
        {QStringLiteral("/home/me/run.sh"), QStringLiteral("/home/me")},
        {QStringLiteral("/home/me/Photos.app/"), QStringLiteral("/home/me")},
    };
    for (const Case& c : cases) {
        const auto [outcome, opened] = reveal(bus(QStringLiteral("lonely")), c.path);
        EXPECT_EQ(outcome, FileManagerReveal::Outcome::openedParentFolder) << c.path.toStdString();
        EXPECT_EQ(opened, QUrl::fromLocalFile(c.folder)) << c.path.toStdString();
    }
    const auto [noBus, folder] = reveal(QDBusConnection(QStringLiteral("never-connected")), QStringLiteral("/a/b"));
    EXPECT_EQ(noBus, FileManagerReveal::Outcome::openedParentFolder);
    EXPECT_EQ(folder, QUrl::fromLocalFile(QStringLiteral("/a")));
    const auto [failed, ignored] = reveal(bus(QStringLiteral("lonely")), QStringLiteral("/a/b"), false);
    EXPECT_EQ(failed, FileManagerReveal::Outcome::failed);
}

#include "FileManagerRevealTest.moc"
