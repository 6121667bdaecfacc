#include "support/Privilege.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QStandardPaths>

#include <unistd.h>

using testsupport::ChildTestRun;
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

} // namespace
