#include "support/Privilege.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <unistd.h>

using testsupport::ChildTestRun;
using testsupport::firstFolderNobodyCannotPass;
using testsupport::runThisTestInChild;

namespace {

constexpr const char* hangVariable = "VURUVIZID_TEST_HANG_IN_CHILD";

// The child's body never returns, as one that deadlocks: the parent must kill
// it and fail, where it once only skipped.
TEST(ChildTestRunTest, AChildThatHangsIsKilledAndFailsTheTest)
{
    if (qEnvironmentVariableIsSet(hangVariable)) {
        for (;;)
            ::pause();
    }
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("env"));
    ASSERT_FALSE(launcher.isEmpty());
    ChildTestRun run;
    EXPECT_NONFATAL_FAILURE(run = runThisTestInChild(launcher, {QString::fromLatin1(hangVariable) + QStringLiteral("=1")},
                                                     QProcessEnvironment::systemEnvironment(), std::chrono::seconds(3)),
                            "did not finish within 3 s and was killed");
    EXPECT_FALSE(run.finished);
    EXPECT_TRUE(run.output.contains("[ RUN      ] ChildTestRunTest.AChildThatHangsIsKilledAndFailsTheTest"))
        << "the child hung in the body itself: " << run.output.toStdString();
}

// A checkout in a private temporary folder cannot be reached by the user a
// test drops to: the first closed folder on the way is named, so the test is
// skipped with it instead of failing in a child that cannot read its files.
TEST(ChildTestRunTest, TheFirstFolderNobodyCannotPassIsNamed)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString outer = root.filePath(QStringLiteral("outer"));
    const QString inner = outer + QStringLiteral("/inner");
    ASSERT_TRUE(QDir().mkpath(inner + QStringLiteral("/tree")));
    const auto setMode = [](const QString& folder, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
    };
    setMode(root.path(), 0755);
    if (const QString closed = firstFolderNobodyCannotPass({root.path()}); !closed.isEmpty())
        GTEST_SKIP() << "the temporary folder lies below " << closed.toStdString() << ", closed to nobody";
    struct Case {
        mode_t outerMode;
        mode_t innerMode;
        QString expected;
    };
    for (const Case& c : {Case{0755, 0755, QString()}, Case{0700, 0755, outer}, Case{0755, 0700, inner},
                          Case{0700, 0700, outer}, Case{0711, 0755, QString()}}) {
        setMode(outer, c.outerMode);
        setMode(inner, c.innerMode);
        EXPECT_EQ(firstFolderNobodyCannotPass({root.path(), inner + QStringLiteral("/tree")}), c.expected)
            << std::oct << c.outerMode << " " << c.innerMode;
    }
    setMode(outer, 0755);
    setMode(inner, 0755);
}

} // namespace
