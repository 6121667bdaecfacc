#include "shell/ShellFakes.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardPages.h"
#include "screens/dashboard/pages/DashboardView.h"
#include "security/MalwareScannerService.h"
#include "shared/storage/UserDefaults.h"
#include "shell/Vuruvizid.h"
#include "shell/context/AppContext.h"
#include "shell/terms/TermsGateModel.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <map>

namespace {

using namespace std::chrono_literals;

// The industry-standard antivirus test file, assembled at run time so that no
// copy of it lives in the repository.
QByteArray antivirusTestFile()
{
    return QByteArray("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + QByteArray("EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*");
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Every file below `root` but those in `leftOut`: path → SHA-256 of its bytes.
std::map<QString, QByteArray> manifest(const QString& root, const QStringList& leftOut)
{
    std::map<QString, QByteArray> files;
    QDirIterator walk(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (std::any_of(leftOut.begin(), leftOut.end(), [&](const QString& folder) { return path.startsWith(folder); }))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        files.emplace(QDir(root).relativeFilePath(path), hash.result());
    }
    return files;
}

// The real application in this process over a generated home: a user opens
// the dashboard, presses the scan button, watches the scan, reads the results
// and presses "Fix All Now".
class DashboardWindowEndToEnd : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    std::unique_ptr<Vuruvizid> application;
    QStringList junk;
    QString testFile;
    QString systemRoot;

    void SetUp() override
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-session-bus")).toUtf8());
        systemRoot = home.filePath(QStringLiteral("../system"));
        QDir().mkpath(systemRoot);
        qputenv("VURUVIZID_JUNK_SYSTEM_ROOT", systemRoot.toUtf8());
        UserDefaults::standard().setValue(TermsGateModel::acceptedVersionKey, TermsGateModel::currentTermsVersion);
        // The memory purge of the fix stays within a few MiB on a shared machine.
        UserDefaults::standard().setValue(QStringLiteral("MaximumMemoryPurgeBytes"), 4 * 1024 * 1024);
        generateHome();

        AppConfiguration configuration = AppConfiguration::builtIn();
        configuration.set(QStringLiteral("ACCOUNTSURL"), QStringLiteral("http://127.0.0.1:9"));
        configuration.set(QStringLiteral("MYACCOUNTURL"), QStringLiteral("https://my.example.test/account"));
        application = std::make_unique<Vuruvizid>(configuration, std::make_shared<FakeNotificationCenter>());
        registerDashboardPages(*application);
    }

    void TearDown() override
    {
        application.reset();
        qunsetenv("VURUVIZID_JUNK_SYSTEM_ROOT");
    }

    void generateHome()
    {
        junk << home.writeFile(QStringLiteral(".cache/google-chrome/Default/Cache/data_1"), randomBytes(40'000))
             << home.writeFile(QStringLiteral(".cache/mozilla/firefox/profile/cache2/entry"), randomBytes(30'000))
             << home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), QByteArray("thrown away\n").repeated(100));
        testFile = home.writeFile(QStringLiteral("Downloads/sample.com"), antivirusTestFile());
        QFile large(home.filePath(QStringLiteral("Videos/holiday.mkv")));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        large.resize(500'000'000);
        large.close();
        const QByteArray copy = randomBytes(300'000);
        const QStringList old{home.writeFile(QStringLiteral("Documents/tax-2019.ods"), QByteArray("old figures\n").repeated(50)),
                              home.writeFile(QStringLiteral("Documents/a/report.pdf"), copy),
                              home.writeFile(QStringLiteral("Pictures/report copy.pdf"), copy)};
        const time_t twoYearsAgo = time(nullptr) - 2 * 365 * 24 * 3600;
        for (const QString& path : old) {
            const utimbuf times{twoYearsAgo, twoYearsAgo};
            ::utime(path.toLocal8Bit().constData(), &times);
        }
        home.writeFile(QStringLiteral("Documents/letter.txt"), QByteArray("dear friend\n"));
    }

    QQuickWindow* window() const { return application->mainWindow(); }

    QQuickItem* item(const QString& name) const { return find(window()->contentItem(), name); }

    static QQuickItem* find(QQuickItem* root, const QString& name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }

    void click(QQuickItem* target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    void keepPicture(const QString& state)
    {
        testsupport::processEventsFor(800ms);
        const QDir screens(qEnvironmentVariable("TEST_BINARY_DIR") + QStringLiteral("/screens"));
        QDir().mkpath(screens.path());
        EXPECT_TRUE(window()->grabWindow().save(screens.filePath(QStringLiteral("dashboard-e2e-") + state + ".png")));
    }

    DashboardSharedViewModel& flow() const { return *application->dashboard().sharedViewModel(); }
};

TEST_F(DashboardWindowEndToEnd, ScanResultsFixAllNowAndFixed)
{
    ASSERT_TRUE(application->showMainWindow());
    QQuickItem* check = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (check = item(QStringLiteral("dashboardCallToAction"))) != nullptr; }, 20s));
    // The start-up chain installs the definitions from the build's feed; the
    // engine itself starts with the first scan.
    const QString definitions = home.filePath(QStringLiteral(".local/share/Redivodivi/definitions"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return QDirIterator(definitions, QDir::Files, QDirIterator::Subdirectories).hasNext(); }, 60s));
    testsupport::processEventsFor(300ms);
    keepPicture(QStringLiteral("home"));
    const QStringList applicationFolders{home.filePath(QStringLiteral(".local/share/Redivodivi")),
                                         home.filePath(QStringLiteral(".config")),
                                         home.filePath(QStringLiteral(".cache/google-chrome")),
                                         home.filePath(QStringLiteral(".cache/mozilla")),
                                         home.filePath(QStringLiteral(".local/share/Trash")),
                                         home.filePath(QStringLiteral(".local/state")),
                                         home.filePath(QStringLiteral(".cache/Vuruvizid")),
                                         testFile};
    const auto before = manifest(home.path(), applicationFolders);

    // Frames while the scan's progress floods in: the ring turns all the
    // time, so a long gap between two frames is a stalled window.
    QElapsedTimer clock;
    qint64 lastFrame = -1;
    qint64 worstFrame = 0;
    bool measuring = false;
    QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [&] {
        const qint64 now = clock.elapsed();
        if (measuring && lastFrame >= 0)
            worstFrame = std::max(worstFrame, now - lastFrame);
        lastFrame = now;
    });
    clock.start();

    click(check);
    ASSERT_TRUE(testsupport::waitUntil([&] { return item(QStringLiteral("dashboardScanRing")) != nullptr; }, 10s));
    measuring = true;
    double firstProgress = -1;
    double laterProgress = -1;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const double progress = flow().currentProgress();
            if (firstProgress < 0 && progress > 0)
                firstProgress = progress;
            if (progress > firstProgress && firstProgress > 0)
                laterProgress = progress;
            return flow().scanStatus() != ActionStatus::scanning && flow().scanStatus() != ActionStatus::idle;
        },
        180s));
    measuring = false;
    EXPECT_GT(laterProgress, firstProgress) << "the scan page's progress moved";
    ASSERT_EQ(flow().scanStatus(), ActionStatus::scanCompleted);
    std::printf("worst frame during the scan: %lld ms\n", static_cast<long long>(worstFrame));

    QQuickItem* fixAll = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (fixAll = item(QStringLiteral("fixFooterButton"))) != nullptr; }, 10s));
    ASSERT_EQ(fixAll->property("title").toString(), QStringLiteral("Fix All Now"));
    keepPicture(QStringLiteral("results"));

    click(fixAll);
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().scanStatus() == ActionStatus::fixCompleted
                                                    || flow().scanStatus() == ActionStatus::fixFailed; }, 180s));
    ASSERT_EQ(flow().scanStatus(), ActionStatus::fixCompleted);
    ASSERT_TRUE(testsupport::waitUntil([&] { return item(QStringLiteral("fixFooterButton"))->property("title")
                                                    == QStringLiteral("Scan Again"); }));
    keepPicture(QStringLiteral("fixed"));

    // The junk is gone, the test file is in quarantine, everything else is byte-identical.
    for (const QString& path : junk)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFile::exists(testFile));
    EXPECT_TRUE(QDirIterator(home.filePath(QStringLiteral(".local/share/Redivodivi/quarantine")), QDir::Files,
                             QDirIterator::Subdirectories)
                    .hasNext())
        << "nothing in the quarantine folder";
    EXPECT_EQ(manifest(home.path(), applicationFolders), before);

    // The history file holds the three fixed steps.
    testsupport::processEventsFor(500ms);
    QFile history(home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json")));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QJsonArray steps = QJsonDocument::fromJson(history.readAll()).object().value(QStringLiteral("steps")).toArray();
    ASSERT_EQ(steps.size(), 3);
    for (const QJsonValue& entry : steps)
        EXPECT_EQ(entry.toObject().value(QStringLiteral("state")).toString(), QStringLiteral("completed"))
            << QJsonDocument(entry.toObject()).toJson().toStdString();
    const QJsonObject security = steps[2].toObject()["data"].toObject()["security"].toObject()["_0"].toObject();
    EXPECT_EQ(security.value(QStringLiteral("quarantined")).toInt(), 1);
    EXPECT_TRUE(application->qmlWarnings().isEmpty()) << qPrintable(application->qmlWarnings().join('\n'));
}

} // namespace
