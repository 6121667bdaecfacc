// Which folders may be the home the cleanup scans and deletes in, on this
// machine's real filesystem hierarchy.
#include "cleanup/HomeFolderCheck.h"

#include "support/Privilege.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool refusedAsSystemFolder(const std::optional<std::string>& reason)
{
    return reason
           && (reason->find("system folder") != std::string::npos || reason->find("root folder") != std::string::npos);
}

// As root, HOME=/etc was accepted and the files of /etc listed as old: every
// system folder of the hierarchy is refused, whoever owns it, while real homes
// elsewhere stay usable.
TEST(HomeFolderCheckTest, EverySystemFolderIsRefusedAndRealHomesAreNot)
{
    struct Case {
        std::string home;
        bool refused;
    };
    const std::vector<Case> cases{
        {"/", true},           {"/etc", true},          {"/etc/ssl", true},        {"/etc/skel/user", true},
        {"/usr", true},        {"/usr/local", true},    {"/usr/share/doc", true},  {"/boot", true},
        {"/boot/grub", true},  {"/proc", true},         {"/proc/self", true},      {"/sys", true},
        {"/sys/kernel", true}, {"/dev", true},          {"/dev/shm", true},        {"/run", true},
        {"/run/user", true},   {"/var", true},          {"/tmp", true},            {"/home", true},
        {"/opt", true},        {"/srv", true},          {"/mnt", true},            {"/media", true},
        {"/bin", true},        {"/sbin", true},         {"/lib", true},            {"/lib64", true},
        {"/var/lib", true},    {"/var/lib/dpkg", true}, {"/var/spool", true},      {"/var/spool/cron", true},
        {"/var/log", true},    {"/var/log/apt", true},  {"/var/cache", true},      {"/var/cache/apt", true},
        {"/var/mail", true},   {"/var/backups", true},  {"/opt/tool", true},       {"/srv/www", true},
        {"/var/lib/alice", true}, {"/srv/homes/bob", true},
        {"/root", false},      {"/home/alice", false},  {"/var/home/alice", false}, {"/var/tmp/alice", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedAsSystemFolder(unusableHomeReason(c.home)), c.refused)
            << c.home << ": " << unusableHomeReason(c.home).value_or("usable");

    // A home that this process owns and that is no system folder is used as it is.
    QTemporaryDir own;
    EXPECT_EQ(unusableHomeReason(QDir(own.path()).canonicalPath().toStdString()), std::nullopt);
    if (::geteuid() == 0)
        EXPECT_EQ(unusableHomeReason("/root"), std::nullopt) << "root's own home";
}

// A service account's home lies in the system's state (/var/lib/<service>):
// there it is usable as that account's own home, and no other folder beside
// it is. The user database is swapped in a private mount namespace for one
// whose running user lives in /srv.
TEST(HomeFolderCheckTest, AFolderOfTheSystemsStateIsAHomeOnlyForTheAccountItBelongsTo)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    ASSERT_EQ(::system("mount -t tmpfs tmpfs /srv && mkdir -m 700 /srv/service /srv/other"), 0);
    QTemporaryDir folder;
    QFile passwd(folder.filePath(QStringLiteral("passwd")));
    ASSERT_TRUE(passwd.open(QIODevice::WriteOnly));
    passwd.write(QByteArray("root:x:0:0:root:/srv/service:/bin/sh\n"));
    passwd.close();
    ASSERT_EQ(::system(("mount --bind " + passwd.fileName().toStdString() + " /etc/passwd").c_str()), 0);

    EXPECT_EQ(unusableHomeReason("/srv/service"), std::nullopt);
    EXPECT_TRUE(refusedAsSystemFolder(unusableHomeReason("/srv/other"))) << "another folder beside it";
    EXPECT_TRUE(refusedAsSystemFolder(unusableHomeReason("/srv"))) << "the tree itself";
    EXPECT_TRUE(refusedAsSystemFolder(unusableHomeReason("/var/lib")));
}

TEST(HomeFolderCheckTest, ALinkToASystemFolderIsJudgedByWhereItLeads)
{
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), link));
    const auto reason = unusableHomeReason(link.toStdString());
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("it is the system folder /etc (it resolves to /etc)"), std::string::npos) << *reason;
}

// Nothing below such a home could be listed, and its name would break every
// text the scan writes: it is refused, saying why.
TEST(HomeFolderCheckTest, AHomeWhosePathIsNotUtf8IsRefused)
{
    QTemporaryDir folder;
    const std::string home = QFile::encodeName(folder.path()).toStdString() + "/caf\xe9";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    const auto reason = unusableHomeReason(home);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("its path is not valid UTF-8"), std::string::npos) << *reason;
}

} // namespace
