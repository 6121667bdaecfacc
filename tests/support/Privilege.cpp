#include "support/Privilege.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <cstdlib>

namespace testsupport {

namespace {

QString currentTestFilter()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("%1.%2").arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
}

constexpr const char* privateMountsVariable = "VURUVIZID_TEST_PRIVATE_MOUNTS";

// A child that ran this test body: its verdict is the test's.
Privilege judgeChild(const ChildTestRun& run)
{
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    return Privilege::doneInChild;
}

} // namespace

ChildTestRun runThisTestInChild(const QString& launcher, const QStringList& launcherArguments,
                                const QProcessEnvironment& environment, std::chrono::milliseconds limit)
{
    QProcess child;
    child.setProcessEnvironment(environment);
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
    if (!run.finished)
        return Privilege::doneInChild;
    if (!run.output.contains("[ RUN")) {
        reason = "no private mount namespace could be made here: " + run.output.toStdString();
        return Privilege::cannotDrop;
    }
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
    const ChildTestRun run = runThisTestInChild(
        setpriv,
        {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")},
        QProcessEnvironment::systemEnvironment(), std::chrono::seconds(120));
    if (!run.finished)
        return Privilege::doneInChild;
    if (run.output.contains("cannot execute")
        || (run.output.contains("Permission denied") && !run.output.contains("[ RUN"))) {
        reason = "the test program cannot be run as nobody: " + run.output.toStdString();
        return Privilege::cannotDrop;
    }
    return judgeChild(run);
}

} // namespace testsupport
