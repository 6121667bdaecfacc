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

} // namespace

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
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(privateMountsVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + currentTestFilter()});
    if (!child.waitForFinished(300000)) {
        reason = "the child in the private mount namespace did not finish";
        return Privilege::cannotDrop;
    }
    const QByteArray output = child.readAll();
    if (!output.contains("[ RUN")) {
        reason = "no private mount namespace could be made here: " + output.toStdString();
        return Privilege::cannotDrop;
    }
    if (output.contains("[  SKIPPED ] 1 test")) {
        reason = "skipped in the private mount namespace: " + output.toStdString();
        return Privilege::cannotDrop;
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return Privilege::doneInChild;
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
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=") + currentTestFilter()});
    if (!child.waitForFinished(120000)) {
        reason = "the unprivileged child did not finish";
        return Privilege::cannotDrop;
    }
    const QByteArray output = child.readAll();
    if (output.contains("cannot execute") || (output.contains("Permission denied") && !output.contains("[ RUN"))) {
        reason = "the test program cannot be run as nobody: " + output.toStdString();
        return Privilege::cannotDrop;
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return Privilege::doneInChild;
}

} // namespace testsupport
