/*
 * Tests startup-item handling: the adapter that turns raw items into entries and carries
 * first-seen dates over by path, the service that reads autostart desktop files and systemd user
 * units under a temporary home, and the manager that combines both into one scan. The folder tests
 * write files into that home and point the service at its .config directory; one test also passes
 * a separate system autostart folder. The tests cover listing, naming, enabling a unit through a
 * target link, removing login items and icon sizes, along with the errors and log lines each of
 * these produces.
 */
#include "performance/StartupDataAdapter.h"
#include "performance/StartupManagementService.h"
#include "performance/StartupItemIcons.h"
#include "performance/StartupManager.h"
#include "shared/logging/LogCapture.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace {

// Each call makes a fresh random id, so the tests can tell which id an entry keeps.
StartupItemInfo item(const std::string& path, const std::string& name = "Item")
{
    StartupItemInfo info;
    info.id = Uuid::random();
    info.name = name;
    info.path = path;
    return info;
}

// Its name, flags and dates all differ from a fresh scan's, so the tests can see which fields the
// adapter copies from an earlier entry.
StartupEntry earlierEntry(const std::string& path, Date firstSeen)
{
    StartupEntry entry;
    entry.id = Uuid::random();
    entry.name = "Old name";
    entry.path = path;
    entry.firstSeen = firstSeen;
    entry.lastSeen = firstSeen;
    entry.isNew = false;
    entry.isEnabled = false;
    return entry;
}

class StartupDataAdapterTest : public testing::Test {
protected:
    // The standard adapter with its clock pinned to scanTime.
    StartupDataAdapter adapter()
    {
        StartupDataAdapter adapter = StartupDataAdapter::standard();
        adapter.now = [this] { return scanTime; };
        return adapter;
    }
    Date scanTime = Date::fromUnixSeconds(1'800'000'000);
};

// Matching is case-sensitive and stops at the path separator, so /System/LibraryX and the
// lowercase path are kept.
TEST_F(StartupDataAdapterTest, DropsSystemPathsByPlainPrefix)
{
    const auto entries = adapter().adapt({item("/System/Library/CoreServices/Finder.app"), item("/usr/libexec/agent"),
                                          item("/usr/lib/helper"), item("/System/LibraryX/thing"),
                                          item("/system/library/lower")},
                                         {});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "/usr/lib/helper");
    EXPECT_EQ(entries[1].path, "/system/library/lower");
}

TEST_F(StartupDataAdapterTest, CarriesFirstSeenOverByPath)
{
    const Date longAgo = Date::fromUnixSeconds(1'700'000'000);
    const Date evenEarlier = Date::fromUnixSeconds(1'600'000'000);
    const StartupItemInfo seenBefore = item("/home/a/.config/autostart/sync.desktop", "Sync");
    // Two earlier entries share one path, and a third belongs to an item that is no longer present
    // and adds no entry.
    const auto entries = adapter().adapt(
        {seenBefore, item("/home/a/.config/autostart/new.desktop")},
        {earlierEntry(seenBefore.path, longAgo), earlierEntry(seenBefore.path, evenEarlier),
         earlierEntry("/home/a/.config/autostart/gone.desktop", longAgo)});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, seenBefore.id) << "the item's id, not the earlier entry's";
    EXPECT_EQ(entries[0].name, "Sync");
    EXPECT_EQ(entries[0].firstSeen, longAgo) << "the first of two earlier entries with one path counts";
    EXPECT_EQ(entries[0].lastSeen, scanTime);
    // The name, id, new flag and enabled flag come from the scan; only firstSeen comes from the
    // earlier entry.
    EXPECT_TRUE(entries[0].isNew);
    EXPECT_TRUE(entries[0].isEnabled);
    EXPECT_EQ(entries[1].firstSeen, scanTime);
    EXPECT_EQ(entries[1].lastSeen, scanTime);
}

class StartupFolderTest : public testing::Test {
protected:
    QString configHome() const { return home.path() + QStringLiteral("/.config"); }
    QString unitPath(const QString& name) const { return configHome() + QStringLiteral("/systemd/user/") + name; }
    void writeAutostart(const QString& name, const QByteArray& contents)
    {
        home.writeFile(QStringLiteral(".config/autostart/") + name, contents);
    }
    void writeUnit(const QString& name, const QByteArray& contents)
    {
        home.writeFile(QStringLiteral(".config/systemd/user/") + name, contents);
    }

    testsupport::TemporaryHome home;
};

TEST_F(StartupFolderTest, ScanListsLoginItemsAndOnlyCountsAgents)
{
    writeAutostart(QStringLiteral("sync.desktop"), "[Desktop Entry]\nName=Sync Client\nExec=sync\n");
    writeAutostart(QStringLiteral("chat.desktop"), "[Desktop Entry]\nExec=chat\n");
    // An item marked Hidden=true is not listed.
    writeAutostart(QStringLiteral("gone.desktop"), "[Desktop Entry]\nName=Gone\nHidden=true\n");
    // Units are counted in the log but never become entries.
    for (const char* unit : {"a.service", "b.service", "c.service"})
        writeUnit(QString::fromLatin1(unit), "[Service]\nExecStart=/usr/bin/true\n");

    LogCapture log;
    const StartupManager manager(std::make_shared<StartupManagementService>(configHome()),
                                 StartupDataAdapter::standard(), AppLogger(QStringLiteral("📥 Manager/StartupManager")));
    const auto entries = manager.scan({});
    ASSERT_EQ(entries.size(), 2u);
    // An item without a Name= line is shown under its file's base name.
    EXPECT_EQ(entries[0].name, "chat");
    EXPECT_EQ(entries[1].name, "Sync Client");
    EXPECT_EQ(QString::fromStdString(entries[1].path), configHome() + QStringLiteral("/autostart/sync.desktop"));
    for (const StartupEntry& entry : entries) {
        EXPECT_EQ(entry.source, StartupSource::loginItem);
        EXPECT_TRUE(entry.isEnabled);
        EXPECT_TRUE(entry.isNew);
        ASSERT_TRUE(entry.loginItem);
        EXPECT_EQ(entry.loginItem->url.path(), entry.path);
        EXPECT_FALSE(entry.launchAgent);
        // On a first sighting, first-seen and last-seen are the same scan time.
        EXPECT_EQ(entry.firstSeen, entry.lastSeen);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("🔍 Found 2 raw login items")));
    EXPECT_TRUE(log.contains(QStringLiteral("🔍 Found 3 raw launch agents")));
    EXPECT_TRUE(log.contains(QStringLiteral("Adapted to 2 startup entries")));
}

TEST_F(StartupFolderTest, MissingFoldersGiveAnEmptyScan)
{
    LogCapture log;
    auto service = std::make_shared<StartupManagementService>(configHome());
    // The service throws when the units folder is missing, yet the manager's scan turns that into
    // zero agents.
    EXPECT_THROW(service->launchAgents(), std::system_error);
    const StartupManager manager(service, StartupDataAdapter::standard(), AppLogger(QStringLiteral("test")));
    EXPECT_TRUE(manager.scan({}).empty());
    EXPECT_TRUE(log.contains(QStringLiteral("🔍 Found 0 raw launch agents")));
}

TEST_F(StartupFolderTest, LaunchAgentsDescribeTheUnits)
{
    writeUnit(QStringLiteral("sync.service"),
              "[Service]\nExecStart=/usr/bin/sync-daemon --tray\n[Install]\nWantedBy=default.target\n");
    writeUnit(QStringLiteral("bare.service"), "[Unit]\nDescription=no command\n");
    const StartupManagementService service(configHome());
    const auto first = service.launchAgents();
    const auto second = service.launchAgents();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].label, "bare.service");
    // A unit without ExecStart has no program arguments at all, not an empty list.
    EXPECT_FALSE(first[0].programArguments);
    EXPECT_EQ(first[1].programArguments, (std::vector<std::string>{"/usr/bin/sync-daemon", "--tray"}));
    // WantedBy alone does not make it run at load; only the link created below does.
    EXPECT_FALSE(first[1].runAtLoad);
    // The ids differ between reads, so agents are matched by url.
    EXPECT_NE(first[1], second[1]) << "every read makes fresh ids";
    EXPECT_EQ(first[1].url, second[1].url);
}

TEST_F(StartupFolderTest, SwitchingRunAtLoadLinksTheUnitForItsTarget)
{
    const QByteArray unitText = "[Service]\nExecStart=/usr/bin/sync\n[Install]\nWantedBy=default.target\n";
    writeUnit(QStringLiteral("sync.service"), unitText);
    writeUnit(QStringLiteral("plain.service"), "[Service]\nExecStart=/usr/bin/plain\n");
    const StartupManagementService service(configHome());
    const auto agents = service.launchAgents();
    const LaunchAgent& plain = agents[0];
    const LaunchAgent& sync = agents[1];

    {
        // The flags are logged as words, the way the log's bool format shows them.
        LogCapture log;
        service.setRunAtLoad(true, sync);
        EXPECT_TRUE(service.launchAgents()[1].runAtLoad);
        EXPECT_TRUE(log.contains(QStringLiteral("LauchAtLoad set to true for launch agent sync.service.")));
        EXPECT_TRUE(log.contains(QStringLiteral("Found launch agent: sync.service RunAtLoad: true")));
    }
    // Enabling creates a symlink in the wants folder of the unit's WantedBy target.
    EXPECT_TRUE(QFileInfo(configHome() + QStringLiteral("/systemd/user/default.target.wants/sync.service")).isSymLink());
    {
        LogCapture log;
        service.setRunAtLoad(false, sync);
        EXPECT_FALSE(service.launchAgents()[1].runAtLoad);
        EXPECT_TRUE(log.contains(QStringLiteral("LauchAtLoad set to false for launch agent sync.service.")));
        EXPECT_TRUE(log.contains(QStringLiteral("Found launch agent: sync.service RunAtLoad: false")));
    }

    LogCapture log;
    // A unit with no [Install] target cannot be linked; this is logged rather than thrown.
    EXPECT_NO_THROW(service.setRunAtLoad(true, plain));
    EXPECT_TRUE(log.contains(QStringLiteral("Could not parse plist to disable LaunchAgent")));

    LaunchAgent elsewhere = sync;
    elsewhere.url = FileUrl::fromPath((home.path() + QStringLiteral("/sync.service")).toStdString());
    // A unit outside the units folder is refused.
    EXPECT_THROW(service.setRunAtLoad(true, elsewhere), std::invalid_argument);

    QFile::remove(unitPath(QStringLiteral("sync.service")));
    // Once the unit file is gone, the attempt fails with a system error.
    EXPECT_THROW(service.setRunAtLoad(true, sync), std::system_error);
}

TEST_F(StartupFolderTest, OnlyListedLoginItemsCanBeRemoved)
{
    writeAutostart(QStringLiteral("sync.desktop"), "[Desktop Entry]\nName=Sync\n");
    StartupManagementService service(configHome());
    const auto items = service.loginItems();
    ASSERT_EQ(items.size(), 1u);

    // The copy decoded from JSON has the same url but is still refused, so a removal needs the
    // item exactly as it was listed.
    nlohmann::json json = items[0];
    const LoginItem decoded = json.get<LoginItem>();
    EXPECT_EQ(decoded.url, items[0].url);
    EXPECT_THROW(service.removeLoginItem(decoded), std::invalid_argument);

    service.removeLoginItem(items[0]);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(items[0].url.path())));
    EXPECT_TRUE(service.loginItems().empty());
}

// The Startup Manager lists what starts at login under each entry's own name,
// and taking out an item that a system entry backs keeps it out.
TEST_F(StartupFolderTest, RemovingASystemBackedItemKeepsItFromStarting)
{
    // A system autostart folder whose sync.desktop is overridden by the user's own copy.
    home.writeFile(QStringLiteral("etc-xdg/autostart/tray.desktop"), "[Desktop Entry]\nName=Tray Applet\n");
    home.writeFile(QStringLiteral("etc-xdg/autostart/sync.desktop"), "[Desktop Entry]\nName=Sync\n");
    writeAutostart(QStringLiteral("sync.desktop"), "[Desktop Entry]\nName=My Sync\nExec=sync --mine\n");
    writeAutostart(QStringLiteral("off.desktop"), "[Desktop Entry]\nName=Off\nHidden=true\n");
    StartupManagementService service(configHome(), QStringList{home.filePath(QStringLiteral("etc-xdg/autostart"))});

    auto items = service.loginItems();
    ASSERT_EQ(items.size(), 2u);
    // Each item appears under its own Name=, with the user's file taking the place of the system
    // file of the same name.
    EXPECT_EQ(service.displayName(items[0]), "My Sync");
    EXPECT_EQ(service.displayName(items[1]), "Tray Applet");

    service.removeLoginItem(items[0]);
    // The system-backed item is taken out of session start while its system file stays on disk.
    EXPECT_TRUE(service.removeFromSessionStart(items[1]));
    EXPECT_TRUE(service.loginItems().empty());
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("etc-xdg/autostart/tray.desktop"))));
}

TEST_F(StartupFolderTest, IconsAlwaysHaveTheAskedSize)
{
    writeUnit(QStringLiteral("sync.service"), "[Service]\nExecStart=/usr/bin/sync-daemon\n");
    writeUnit(QStringLiteral("bare.service"), "[Unit]\nDescription=x\n");
    const StartupManagementService service(configHome());
    for (const LaunchAgent& agent : service.launchAgents()) {
        // The icon comes back at the requested size, even for a unit without a command.
        const QImage icon = StartupItemIcons::launchAgentIcon(agent, QSize(32, 32));
        EXPECT_EQ(icon.size(), QSize(32, 32));
    }
    // Pid 0 and a pid far past any running process give no icon.
    EXPECT_FALSE(StartupItemIcons::processIcon(0, QSize(16, 16)));
    EXPECT_FALSE(StartupItemIcons::processIcon(2'000'000'000, QSize(16, 16)));
}

} // namespace
