/*
 * Tests which XDG autostart entries count as starting at login and how they are removed, and how
 * systemd user units are parsed, listed and switched on or off, each case inside a FixtureTree
 * temporary folder. The autostart tests check that user files of the same name override system
 * ones. They check that removal either deletes a user-only file or writes a Hidden=true copy into
 * the user folder. The systemd tests tie a unit's enabled state to links in `<target>.wants`
 * folders and check that switching touches only those links. A FifoHangGuard is held around each
 * listing that meets a FIFO, and PATH and XDG_CURRENT_DESKTOP are changed only inside a scope.
 */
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

// The user's folder in a session without system entries: the machine's own
// /etc/xdg/autostart stays out of the test.
XdgAutostartFolder userFolderAlone(const QString& configHome)
{
    XdgAutostartFolder folder(configHome);
    // With no system folders, only configHome/autostart is scanned, so the result does not depend
    // on the files installed on the machine running the test.
    folder.setSystemFolders({});
    return folder;
}

// Six files, three listed. a-noname has no Name and falls back to its file's base name. c-hidden
// is dropped for Hidden=true, notes.txt for its suffix and .d-dot for its leading dot.
// e-other-group is still listed under its base name although it lacks a [Desktop Entry] group.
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

    const auto entries = userFolderAlone(config.root()).entries();
    // The expected order follows file names, not display names: by display name "Sync Client"
    // would sort before "a-noname", since 'S' comes before 'a'.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].displayName, QStringLiteral("a-noname"));
    // The plain Name value is expected here, not the Name[de] translation in the same file.
    EXPECT_EQ(entries[1].displayName, QStringLiteral("Sync Client"));
    // The entry's path is the file under configHome/autostart, which removeEntry accepts later.
    EXPECT_EQ(entries[1].path, config.path(QStringLiteral("autostart/b-sync.desktop")));
    EXPECT_EQ(entries[2].displayName, QStringLiteral("e-other-group"));

    // A config home with no autostart folder gives an empty list rather than an error; the systemd
    // folder below throws in the same situation.
    EXPECT_TRUE(userFolderAlone(config.path(QStringLiteral("absent"))).entries().empty());
}

// A FIFO, or a link to one or to a device, among the entries is named as
// unreadable at once; the other entries are still listed.
TEST(XdgAutostartFolderTest, EntriesThatAreNotFilesAreReportedWithoutWaiting)
{
    FixtureTree config;
    config.write(QStringLiteral("autostart/good.desktop"), "[Desktop Entry]\nName=Good\n");
    // pipe.desktop is a FIFO inside the folder; the second FIFO sits outside and is reached only
    // through linked-pipe.desktop.
    testsupport::makeFifo(config.path(QStringLiteral("autostart/pipe.desktop")));
    testsupport::makeFifo(config.path(QStringLiteral("pipe")));
    config.link(config.path(QStringLiteral("pipe")), QStringLiteral("autostart/linked-pipe.desktop"));
    config.link(QStringLiteral("/dev/zero"), QStringLiteral("autostart/zero.desktop"));

    // Declared outside the block so the result survives after the guards are destroyed.
    XdgAutostartFolder::Listing listing;
    {
        // One guard per FIFO, the one in the folder and the one a link leads to, held only while
        // list() runs.
        const testsupport::FifoHangGuard guard(config.path(QStringLiteral("autostart/pipe.desktop")));
        const testsupport::FifoHangGuard linkedGuard(config.path(QStringLiteral("pipe")));
        listing = userFolderAlone(config.root()).list();
    }

    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].displayName, QStringLiteral("Good"));
    QStringList unreadable;
    // Links are followed when listing, so linked-pipe.desktop is reported as not a regular file
    // rather than as a link. The expected names come in file-name order.
    for (const UnreadableFile& file : listing.unreadable) {
        unreadable.append(QFileInfo(file.path).fileName());
        EXPECT_TRUE(file.reason.contains(QStringLiteral("not a regular file"))) << file.reason.toStdString();
    }
    EXPECT_EQ(unreadable, (QStringList{"linked-pipe.desktop", "pipe.desktop", "zero.desktop"}));
}

// removeEntry accepts only files inside the user's autostart folder: a link there is removed
// itself, outside paths throw invalid_argument, and a second removal throws system_error.
TEST(XdgAutostartFolderTest, RemovalDeletesTheEntryOnlyAndNeverFollowsALink)
{
    FixtureTree config;
    const QString target = config.write(QStringLiteral("elsewhere/app.desktop"), "[Desktop Entry]\nName=App\n");
    config.link(target, QStringLiteral("autostart/linked.desktop"));
    const QString plain = config.write(QStringLiteral("autostart/plain.desktop"), "[Desktop Entry]\nName=P\n");
    const XdgAutostartFolder folder(config.root());

    folder.removeEntry(config.path(QStringLiteral("autostart/linked.desktop")));
    EXPECT_FALSE(QFileInfo(config.path(QStringLiteral("autostart/linked.desktop"))).isSymLink());
    // Only the link goes; the file it points at, outside the folder, must survive.
    EXPECT_TRUE(QFile::exists(target)) << "the link goes, its target stays";

    EXPECT_THROW(folder.removeEntry(target), std::invalid_argument);
    // This path starts inside autostart but leaves it through "..", and it is refused like a
    // direct path to the target.
    EXPECT_THROW(folder.removeEntry(config.path(QStringLiteral("autostart/../elsewhere/app.desktop"))),
                 std::invalid_argument);
    EXPECT_TRUE(QFile::exists(target));

    folder.removeEntry(plain);
    EXPECT_FALSE(QFile::exists(plain));
    // The file is already gone, so the failure surfaces as a system error instead of being
    // ignored.
    EXPECT_THROW(folder.removeEntry(plain), std::system_error);
}

// Sets an environment variable, or unsets it for a null value, until the end of the scope.
class ScopedVariable {
public:
    // m_had and m_previous are taken before the change so that the destructor can restore the
    // exact earlier state.
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        // A null value unsets the variable instead of setting it to an empty string.
        value ? qputenv(name, value) : qunsetenv(name);
    }
    // Restores the old value, or unsets the variable if it was not set before.
    ~ScopedVariable() { m_had ? qputenv(m_name, m_previous) : qunsetenv(m_name); }
    // Copying is deleted so that the restore runs once per scope.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals are used
    // here.
    const char* m_name;
    // Needed because qgetenv gives an empty array both for an unset variable and for one set to an
    // empty value.
    bool m_had;
    QByteArray m_previous;
};

// An entry meant for other desktops than the session's, or whose TryExec
// program is not installed, does not start, so it is no item; the session's
// desktops are $XDG_CURRENT_DESKTOP, a list split by colons.
TEST(XdgAutostartFolderTest, EntriesForOtherDesktopsOrMissingProgramsDoNotStart)
{
    FixtureTree config;
    const QString tool = config.write(QStringLiteral("bin/sync-tool"), "#!/bin/sh\n");
    // The tool is executable by its owner. bin/not-a-program stays plain data, so tries-plain-file
    // is never listed even though its path exists.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    const QString plain = config.write(QStringLiteral("bin/not-a-program"), "data\n");
    const QByteArray entries[][2] = {
        {"gnome-only", "OnlyShowIn=GNOME;"},
        {"kde-or-lxqt-only", "OnlyShowIn=KDE;LXQt;"},
        {"not-in-gnome", "NotShowIn=GNOME;Unity;"},
        {"everywhere", "Exec=everywhere"},
        {"tries-absent-path", "TryExec=" + config.path(QStringLiteral("bin/absent")).toUtf8()},
        {"tries-present-path", "TryExec=" + tool.toUtf8()},
        {"tries-plain-file", "TryExec=" + plain.toUtf8()},
        {"tries-name-on-path", "TryExec=sync-tool"},
        {"tries-name-not-on-path", "TryExec=no-such-sync-tool"},
    };
    // Each entry gets Name equal to its key, so listed display names can be compared with the
    // keys.
    for (const auto& [name, line] : entries)
        config.write(QStringLiteral("autostart/") + QString::fromUtf8(name) + QStringLiteral(".desktop"),
                     "[Desktop Entry]\nName=" + name + "\n" + line + "\n");
    // PATH holds only the fixture's bin folder: "sync-tool" is found by name there and
    // "no-such-sync-tool" is not.
    const ScopedVariable path("PATH", config.path(QStringLiteral("bin")).toUtf8().constData());
    // Listed whatever the desktop: no show rule, an executable TryExec path, and a TryExec name
    // found on PATH.
    const QStringList always{"everywhere", "tries-name-on-path", "tries-present-path"};

    // Each case is a value of XDG_CURRENT_DESKTOP and the entries expected to start in addition to
    // the three above.
    struct Case {
        const char* desktops;  // null: not set
        QStringList alsoStarting;
    } const cases[] = {
        {"GNOME", {"gnome-only"}},
        {"ubuntu:GNOME", {"gnome-only"}},
        {"KDE", {"kde-or-lxqt-only", "not-in-gnome"}},
        {"XFCE", {"not-in-gnome"}},
        {"", {"not-in-gnome"}},
        {nullptr, {"not-in-gnome"}},
    };
    for (const Case& c : cases) {
        // Set anew for each case and restored at the end of the iteration, before the next case.
        const ScopedVariable desktop("XDG_CURRENT_DESKTOP", c.desktops);
        QStringList listed;
        for (const AutostartEntry& entry : userFolderAlone(config.root()).entries())
            listed.append(entry.displayName);
        // Sorted because listing follows file names, and these names equal the display names.
        QStringList expected = always + c.alsoStarting;
        expected.sort();
        // Compared as joined strings so a failing case prints both lists in full.
        EXPECT_EQ(listed.join(u' ').toStdString(), expected.join(u' ').toStdString())
            << (c.desktops ? c.desktops : "(unset)");
    }
}

// A session's autostart entries: the user's folder and two system folders
// ($XDG_CONFIG_DIRS order), with files of one name in several of them.
class EffectiveAutostartTest : public testing::Test {
protected:
    // A tray.desktop exists in both system folders, and shadowed, switched-off and gnome-off are
    // overridden by user files. installed-off is hidden by its system copy alone, and extra and
    // own each exist once.
    EffectiveAutostartTest()
    {
        config.write(QStringLiteral("etc-xdg/autostart/tray.desktop"), "[Desktop Entry]\nName=Tray\n");
        config.write(QStringLiteral("etc-xdg/autostart/shadowed.desktop"), "[Desktop Entry]\nName=System Sync\n");
        config.write(QStringLiteral("etc-xdg/autostart/switched-off.desktop"), "[Desktop Entry]\nName=Indexer\n");
        config.write(QStringLiteral("etc-xdg/autostart/gnome-off.desktop"), "[Desktop Entry]\nName=Applet\n");
        config.write(QStringLiteral("etc-xdg/autostart/installed-off.desktop"), "[Desktop Entry]\nName=X\nHidden=true\n");
        config.write(QStringLiteral("usr-xdg/autostart/tray.desktop"), "[Desktop Entry]\nName=Second Tray\n");
        config.write(QStringLiteral("usr-xdg/autostart/extra.desktop"), "[Desktop Entry]\nName=Extra\n");
        config.write(QStringLiteral("user/autostart/shadowed.desktop"), "[Desktop Entry]\nName=My Sync\n");
        config.write(QStringLiteral("user/autostart/switched-off.desktop"), "[Desktop Entry]\nName=Indexer\nHidden=true\n");
        config.write(QStringLiteral("user/autostart/gnome-off.desktop"),
                     "[Desktop Entry]\nName=Applet\nX-GNOME-Autostart-enabled=false\n");
        config.write(QStringLiteral("user/autostart/own.desktop"), "[Desktop Entry]\nName=Own Tool\n");
        // The etc-xdg folder comes first, so its tray.desktop is preferred to the one in usr-xdg.
        folder.setSystemFolders({config.path(QStringLiteral("etc-xdg/autostart")),
                                 config.path(QStringLiteral("usr-xdg/autostart"))});
    }

    QStringList listed() const
    {
        QStringList names;
        // Each line reads "Name @ path relative to the fixture root"; root size plus one also
        // drops the separating slash.
        for (const AutostartEntry& entry : folder.entries())
            names.append(entry.displayName + QStringLiteral(" @ ") + entry.path.mid(config.root().size() + 1));
        return names;
    }

    FixtureTree config;
    // Declared after config, so config is constructed first and can supply the path; swapping the
    // two members would use an unbuilt FixtureTree.
    XdgAutostartFolder folder{config.path(QStringLiteral("user"))};
};

// Of nine distinct file names, four start. switched-off and gnome-off are turned off by user
// copies, and installed-off is hidden in the system folder itself. shadowed shows the user's "My
// Sync", and tray shows the etc-xdg copy. The result is in file-name order: extra, own, shadowed,
// tray.
TEST_F(EffectiveAutostartTest, ListsWhatStartsWithTheUsersFilesOverTheSystems)
{
    EXPECT_EQ(listed(), (QStringList{"Extra @ usr-xdg/autostart/extra.desktop", "Own Tool @ user/autostart/own.desktop",
                                     "My Sync @ user/autostart/shadowed.desktop",
                                     "Tray @ etc-xdg/autostart/tray.desktop"}));
}

// "Remove" means the program does not start any more, whichever folder its
// entry came from; the installed files are never touched.
TEST_F(EffectiveAutostartTest, RemovedEntriesDoNotStartAgain)
{
    // userFileAfter is the exact content expected in the user folder after removal, or null if no
    // user file should remain.
    struct Case {
        const char* entry;
        XdgAutostartFolder::Removal removal;
        const char* userFileAfter; // nullptr: no user file
    };
    // The cases run in order against one folder. The first five remove the four listed entries
    // plus one that is already off, which leaves the listing empty at the end.
    const Case cases[] = {
        {"user/autostart/shadowed.desktop", XdgAutostartFolder::Removal::hidden, "[Desktop Entry]\nHidden=true\n"},
        {"user/autostart/own.desktop", XdgAutostartFolder::Removal::deleted, nullptr},
        {"etc-xdg/autostart/tray.desktop", XdgAutostartFolder::Removal::hidden, "[Desktop Entry]\nHidden=true\n"},
        {"usr-xdg/autostart/extra.desktop", XdgAutostartFolder::Removal::hidden, "[Desktop Entry]\nHidden=true\n"},
        // An entry read from a stored scan may already be switched off: it stays off.
        {"user/autostart/switched-off.desktop", XdgAutostartFolder::Removal::hidden, "[Desktop Entry]\nHidden=true\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.entry);
        const QString entry = config.path(QString::fromLatin1(testCase.entry));
        const QString name = QFileInfo(entry).fileName();
        // An entry with a system file of the same name, or only a system file, is hidden with a
        // minimal user file; a user-only entry is deleted.
        EXPECT_EQ(folder.removeOrHide(entry), testCase.removal);
        QFile userFile(config.path(QStringLiteral("user/autostart/") + name));
        if (testCase.userFileAfter) {
            ASSERT_TRUE(userFile.open(QIODevice::ReadOnly));
            // The user's earlier text, including Name, is replaced by only the group header and
            // Hidden=true.
            EXPECT_EQ(userFile.readAll(), QByteArray(testCase.userFileAfter));
        } else {
            EXPECT_FALSE(userFile.exists());
        }
        for (const QString& listedEntry : listed())
            EXPECT_FALSE(listedEntry.endsWith(u'/' + name)) << listedEntry.toStdString();
    }
    EXPECT_TRUE(listed().isEmpty());
    // The system file that was hidden through a user copy keeps its exact original bytes.
    QFile installed(config.path(QStringLiteral("etc-xdg/autostart/tray.desktop")));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), QByteArray("[Desktop Entry]\nName=Tray\n"));
}

TEST(SystemdUnitFileTest, ReadsTheCommandAndTargets)
{
    // ExecStartPre is ignored and the leading "-" is stripped. Double and single quotes group
    // words, and the backslash-newline joins "--quiet" onto the command. Of two ExecStart lines
    // the first is the one expected.
    const auto unit = SystemdUnitFile::parse("[Unit]\nDescription=Backup\n\n[Service]\n"
                                             "ExecStartPre=/bin/true\n"
                                             "ExecStart=-/usr/bin/backup --to \"My Disk\" 'a b' \\\n  --quiet\n"
                                             "ExecStart=/usr/bin/second\n"
                                             "[Install]\nWantedBy=default.target\nWantedBy=timers.target default.target\n");
    ASSERT_TRUE(unit.execStart);
    EXPECT_EQ(*unit.execStart, (QStringList{"/usr/bin/backup", "--to", "My Disk", "a b", "--quiet"}));
    // WantedBy values split at spaces and gather across lines without repeats: default.target,
    // timers.target, default.target gives two targets.
    EXPECT_EQ(unit.wantedBy, (QStringList{"default.target", "timers.target"}));

    // An empty assignment clears the values gathered before it, for ExecStart and for WantedBy
    // alike.
    const auto reset = SystemdUnitFile::parse("[Service]\nExecStart=/a\nExecStart=\n[Install]\nWantedBy=x\nWantedBy=\n");
    EXPECT_FALSE(reset.execStart);
    EXPECT_TRUE(reset.wantedBy.isEmpty());
}

class SystemdUserUnitFolderTest : public testing::Test {
protected:
    QString unitPath(const QString& name) const { return config.path(QStringLiteral("systemd/user/") + name); }
    QString wantsLink(const QString& target, const QString& name) const
    {
        // Builds systemd/user/<target>.wants/<name>, the link whose presence the tests expect to
        // mean the unit is enabled for that target.
        return config.path(QStringLiteral("systemd/user/%1.wants/%2").arg(target, name));
    }
    SystemdUserUnit find(const SystemdUserUnitFolder::Listing& listing, const QString& name) const
    {
        for (const auto& unit : listing.units) {
            if (unit.unitName == name)
                return unit;
        }
        // A missing unit records a failure but returns a default unit, so the test goes on instead
        // of crashing.
        ADD_FAILURE() << "no unit " << name.toStdString();
        return {};
    }

    FixtureTree config;
};

// Only lower-case *.service files that are not dotfiles count as units. A folder named
// folder.service is reported unreadable, and sync counts as enabled through its link in
// default.target.wants.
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

    // Built from the config home; units are read from its systemd/user folder.
    const auto listing = SystemdUserUnitFolder(config.root()).list();
    ASSERT_EQ(listing.units.size(), 2u);
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].path, unitPath(QStringLiteral("folder.service")));
    const SystemdUserUnit sync = find(listing, QStringLiteral("sync.service"));
    EXPECT_EQ(sync.path, unitPath(QStringLiteral("sync.service")));
    EXPECT_EQ(sync.execStart, (QStringList{"/usr/bin/sync-daemon", "-f"}));
    EXPECT_TRUE(sync.enabled);
    // idle has no link in any wants folder, so it is not enabled.
    EXPECT_FALSE(find(listing, QStringLiteral("idle.service")).enabled);
}

// Units are often links into a package's folder, so a link is followed; a
// FIFO or device at the end of one is named as unreadable, never waited on.
TEST_F(SystemdUserUnitFolderTest, UnitsThatAreNotFilesAreReportedWithoutWaiting)
{
    const QString packaged = config.write(QStringLiteral("package/packaged.service"), "[Service]\nExecStart=/usr/bin/p\n");
    // The only valid unit is a link to a file outside the folder, and it is read through the link.
    config.link(packaged, QStringLiteral("systemd/user/packaged.service"));
    testsupport::makeFifo(unitPath(QStringLiteral("pipe.service")));
    config.link(QStringLiteral("/dev/zero"), QStringLiteral("systemd/user/zero.service"));
    // One byte over maximumFileBytes is enough for the file to be refused as too large.
    config.write(QStringLiteral("systemd/user/huge.service"), QByteArray(SystemdUnitFile::maximumFileBytes + 1, '#'));

    SystemdUserUnitFolder::Listing listing;
    {
        // Only the FIFO needs a guard; zero.service leads to a device.
        const testsupport::FifoHangGuard guard(unitPath(QStringLiteral("pipe.service")));
        listing = SystemdUserUnitFolder(config.root()).list();
    }

    ASSERT_EQ(listing.units.size(), 1u);
    EXPECT_EQ(listing.units[0].execStart, QStringList{"/usr/bin/p"});
    // The three reasons come in file-name order: huge, pipe, zero.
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
    // Here the config home has no systemd/user folder at all, and unlike the autostart folder this
    // throws.
    EXPECT_THROW(SystemdUserUnitFolder(config.root()).list(), std::system_error);
}

TEST_F(SystemdUserUnitFolderTest, SwitchingLinksAndUnlinksWithoutTouchingTheUnit)
{
    // The comment line and the two targets let the test check that the file text stays byte for
    // byte unchanged and that one link is made per target.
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
        // Each link points at the unit's path in the user folder.
        EXPECT_EQ(link.symLinkTarget(), unitPath(QStringLiteral("sync.service")));
    }
    EXPECT_TRUE(find(folder.list(), QStringLiteral("sync.service")).enabled);
    folder.setEnabled(unit, true); // switching on twice replaces the link in place
    // The count includes hidden and system entries, so a leftover temporary file would also fail
    // this check.
    EXPECT_EQ(QDir(config.path(QStringLiteral("systemd/user/default.target.wants"))).entryList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);

    folder.setEnabled(unit, false);
    // Switching off removes the link; the unit file itself is checked unchanged below.
    EXPECT_FALSE(QFileInfo(wantsLink(QStringLiteral("default.target"), QStringLiteral("sync.service"))).exists());
    EXPECT_FALSE(find(folder.list(), QStringLiteral("sync.service")).enabled);
    QFile file(unitPath(QStringLiteral("sync.service")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), unitText);
}

// A regular file where a link would be is not removed by disabling. Enabling a unit without
// WantedBy throws invalid_argument.
TEST_F(SystemdUserUnitFolderTest, DisablingLeavesARealFileAndAUnitWithoutTargetIsRefused)
{
    config.write(QStringLiteral("systemd/user/sync.service"), "[Service]\nExecStart=/a\n[Install]\nWantedBy=default.target\n");
    config.write(QStringLiteral("systemd/user/plain.service"), "[Service]\nExecStart=/a\n");
    const QString stray = config.write(QStringLiteral("systemd/user/default.target.wants/sync.service"), "not a link");
    const SystemdUserUnitFolder folder(config.root());
    const auto listing = folder.list();

    folder.setEnabled(find(listing, QStringLiteral("sync.service")), false);
    EXPECT_TRUE(QFile::exists(stray));
    // The listing taken before is reused; plain.service has no targets to link into.
    EXPECT_THROW(folder.setEnabled(find(listing, QStringLiteral("plain.service")), true), std::invalid_argument);
}

} // namespace
