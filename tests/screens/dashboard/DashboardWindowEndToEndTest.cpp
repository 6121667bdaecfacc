#include "support/fakes/ShellFakes.h"
#include "support/window/ShellHarness.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/cleanup/CleanupSectionInstaller.h"
#include "screens/dashboard/pages/DashboardSectionInstaller.h"
#include "screens/dashboard/pages/DashboardView.h"
#include "security/MalwareScannerService.h"
#include "shared/storage/UserDefaults.h"
#include "app/Vuruvizid.h"
#include "app/context/AppContext.h"
#include "shell/terms/TermsGateModel.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"
#include "support/window/Pictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <cstdio>
#include <map>

namespace {

using namespace std::chrono_literals;

// Whether Qt's media backend is loaded into this process: a video item or a
// player loads it, with FFmpeg's libraries under it.
bool mediaBackendLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libffmpegmediaplugin");
}

// Whether a thread of the video decoder runs in this process: the backend
// names its threads, and they exist from the first player on.
bool videoDecoderRuns()
{
    const QStringList decoderThreads{QStringLiteral("Demuxer"), QStringLiteral("VideoDecoderThr")};
    for (const QFileInfo& task : QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(task.filePath() + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly) && decoderThreads.contains(QString::fromUtf8(name.readAll().trimmed())))
            return true;
    }
    return false;
}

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

// The intervals between the window's swapped frames, taken where the frame
// is swapped (the render thread, when Qt renders on one). The scan page's ring
// turns all the time, so a long interval is a window that stalled.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow* window)
    {
        m_clock.start();
        m_connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { frameSwapped(); },
                                        Qt::DirectConnection);
    }
    ~FrameClock() { QObject::disconnect(m_connection); }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Measures from the next frame on.
    void start()
    {
        m_lastFrame = -1;
        m_measuring = true;
    }
    // Starts over: the intervals so far are forgotten.
    void restart()
    {
        m_worst = 0;
        m_frames = 0;
        start();
    }
    // Stops measuring (the test's own picture grabs stall the window on purpose).
    void pause() { m_measuring = false; }
    qint64 worstInterval() const { return m_worst; }
    int count() const { return m_frames; }

private:
    void frameSwapped()
    {
        const qint64 now = m_clock.elapsed();
        if (!m_measuring)
            return;
        const qint64 last = m_lastFrame.exchange(now);
        if (last < 0)
            return;
        ++m_frames;
        qint64 worst = m_worst;
        while (now - last > worst && !m_worst.compare_exchange_weak(worst, now - last)) {
        }
    }

    QElapsedTimer m_clock;
    QMetaObject::Connection m_connection;
    std::atomic<bool> m_measuring{false};
    std::atomic<qint64> m_lastFrame{-1};
    std::atomic<qint64> m_worst{0};
    std::atomic<int> m_frames{0};
};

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
        auto dashboard = makeDashboardSection();
        dashboardSection = dashboard.get();
        application->install(std::move(dashboard));
        application->install(makeCleanupSection());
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

    // The item's text, or an empty one while the item does not exist.
    QString itemProperty(const QString& name, const char* property) const
    {
        QQuickItem* found = item(name);
        return found ? found->property(property).toString() : QString();
    }

    static QQuickItem* find(QQuickItem* root, const QString& name) { return ShellHarness::find(root, name); }

    // Looked up right before the click: a page the shell builds again (the
    // home page is, once the start-up chain has settled) leaves no stale item.
    void click(const QString& name)
    {
        QQuickItem* target = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (target = item(name)) != nullptr && target->isVisible(); }))
            << name.toStdString();
        clickWhenSettled(*window(), target);
    }

    void keepPicture(const QString& state)
    {
        testsupport::processEventsFor(800ms);
        keepPictureNow(state);
    }

    void keepPictureNow(const QString& state)
    {
        testsupport::keepPicture(*window(), QStringLiteral("dashboard-e2e-") + state);
    }

    DashboardSharedViewModel& flow() const { return *dashboardSection->viewModel()->sharedViewModel(); }

    DashboardSectionInstaller* dashboardSection = nullptr;
};

TEST_F(DashboardWindowEndToEnd, ScanResultsFixAllNowAndFixed)
{
    ASSERT_TRUE(application->showMainWindow());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return item(QStringLiteral("dashboardHomePage"))
                   && itemProperty(QStringLiteral("dashboardCallToAction"), "title") == QStringLiteral("Check My Computer");
        }));
    const QPointer<QQuickItem> homePage = item(QStringLiteral("dashboardHomePage"));
    // The start-up chain installs the definitions from the build's feed; the
    // engine itself starts with the first scan.
    const QString definitions = home.filePath(QStringLiteral(".local/share/Redivodivi/definitions"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return QDirIterator(definitions, QDir::Files, QDirIterator::Subdirectories).hasNext(); }));
    keepPicture(QStringLiteral("home"));
    // The home circle stands still on the shipped picture: no media backend
    // and no decoder until the clip plays.
    EXPECT_FALSE(mediaBackendLoaded());
    EXPECT_FALSE(videoDecoderRuns());
    // Built once: a second home page would start the section over and lose a
    // click meant for the first.
    EXPECT_EQ(item(QStringLiteral("dashboardHomePage")), homePage.data());
    // What the application and the libraries under it keep for themselves
    // may change freely: its data and settings, and the cache folder, where
    // Qt and Mesa keep compiled QML and shaders beside the junk (the junk is
    // checked on its own below).
    const QStringList applicationFolders{home.filePath(QStringLiteral(".local/share/Redivodivi")),
                                         home.filePath(QStringLiteral(".config")),
                                         home.filePath(QStringLiteral(".cache")),
                                         home.filePath(QStringLiteral(".local/share/Trash")),
                                         home.filePath(QStringLiteral(".local/state")),
                                         testFile};
    const auto before = manifest(home.path(), applicationFolders);

    FrameClock frames(window());
    click(QStringLiteral("dashboardCallToAction"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return item(QStringLiteral("dashboardScanPage")) != nullptr; }));
    frames.start();
    // The page's own title follows the flow: "Analyzing <area> N%".
    QStringList titles;
    qint64 pageArrival = 0;
    double firstProgress = -1;
    double laterProgress = -1;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QString title = itemProperty(QStringLiteral("dashboardIntro"), "title");
            if (title.startsWith(QStringLiteral("Analyzing ")) && !titles.contains(title))
                titles << title;
            const double progress = flow().currentProgress();
            if (firstProgress < 0 && progress > 0) {
                firstProgress = progress;
                frames.pause();
                pageArrival = frames.worstInterval();
                keepPictureNow(QStringLiteral("scanning"));
                frames.restart();
            }
            if (progress > firstProgress && firstProgress > 0)
                laterProgress = progress;
            return flow().scanStatus() != ActionStatus::scanning && flow().scanStatus() != ActionStatus::idle;
        }));
    frames.pause();
    EXPECT_TRUE(videoDecoderRuns()) << "the scan circle played the clip";
    // A figure to watch, not a pass mark: it depends on how busy the machine
    // is, and the window is drawn in software here.
    std::printf("worst frame interval while the scan's progress came in: %lld ms over %d frames "
                "(the scan page's first frames, before any progress: %lld ms)\n",
                static_cast<long long>(frames.worstInterval()), frames.count(), static_cast<long long>(pageArrival));
    std::fflush(stdout);
    ASSERT_EQ(flow().scanStatus(), ActionStatus::scanCompleted);
    EXPECT_GT(laterProgress, firstProgress) << "the scan page's progress moved";
    EXPECT_GE(titles.size(), 2) << qPrintable(titles.join('\n'));

    // The results page, whatever shows the results, with "Fix All Now".
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return item(QStringLiteral("dashboardActionPage"))
                   && itemProperty(QStringLiteral("fixFooterButton"), "title") == QStringLiteral("Fix All Now");
        }));
    keepPicture(QStringLiteral("results"));

    click(QStringLiteral("fixFooterButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow().scanStatus() == ActionStatus::fixCompleted
                                                    || flow().scanStatus() == ActionStatus::fixFailed; }));
    ASSERT_EQ(flow().scanStatus(), ActionStatus::fixCompleted);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return itemProperty(QStringLiteral("fixFooterButton"), "title") == QStringLiteral("Scan Again"); }));
    keepPicture(QStringLiteral("fixed"));

    // The security card tells what the fix did: the threat sits in quarantine,
    // and its button leads there.
    QQuickItem* securityCard = item(QStringLiteral("securityResultCard"));
    ASSERT_TRUE(securityCard);
    const auto cardText = [&](const QString& name) {
        QQuickItem* found = find(securityCard, name);
        return found && found->isVisible() ? found->property("text").toString() : QString();
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return cardText(QStringLiteral("cardStatusText")) == QStringLiteral("Safe"); }))
        << cardText(QStringLiteral("cardStatusText")).toStdString();
    EXPECT_EQ(cardText(QStringLiteral("statDescription")), QStringLiteral("Quarantined"));
    const QObject* securityFront = securityCard->property("card").value<QObject*>();
    ASSERT_TRUE(securityFront);
    EXPECT_EQ(securityFront->property("statNumber").toString(), QStringLiteral("1"));
    QQuickItem* securityButton = find(securityCard, QStringLiteral("cardActionButton"));
    ASSERT_TRUE(securityButton);
    EXPECT_TRUE(securityButton->isVisible()) << "the way to the quarantine list";
    EXPECT_FALSE(securityButton->property("title").toString().isEmpty());

    // The junk is gone, the test file is in quarantine, everything else is byte-identical.
    for (const QString& path : junk)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFile::exists(testFile));
    EXPECT_TRUE(QDirIterator(home.filePath(QStringLiteral(".local/share/Redivodivi/quarantine")), QDir::Files,
                             QDirIterator::Subdirectories)
                    .hasNext())
        << "nothing in the quarantine folder";
    const auto after = manifest(home.path(), applicationFolders);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, digest] : before) {
        const auto kept = after.find(path);
        EXPECT_TRUE(kept != after.end() && kept->second == digest) << "changed or gone: " << path.toStdString();
    }
    for (const auto& [path, digest] : after)
        EXPECT_TRUE(before.count(path)) << "new: " << path.toStdString();

    // The history file holds the three fixed steps.
    QJsonArray steps;
    const QString historyFile = home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QFile history(historyFile);
        if (!history.open(QIODevice::ReadOnly))
            return false;
        steps = QJsonDocument::fromJson(history.readAll()).object().value(QStringLiteral("steps")).toArray();
        return steps.size() == 3
               && steps[2].toObject()["data"].toObject()["security"].toObject()["_0"].toObject().contains(
                   QStringLiteral("quarantined"));
    })) << QJsonDocument(steps).toJson().toStdString();
    for (const QJsonValue& entry : steps)
        EXPECT_EQ(entry.toObject().value(QStringLiteral("state")).toString(), QStringLiteral("completed"))
            << QJsonDocument(entry.toObject()).toJson().toStdString();
    const QJsonObject security = steps[2].toObject()["data"].toObject()["security"].toObject()["_0"].toObject();
    EXPECT_EQ(security.value(QStringLiteral("quarantined")).toInt(), 1);
    EXPECT_TRUE(application->qmlWarnings().isEmpty()) << qPrintable(application->qmlWarnings().join('\n'));
}

} // namespace
