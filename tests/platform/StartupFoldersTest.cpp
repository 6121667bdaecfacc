#include "FixtureTree.h"

#include "platform/SystemdUnitFile.h"
#include "platform/SystemdUserUnitFolder.h"
#include "platform/XdgAutostartFolder.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

using namespace platform;

namespace {

TEST(XdgAutostartFolderTest, ListsEntriesThatStartAtLogin)
{
    FixtureTree config;
    config.write(QStringLiteral("autostart/b-sync.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Sync Client\nName[de]=Abgleich\nExec=sync --tray\n");
    config.write(QStringLiteral("autostart/a-noname.desktop"), "[Desktop Entry]\nExec=noname\n");
    config.write(QStringLiteral("autostart/c-hidden.desktop"), "[Desktop Entry]\nName=Gone\nHidden=true\n");
    config.write(QStringLiteral("autostart/notes.txt"), "[Desktop Entry]\nName=Notes\n");
    config.write(QStringLiteral("autostart/.d-dot.desktop"), "[Desktop Entry]\nName=Dot\n");
    config.write(QStringLiteral("autostart/e-other-group.desktop"), "[Other]\nName=Wrong\n");

    const auto entries = XdgAutostartFolder(config.root()).entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].displayName, QStringLiteral("a-noname"));
    EXPECT_EQ(entries[1].displayName, QStringLiteral("Sync Client"));
    EXPECT_EQ(entries[1].path, config.path(QStringLiteral("autostart/b-sync.desktop")));
    EXPECT_EQ(entries[2].displayName, QStringLiteral("e-other-group"));

    EXPECT_TRUE(XdgAutostartFolder(config.path(QStringLiteral("absent"))).entries().empty());
}

// A FIFO, or a link to one or to a device, among the entries is named as
// unreadable at once; the other entries are still listed.
TEST(XdgAutostartFolderTest, EntriesThatAreNotFilesAreReportedWithoutWaiting)
{
    FixtureTree config;
    config.write(QStringLiteral("autostart/good.desktop"), "[Desktop Entry]\nName=Good\n");
    testsupport::makeFifo(config.path(QStringLiteral("autostart/pipe.desktop")));
    testsupport::makeFifo(config.path(QStringLiteral("pipe")));
    config.link(config.path(QStringLiteral("pipe")), QStringLiteral("autostart/linked-pipe.desktop"));
    config.link(QStringLiteral("/dev/zero"), QStringLiteral("autostart/zero.desktop"));

    XdgAutostartFolder::Listing listing;
    {
        const testsupport::FifoHangGuard guard(config.path(QStringLiteral("autostart/pipe.desktop")));
        const testsupport::FifoHangGuard linkedGuard(config.path(QStringLiteral("pipe")));
        listing = XdgAutostartFolder(config.root()).list();
    }

    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].displayName, QStringLiteral("Good"));
    QStringList unreadable;
    for (const UnreadableFile& file : listing.unreadable) {
        unreadable.append(QFileInfo(file.path).fileName());
        EXPECT_TRUE(file.reason.contains(QStringLiteral("not a regular file"))) << file.reason.toStdString();
    }
    EXPECT_EQ(unreadable, (QStringList{"linked-pipe.desktop", "pipe.desktop", "zero.desktop"}));
}

TEST(XdgAutostartFolderTest, RemovalDeletesTheEntryOnlyAndNeverFollowsALink)
{
    FixtureTree config;
    const QString target = config.write(QStringLiteral("elsewhere/app.desktop"), "[Desktop Entry]\nName=App\n");
    config.link(target, QStringLiteral("autostart/linked.desktop"));
    const QString plain = config.write(QStringLiteral("autostart/plain.desktop"), "[Desktop Entry]\nName=P\n");
    const XdgAutostartFolder folder(config.root());

    folder.removeEntry(config.path(QStringLiteral("autostart/linked.desktop")));
    EXPECT_FALSE(QFileInfo(config.path(QStringLiteral("autostart/linked.desktop"))).isSymLink());
    EXPECT_TRUE(QFile::exists(target)) << "the link goes, its target stays";

    EXPECT_THROW(folder.removeEntry(target), std::invalid_argument);
    EXPECT_THROW(folder.removeEntry(config.path(QStringLiteral("autostart/../elsewhere/app.desktop"))),
                 std::invalid_argument);
    EXPECT_TRUE(QFile::exists(target));

    folder.removeEntry(plain);
    EXPECT_FALSE(QFile::exists(plain));
    EXPECT_THROW(folder.removeEntry(plain), std::system_error);
}

TEST(SystemdUnitFileTest, ReadsTheCommandAndTargets)
{
    const auto unit = SystemdUnitFile::parse("[Unit]\nDescription=Backup\n\n[Service]\n"
                                             "ExecStartPre=/bin/true\n"
                                             "ExecStart=-/usr/bin/backup --to \"My Disk\" 'a b' \\\n  --quiet\n"
                                             "ExecStart=/usr/bin/second\n"
                                             "[Install]\nWantedBy=default.target\nWantedBy=timers.target default.target\n");
    ASSERT_TRUE(unit.execStart);
    EXPECT_EQ(*unit.execStart, (QStringList{"/usr/bin/backup", "--to", "My Disk", "a b", "--quiet"}));
    EXPECT_EQ(unit.wantedBy, (QStringList{"default.target", "timers.target"}));

    const auto reset = SystemdUnitFile::parse("[Service]\nExecStart=/a\nExecStart=\n[Install]\nWantedBy=x\nWantedBy=\n");
    EXPECT_FALSE(reset.execStart);
    EXPECT_TRUE(reset.wantedBy.isEmpty());
}

class SystemdUserUnitFolderTest : public testing::Test {
protected:
    QString unitPath(const QString& name) const { return config.path(QStringLiteral("systemd/user/") + name); }
    QString wantsLink(const QString& target, const QString& name) const
    {
        return config.path(QStringLiteral("systemd/user/%1.wants/%2").arg(target, name));
    }
    SystemdUserUnit find(const SystemdUserUnitFolder::Listing& listing, const QString& name) const
    {
        for (const auto& unit : listing.units) {
            if (unit.unitName == name)
                return unit;
        }
        ADD_FAILURE() << "no unit " << name.toStdString();
        return {};
    }

    FixtureTree config;
};

TEST_F(SystemdUserUnitFolderTest, ListsServiceUnitsWithTheirState)
{
    config.write(QStringLiteral("systemd/user/sync.service"),
                 "[Service]\nExecStart=/usr/bin/sync-daemon -f\n[Install]\nWantedBy=default.target\n");
    config.write(QStringLiteral("systemd/user/idle.service"), "[Service]\nExecStart=/usr/bin/idle\n");
    config.write(QStringLiteral("systemd/user/a.SERVICE"), "[Service]\nExecStart=/x\n");
    config.write(QStringLiteral("systemd/user/.hidden.service"), "[Service]\nExecStart=/x\n");
    config.write(QStringLiteral("systemd/user/tick.timer"), "[Timer]\nOnCalendar=daily\n");
    config.makeFolder(QStringLiteral("systemd/user/folder.service"));
    config.link(unitPath(QStringLiteral("sync.service")), QStringLiteral("systemd/user/default.target.wants/sync.service"));

    const auto listing = SystemdUserUnitFolder(config.root()).list();
    ASSERT_EQ(listing.units.size(), 2u);
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].path, unitPath(QStringLiteral("folder.service")));
    const SystemdUserUnit sync = find(listing, QStringLiteral("sync.service"));
    EXPECT_EQ(sync.path, unitPath(QStringLiteral("sync.service")));
    EXPECT_EQ(sync.execStart, (QStringList{"/usr/bin/sync-daemon", "-f"}));
    EXPECT_TRUE(sync.enabled);
    EXPECT_FALSE(find(listing, QStringLiteral("idle.service")).enabled);
}

// Units are often links into a package's folder, so a link is followed; a
// FIFO or device at the end of one is named as unreadable, never waited on.
TEST_F(SystemdUserUnitFolderTest, UnitsThatAreNotFilesAreReportedWithoutWaiting)
{
    const QString packaged = config.write(QStringLiteral("package/packaged.service"), "[Service]\nExecStart=/usr/bin/p\n");
    config.link(packaged, QStringLiteral("systemd/user/packaged.service"));
    testsupport::makeFifo(unitPath(QStringLiteral("pipe.service")));
    config.link(QStringLiteral("/dev/zero"), QStringLiteral("systemd/user/zero.service"));
    config.write(QStringLiteral("systemd/user/huge.service"), QByteArray(SystemdUnitFile::maximumFileBytes + 1, '#'));

    SystemdUserUnitFolder::Listing listing;
    {
        const testsupport::FifoHangGuard guard(unitPath(QStringLiteral("pipe.service")));
        listing = SystemdUserUnitFolder(config.root()).list();
    }

    ASSERT_EQ(listing.units.size(), 1u);
    EXPECT_EQ(listing.units[0].execStart, QStringList{"/usr/bin/p"});
    ASSERT_EQ(listing.unreadable.size(), 3u);
    EXPECT_EQ(listing.unreadable[0].path, unitPath(QStringLiteral("huge.service")));
    EXPECT_TRUE(listing.unreadable[0].reason.contains(QStringLiteral("larger than")));
    EXPECT_EQ(listing.unreadable[1].path, unitPath(QStringLiteral("pipe.service")));
    EXPECT_TRUE(listing.unreadable[1].reason.contains(QStringLiteral("is a FIFO")));
    EXPECT_EQ(listing.unreadable[2].path, unitPath(QStringLiteral("zero.service")));
    EXPECT_TRUE(listing.unreadable[2].reason.contains(QStringLiteral("character device")));
}

TEST_F(SystemdUserUnitFolderTest, AMissingFolderThrows)
{
    EXPECT_THROW(SystemdUserUnitFolder(config.root()).list(), std::system_error);
}

TEST_F(SystemdUserUnitFolderTest, SwitchingLinksAndUnlinksWithoutTouchingTheUnit)
{
    const QByteArray unitText = "# keep me\n[Service]\nExecStart=/usr/bin/sync\n[Install]\n"
                                "WantedBy=default.target graphical-session.target\n";
    config.write(QStringLiteral("systemd/user/sync.service"), unitText);
    const SystemdUserUnitFolder folder(config.root());
    const SystemdUserUnit unit = find(folder.list(), QStringLiteral("sync.service"));
    ASSERT_FALSE(unit.enabled);

    folder.setEnabled(unit, true);
    for (const QString target : {QStringLiteral("default.target"), QStringLiteral("graphical-session.target")}) {
        const QFileInfo link(wantsLink(target, QStringLiteral("sync.service")));
        EXPECT_TRUE(link.isSymLink()) << target.toStdString();
        EXPECT_EQ(link.symLinkTarget(), unitPath(QStringLiteral("sync.service")));
    }
    EXPECT_TRUE(find(folder.list(), QStringLiteral("sync.service")).enabled);
    folder.setEnabled(unit, true); // switching on twice replaces the link in place
    EXPECT_EQ(QDir(config.path(QStringLiteral("systemd/user/default.target.wants"))).entryList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);

    folder.setEnabled(unit, false);
    EXPECT_FALSE(QFileInfo(wantsLink(QStringLiteral("default.target"), QStringLiteral("sync.service"))).exists());
    EXPECT_FALSE(find(folder.list(), QStringLiteral("sync.service")).enabled);
    QFile file(unitPath(QStringLiteral("sync.service")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), unitText);
}

TEST_F(SystemdUserUnitFolderTest, DisablingLeavesARealFileAndAUnitWithoutTargetIsRefused)
{
    config.write(QStringLiteral("systemd/user/sync.service"), "[Service]\nExecStart=/a\n[Install]\nWantedBy=default.target\n");
    config.write(QStringLiteral("systemd/user/plain.service"), "[Service]\nExecStart=/a\n");
    const QString stray = config.write(QStringLiteral("systemd/user/default.target.wants/sync.service"), "not a link");
    const SystemdUserUnitFolder folder(config.root());
    const auto listing = folder.list();

    folder.setEnabled(find(listing, QStringLiteral("sync.service")), false);
    EXPECT_TRUE(QFile::exists(stray));
    EXPECT_THROW(folder.setEnabled(find(listing, QStringLiteral("plain.service")), true), std::invalid_argument);
}

} // namespace
