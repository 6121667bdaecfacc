#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace testsupport {

// Where a test body that needs other privileges than the run's should go.
enum class Privilege { runHere, doneInChild, cannotDrop };

// What a child that ran this very test printed, and how it ended.
struct ChildTestRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs this very test again in a child: `launcher` with `launcherArguments`,
// then this test program filtered to this test. A child still running after
// `limit` is killed and the test fails: a body that hangs is a fault, never a
// reason to skip.
ChildTestRun runThisTestInChild(const QString& launcher, const QStringList& launcherArguments,
                                const QProcessEnvironment& environment, std::chrono::milliseconds limit);

// The first folder on the way to any of `paths` that the user "nobody" may
// not pass through (its mode alone decides, as nobody belongs to no group of
// the tree's owner); empty when nobody reaches them all.
QString firstFolderNobodyCannotPass(const QStringList& paths);

// Runs a test body as the unprivileged user "nobody" when the tests run as root
// (permissions mean nothing to root): re-runs this very test in a child process
// through setpriv. `reason` says why when it cannot, among them a checkout
// or build kept where nobody may not go (a private temporary folder).
Privilege runUnprivileged(std::string& reason);
// Runs a test body as root in a private mount namespace (unshare -m), where it
// may mount freely: re-runs this very test in such a child. Mounts made there
// vanish with the child.
// A child that does not finish fails the test (see runThisTestInChild).
Privilege runInPrivateMountNamespace(std::string& reason);

} // namespace testsupport

// The preamble of a test body that must run with other privileges: the body
// goes on here, or a child ran it and the test returns, or it is skipped with
// the reason. A macro, since only the test body itself can skip or return.
#define VURUVIZID_RUN_WITH_PRIVILEGE_OR_SKIP(runner)                                                                   \
    do {                                                                                                               \
        std::string privilegeReason;                                                                                   \
        switch (runner(privilegeReason)) {                                                                             \
        case ::testsupport::Privilege::cannotDrop:                                                                     \
            GTEST_SKIP() << privilegeReason;                                                                           \
        case ::testsupport::Privilege::doneInChild:                                                                    \
            return;                                                                                                    \
        case ::testsupport::Privilege::runHere:                                                                        \
            break;                                                                                                     \
        }                                                                                                              \
    } while (false)

// The rest of the test body runs as "nobody" (see runUnprivileged).
#define RUN_UNPRIVILEGED_OR_SKIP() VURUVIZID_RUN_WITH_PRIVILEGE_OR_SKIP(::testsupport::runUnprivileged)
// The rest of the test body runs in a private mount namespace (see runInPrivateMountNamespace).
#define RUN_IN_PRIVATE_MOUNTS_OR_SKIP() VURUVIZID_RUN_WITH_PRIVILEGE_OR_SKIP(::testsupport::runInPrivateMountNamespace)
