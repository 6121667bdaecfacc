/*
 * Tests the home-folder bookmark and the wait for disk access. FileAccessPermissionsService keeps
 * a HomeBookmark as JSON in UserDefaults under bookmarkKey; ensureHomeBookmark reuses a valid one
 * and otherwise captures and stores a new one for the canonical home path. The tests cover first
 * creation, replacement of foreign, stale or unreadable data, hostile stored bytes, and a missing
 * home. AccessPermissionsManager remembers the latest action passed to openFullDiskAccessSettings
 * and rechecks access each time the application becomes active. It runs the action once access is
 * granted and then drops its focus observer. LogCapture records the log lines the tests match.
 */
#include "shared/logging/LogCapture.h"
#include "shared/model/JsonCoding.h"
#include "shared/permissions/AccessPermissionsManager.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/permissions/HomeBookmark.h"

#include "support/HostileContents.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The service and the storedBookmark helper both use this key, so the helper reads what the
// service wrote.
const QString bookmarkKey = QStringLiteral("SecurityScopedBookmarkKey");

QString canonicalHome(const testsupport::TemporaryHome& home)
{
    // The canonical path resolves symbolic links, so it can be compared with the path the service
    // returns and stores.
    return QFileInfo(home.path()).canonicalFilePath();
}

HomeBookmark storedBookmark()
{
    // A missing key reads as empty text.
    const auto data = UserDefaults::standard().data(bookmarkKey);
    return decodeJsonText<HomeBookmark>(data.value_or(QByteArray()).toStdString()).value();
}

TEST(FileAccessPermissionsService, MakesTheBookmarkOnceAndKeepsAValidOne)
{
    testsupport::TemporaryHome home;
    LogCapture capture;
    FileAccessPermissionsService service(bookmarkKey);
    EXPECT_FALSE(service.storedBookmarkData().has_value());

    EXPECT_EQ(service.ensureHomeBookmark(), canonicalHome(home));
    const QByteArray first = *service.storedBookmarkData();
    EXPECT_EQ(storedBookmark().path, canonicalHome(home).toStdString());
    EXPECT_FALSE(storedBookmark().isStale());

    // The second call must reuse the stored bookmark: the bytes are unchanged and "Saved Home
    // bookmark" is logged only once.
    EXPECT_EQ(service.ensureHomeBookmark(), canonicalHome(home));
    EXPECT_EQ(*service.storedBookmarkData(), first);
    EXPECT_EQ(capture.messages().filter(QStringLiteral("Saved Home bookmark")).size(), 1);
    EXPECT_EQ(capture.messages().filter(QStringLiteral("Saved Home bookmark"))[0],
              QStringLiteral("✅ Saved Home bookmark silently at ") + canonicalHome(home));
}

TEST(FileAccessPermissionsService, ReplacesForeignStaleOrUnreadableBookmarks)
{
    testsupport::TemporaryHome home;
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere/x"));
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    HomeBookmark foreign;
    std::string error;
    ASSERT_TRUE(HomeBookmark::capture(QFileInfo(elsewhere).absolutePath().toStdString(), foreign, error));
    HomeBookmark stale;
    ASSERT_TRUE(HomeBookmark::capture(canonicalHome(home).toStdString(), stale, error));
    // Raising the inode makes a bookmark for the same path that no longer matches the folder
    // there.
    stale.inode += 1;

    const QList<std::pair<const char*, QByteArray>> cases = {
        {"points elsewhere", QByteArray::fromStdString(encodeJsonText(foreign))},
        {"same path, another folder", QByteArray::fromStdString(encodeJsonText(stale))},
        {"not a bookmark", QByteArray("{\"path\": 5}")},
        {"not JSON", QByteArray("\x01\x02")},
    };
    for (const auto& [what, data] : cases) {
        UserDefaults::standard().setValue(bookmarkKey, data);
        // A new service for each case means nothing is carried over from the previous stored
        // value.
        FileAccessPermissionsService service(bookmarkKey);
        EXPECT_EQ(service.ensureHomeBookmark(), canonicalHome(home)) << what;
        EXPECT_EQ(storedBookmark().path, canonicalHome(home).toStdString()) << what;
        EXPECT_FALSE(storedBookmark().isStale()) << what;
    }
}

// Whatever the stored bookmark holds, the home gets a sound one, a bookmark
// that could not be read is named in a line, and the other settings stay.
TEST(FileAccessPermissionsService, AnyStoredBookmarkIsSurvivedAndTheOtherSettingsKept)
{
    testsupport::TemporaryHome home;
    UserDefaults::standard().setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));
    HomeBookmark valid;
    std::string error;
    ASSERT_TRUE(HomeBookmark::capture(canonicalHome(home).toStdString(), valid, error));
    // Each variant is built from the valid bookmark's text; the loop stores it raw before a new
    // service reads it.
    for (const auto& variant : testsupport::hostileJsonContents(encodeJsonText(valid), 64 * 1024)) {
        SCOPED_TRACE(variant.name);
        const QByteArray data = QByteArray::fromStdString(variant.bytes);
        UserDefaults::standard().setValue(bookmarkKey, data);
        LogCapture capture;
        FileAccessPermissionsService service(bookmarkKey);

        EXPECT_EQ(service.ensureHomeBookmark(), canonicalHome(home));

        EXPECT_EQ(storedBookmark().path, canonicalHome(home).toStdString());
        EXPECT_FALSE(storedBookmark().isStale());
        // The "cannot be read" line is required only for bytes that fail to decode; decodable
        // variants may be kept or replaced without it.
        if (!decodeJsonText<HomeBookmark>(variant.bytes))
            EXPECT_TRUE(capture.contains(QStringLiteral("The stored home bookmark cannot be read (")));
        // Replacing the bookmark must leave other UserDefaults keys, such as userTheme, untouched.
        EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("userTheme")), QStringLiteral("dark"));
    }
}

TEST(FileAccessPermissionsService, MissingHomeThrowsAndStoresNothing)
{
    testsupport::TemporaryHome home;
    const QByteArray missing = QFile::encodeName(home.path() + QStringLiteral("/gone"));
    const QByteArray realHome = qgetenv("HOME");
    // The service reads HOME, so pointing it at a folder that does not exist makes the capture
    // fail. HOME is restored before the next check, since EXPECT_THROW does not stop the test.
    qputenv("HOME", missing);
    FileAccessPermissionsService service(bookmarkKey);
    EXPECT_THROW(service.ensureHomeBookmark(), BookmarkError);
    qputenv("HOME", realHome);
    EXPECT_FALSE(service.storedBookmarkData().has_value());
}

class FailingBookmarks final : public DiskAccessAuthorizing {
public:
    QString ensureHomeBookmark() override { throw BookmarkError("read-only home"); }
    std::optional<QByteArray> storedBookmarkData() const override { return std::nullopt; }
};

void activateApplication()
{
    // Emitting the state change imitates the application regaining focus; the short event pump
    // lets the manager's queued recheck run.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    testsupport::processEventsFor(std::chrono::milliseconds(20));
}

TEST(AccessPermissionsManager, WaitsUntilAccessIsGrantedThenRunsTheLatestActionOnce)
{
    LogCapture capture;
    bool granted = false;
    // The access check reads granted by reference, so the test can grant access between
    // activations.
    AccessPermissionsManager manager(std::make_shared<FailingBookmarks>(), [&granted] { return granted; });
    int firstRuns = 0;
    int secondRuns = 0;

    manager.openFullDiskAccessSettings([&] { ++firstRuns; });
    manager.setAccessAlertPresented(true);
    // The second call replaces the first action, so only secondRuns may ever change.
    manager.openFullDiskAccessSettings([&] { ++secondRuns; });
    EXPECT_TRUE(manager.isWaitingForAccess());
    EXPECT_TRUE(manager.hasFocusObserver());

    activateApplication();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return capture.contains(QStringLiteral("❌ Full Disk Access still not granted after app focus")); }));
    EXPECT_TRUE(manager.isWaitingForAccess());
    // A failed recheck keeps the wait going but clears the alert flag set above.
    EXPECT_FALSE(manager.isAccessAlertPresented());
    EXPECT_EQ(firstRuns + secondRuns, 0);

    granted = true;
    activateApplication();
    // Two activations after the grant must still run the action once, because the first success
    // ends the wait and removes the observer.
    activateApplication();
    EXPECT_TRUE(testsupport::waitUntil([&] { return secondRuns > 0; }));
    testsupport::processEventsFor(std::chrono::milliseconds(20)); // a second run would show up here
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_FALSE(manager.isWaitingForAccess());
    EXPECT_FALSE(manager.hasFocusObserver());
    EXPECT_TRUE(capture.contains(QStringLiteral("✅ Full Disk Access granted after returning from Settings")));

    capture.clear();
    // Once the wait is over, a recheck only logs that it is skipping.
    manager.recheckAccessAfterActivation();
    EXPECT_EQ(capture.messages(),
              QStringList{QStringLiteral("📲 App focus received but not waiting for access — skipping")});
}

TEST(AccessPermissionsManager, EnsureHomeBookmarkRunsTheCompletionEvenOnFailure)
{
    LogCapture capture;
    AccessPermissionsManager manager(std::make_shared<FailingBookmarks>(), [] { return true; });
    bool completed = false;
    // The completion runs before ensureHomeBookmark returns, even when the bookmark call throws;
    // the failure is logged with the exception text.
    manager.ensureHomeBookmark([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(capture.contains(QStringLiteral("Failed to create Home bookmark silently: read-only home")));

    testsupport::TemporaryHome home;
    // This manager uses the one-argument constructor, so its access check is the class's own
    // default.
    AccessPermissionsManager working(std::make_shared<FileAccessPermissionsService>(bookmarkKey));
    completed = false;
    working.ensureHomeBookmark([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(capture.contains(QStringLiteral("✅ Home bookmark is ready (silent)")));
    EXPECT_TRUE(AccessPermissionsManager::homeFolderIsReadable());
}

} // namespace
