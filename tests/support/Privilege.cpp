/*
 * Re-runs the test that is running in a child process started through a launcher (setpriv to
 * become nobody, unshare for a private mount namespace) and turns what the child printed and how
 * it ended into the parent's verdict. runUnprivileged and runInPrivateMountNamespace each return
 * runHere, doneInChild or cannotDrop with a reason. Both go through runThisTestInChild. Before
 * anything is launched, firstFolderNobodyCannotPass checks that nobody can reach the trees the
 * child reads.
 */
#include "support/Privilege.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

namespace {

// Gives "Suite.Name" for --gtest_filter, so the child runs only this test; it must be called while
// a test is running, since current_test_info is null otherwise.
QString currentTestFilter()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("%1.%2").arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
}

// Only its presence is checked. The child sees it and runs the body itself instead of launching
// yet another child.
constexpr const char* privateMountsVariable = "VURUVIZID_TEST_PRIVATE_MOUNTS";

// A child that ran this test body: its verdict is the test's.
Privilege judgeChild(const ChildTestRun& run)
{
    // Both checks must hold. A child whose test was skipped prints no "PASSED ] 1 test" line, so
    // it fails here rather than counting as a pass.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    return Privilege::doneInChild;
}

// Where a child run as nobody must reach: the test program, and the source
// and build trees whose files the tests read.
QStringList treesTheChildReads()
{
    QStringList trees{QCoreApplication::applicationDirPath()};
    for (const char* variable : {"TEST_SOURCE_DIR", "TEST_BINARY_DIR"})
        if (qEnvironmentVariableIsSet(variable))
            trees << qEnvironmentVariable(variable);
    return trees;
}

// Chooses one class of bits as the kernel does: owner bits when nobody owns the folder, else group
// bits for nobody's primary group, else the others' bits. Supplementary groups are ignored,
// matching --clear-groups below.
bool nobodyMayPass(const struct stat& folder, uid_t nobodyUser, gid_t nobodyGroup)
{
    if (folder.st_uid == nobodyUser)
        return folder.st_mode & S_IXUSR;
    if (folder.st_gid == nobodyGroup)
        return folder.st_mode & S_IXGRP;
    return folder.st_mode & S_IXOTH;
}

} // namespace

QString firstFolderNobodyCannotPass(const QStringList& paths)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    const uid_t nobodyUser = nobody ? nobody->pw_uid : 65534;
    const gid_t nobodyGroup = nobody ? nobody->pw_gid : 65534;
    for (const QString& path : paths) {
        // From the root down, so the answer is the outermost closed folder.
        QStringList folders;
        // Collects each ancestor up to, but not including, "/". For /a/b/c the list becomes /a,
        // /a/b, /a/b/c.
        for (QString folder = QFileInfo(path).absoluteFilePath(); !folder.isEmpty() && folder != QStringLiteral("/");
             folder = QFileInfo(folder).path())
            folders.prepend(folder);
        for (const QString& folder : folders) {
            struct stat status {};
            // A path that does not exist, or is not a folder, is passed over, so a missing tree
            // names no folder.
            if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
                continue;
            if (!nobodyMayPass(status, nobodyUser, nobodyGroup))
                return folder;
        }
    }
    return {};
}

ChildTestRun runThisTestInChild(const QString& launcher, const QStringList& launcherArguments,
                                const QProcessEnvironment& environment, std::chrono::milliseconds limit)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    // With the channels merged, output holds both stdout and stderr, which the callers search for
    // gtest lines and launcher errors.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(launcher, launcherArguments
                              + QStringList{QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=") + currentTestFilter()});
    ChildTestRun run;
    run.finished = child.waitForFinished(static_cast<int>(limit.count()));
    if (!run.finished) {
        // Skipping here would let a body that deadlocks pass the run as
        // "skipped"; the child goes, so it holds nothing of the run either.
        child.kill();
        // Waiting without a limit after the kill lets readAll collect everything the child printed
        // before it died.
        child.waitForFinished(-1);
        run.output = child.readAll();
        ADD_FAILURE() << "the child running " << currentTestFilter().toStdString() << " through "
                      << launcher.toStdString() << " did not finish within "
                      << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                      << " s and was killed; what it printed:\n"
                      << run.output.toStdString();
        return run;
    }
    run.output = child.readAll();
    // A crash or a signal yields -1, which judgeChild fails.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return run;
}

Privilege runInPrivateMountNamespace(std::string& reason)
{
    if (std::getenv(privateMountsVariable))
        return Privilege::runHere;
    if (::geteuid() != 0) {
        reason = "mounting needs root (in a private mount namespace), and the tests do not run as root";
        return Privilege::cannotDrop;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        reason = "unshare is missing, so no private mount namespace can be made";
        return Privilege::cannotDrop;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(privateMountsVariable), QStringLiteral("1"));
    const ChildTestRun run = runThisTestInChild(
        unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")}, environment,
        std::chrono::seconds(300));
    // runThisTestInChild has already added the failure; doneInChild only makes the parent's body
    // return.
    if (!run.finished)
        return Privilege::doneInChild;
    // With no RUN line the test never started, so unshare itself failed. That is a skip, not a
    // failure of the test.
    if (!run.output.contains("[ RUN")) {
        reason = "no private mount namespace could be made here: " + run.output.toStdString();
        return Privilege::cannotDrop;
    }
    // If the child skipped too, its output is passed up as the reason, so the parent skips with
    // it.
    if (run.output.contains("[  SKIPPED ] 1 test")) {
        reason = "skipped in the private mount namespace: " + run.output.toStdString();
        return Privilege::cannotDrop;
    }
    return judgeChild(run);
}

Privilege runUnprivileged(std::string& reason)
{
    if (::geteuid() != 0)
        return Privilege::runHere;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        reason = "running as root and setpriv is missing, so permissions cannot be tested";
        return Privilege::cannotDrop;
    }
    // Checking up front turns an unreachable checkout into a skip that names the closed folder,
    // instead of a child that fails to read its files.
    if (const QString closed = firstFolderNobodyCannotPass(treesTheChildReads()); !closed.isEmpty()) {
        reason = "running as root, and nobody may not pass " + closed.toStdString()
                 + " to reach the tests and their files (keep the checkout where every user may pass)";
        return Privilege::cannotDrop;
    }
    const ChildTestRun run = runThisTestInChild(
        setpriv,
        {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")},
        QProcessEnvironment::systemEnvironment(), std::chrono::seconds(120));
    if (!run.finished)
        return Privilege::doneInChild;
    // A "Permission denied" printed before any RUN line means setpriv could not start the program
    // as nobody. A denial after RUN comes from the body itself and is judged as a failure.
    if (run.output.contains("cannot execute")
        || (run.output.contains("Permission denied") && !run.output.contains("[ RUN"))) {
        reason = "the test program cannot be run as nobody: " + run.output.toStdString();
        return Privilege::cannotDrop;
    }
    return judgeChild(run);
}

} // namespace testsupport
