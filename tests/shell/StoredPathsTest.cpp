// Where the application keeps its files, whatever the environment says about
// the user's folders.
#include "engine/storage/DashboardScanHistoryStorage.h"
#include "notifications/ScheduledNotificationCenter.h"
#include "platform/HomeFolder.h"
#include "platform/PrivateFileStore.h"
#include "platform/SystemdUserUnitFolder.h"
#include "platform/XdgAutostartFolder.h"
#include "platform/XdgBaseFolder.h"
#include "security/MalwareScannerService.h"
#include "shared/storage/UserDefaults.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct StoredPath {
    std::string what;
    QString path;
    QString expected;
};

// Runs with the working folder elsewhere, as the application may be started
// from any folder; the old one returns afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// A relative XDG folder put the history, definitions, quarantine and locks
// below whatever folder the application was started from, so what one run
// quarantined another could not restore. The base directory rules say to
// ignore such a value: every stored path falls back to its default below home.
TEST(StoredPathsTest, RelativeXdgFoldersAreIgnoredByEveryStoredPath)
{
    testsupport::TemporaryHome home;
    QTemporaryDir started;
    const WorkingFolder working(started.path());
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QByteArray("relative/") + variable);
    const QString data = home.path() + QStringLiteral("/.local/share");
    const QString config = home.path() + QStringLiteral("/.config");

    const QString history = DashboardScanHistoryStorage().fileURL();
    const auto scanner = MalwareScannerService::defaultInitParams(nullptr);
    const std::vector<StoredPath> paths{
        {"data base", platform::xdgBaseFolder(platform::XdgBase::data), data},
        {"config base", platform::xdgBaseFolder(platform::XdgBase::config), config},
        {"cache base", platform::xdgBaseFolder(platform::XdgBase::cache), home.path() + QStringLiteral("/.cache")},
        {"state base", platform::xdgBaseFolder(platform::XdgBase::state), home.path() + QStringLiteral("/.local/state")},
        {"history", history, data + QStringLiteral("/Redivodivi/dashboard_scan_history.json")},
        {"history lock", DashboardScanHistoryStorage::lockFilePath(history),
         data + QStringLiteral("/Redivodivi/.dashboard_scan_history.json.lock")},
        {"definitions", scanner.malwareDefinitionsDir, data + QStringLiteral("/Redivodivi/definitions")},
        {"quarantine", scanner.quarantineDir, data + QStringLiteral("/Redivodivi/quarantine")},
        {"schedule", ScheduledNotificationCenter::defaultScheduleFile(),
         data + QStringLiteral("/Redivodivi/scheduled_notifications.json")},
        {"markers", platform::PrivateFileStore::defaultFolder(), data + QStringLiteral("/Vuruvizid/markers")},
        {"settings", UserDefaults::standard().filePath(), config + QStringLiteral("/Vuruvizid/Vuruvizid.conf")},
        {"autostart", platform::XdgAutostartFolder().path(), config + QStringLiteral("/autostart")},
        {"user units", platform::SystemdUserUnitFolder().path(), config + QStringLiteral("/systemd/user")},
    };
    for (const StoredPath& stored : paths)
        EXPECT_EQ(stored.path, stored.expected) << stored.what;
    EXPECT_TRUE(QDir(started.path()).isEmpty()) << "nothing is made below the working folder";
}

// With a relative HOME and no XDG folder set, the stored files stay with the
// account's own home in the user database, never below the working folder.
TEST(StoredPathsTest, WithARelativeHomeStoredFilesStayWithTheAccountsHome)
{
    testsupport::TemporaryHome home;
    QTemporaryDir started;
    const WorkingFolder working(started.path());
    qputenv("HOME", "relative-home");
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qunsetenv(variable);
    const QString account = QDir::cleanPath(QString::fromStdString(platform::accountHomeFolderPath()));

    EXPECT_EQ(platform::homeFolderPath(), "relative-home") << "the home itself is what HOME says, for the cleanup to refuse";
    EXPECT_EQ(platform::xdgBaseFolder(platform::XdgBase::data), QDir::cleanPath(account + QStringLiteral("/.local/share")));
    EXPECT_EQ(UserDefaults::standard().filePath(), QDir::cleanPath(account + QStringLiteral("/.config/Vuruvizid/Vuruvizid.conf")));
}

} // namespace
