/*
 * Tests the application configuration: its built-in values, JSON override files applied over them,
 * refusal of a FIFO without blocking, and reloading the main configuration from the file named in
 * VURUVIZID_CONFIG. Each override case writes its file into a temporary folder under the case's
 * name, then checks the event URL, whether a problem was reported and that the built-in bundle
 * identifier remains.
 */
#include "shared/configuration/AppConfiguration.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

namespace {

TEST(AppConfiguration, BuiltInValuesCommitNoToken)
{
    const AppConfiguration configuration = AppConfiguration::builtIn();
    EXPECT_EQ(configuration.bundleIdentifier(), QStringLiteral("com.vuruvizid.Vuruvizid"));
    EXPECT_EQ(configuration.value(configurationkey::analyticsEventToken), QString());
    EXPECT_EQ(configuration.value(configurationkey::analyticsEventUrl), QString());
    // value() tells an empty string (key known) from nullopt (key unknown).
    EXPECT_FALSE(configuration.value(QStringLiteral("NOSUCHKEY")).has_value());
}

TEST(AppConfiguration, OverrideFileReplacesValuesOrIsRejectedWhole)
{
    QTemporaryDir folder;
    struct Case {
        const char* what;
        std::optional<QByteArray> contents;
        QString expectedUrl;
        bool problem;
    };
    // Any problem rejects the whole file: a non-text value for one key discards the valid URL next
    // to it, while unknown keys such as "EXTRA" are accepted.
    const QList<Case> cases = {
        {"good override", QByteArray(R"({"APPEVENTURL": "http://127.0.0.1:8080/e", "EXTRA": "x"})"),
         QStringLiteral("http://127.0.0.1:8080/e"), false},
        {"missing file", std::nullopt, QString(), true},
        {"not an object", QByteArray("[1, 2]"), QString(), true},
        {"broken JSON", QByteArray("{"), QString(), true},
        {"a value that is not text", QByteArray(R"({"APPEVENTURL": "https://a.example/e", "APPEVENTTOKEN": 5})"),
         QString(), true},
    };
    for (const Case& testCase : cases) {
        const QString path = folder.filePath(QString::fromLatin1(testCase.what));
        // The missing-file case writes nothing, so the path does not exist.
        if (testCase.contents) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*testCase.contents);
        }
        QString problem;
        const AppConfiguration configuration = AppConfiguration::withOverrides(path, &problem);
        EXPECT_EQ(configuration.text(configurationkey::analyticsEventUrl), testCase.expectedUrl) << testCase.what;
        EXPECT_EQ(!problem.isEmpty(), testCase.problem) << testCase.what;
        EXPECT_EQ(configuration.bundleIdentifier(), QStringLiteral("com.vuruvizid.Vuruvizid")) << testCase.what;
    }
}

// Start-up reads this file before anything else: a FIFO named in the
// environment must give a problem at once, not hold the application.
TEST(AppConfiguration, AnOverrideThatIsNoRegularFileIsRejectedWithoutWaiting)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config.json"));
    testsupport::makeFifo(path);
    QString problem;
    {
        const testsupport::FifoHangGuard guard(path);
        const AppConfiguration configuration = AppConfiguration::withOverrides(path, &problem);
        EXPECT_EQ(configuration.bundleIdentifier(), QStringLiteral("com.vuruvizid.Vuruvizid"));
    }
    // The problem text gives the path and the kind of file found there.
    EXPECT_EQ(problem, path + QStringLiteral(" is a FIFO, not a regular file"));
}

TEST(AppConfiguration, MainReadsTheFileNamedInTheEnvironment)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"ENVIRONMENT": "test"})");
    file.close();

    // main() changes only after reloadMain(), so each change to the variable is followed by a
    // reload.
    qputenv("VURUVIZID_CONFIG", QFile::encodeName(path));
    AppConfiguration::reloadMain();
    EXPECT_EQ(AppConfiguration::main().text(configurationkey::environment), QStringLiteral("test"));
    // Unsetting and reloading restores the built-in "production" environment for later tests.
    qunsetenv("VURUVIZID_CONFIG");
    AppConfiguration::reloadMain();
    EXPECT_EQ(AppConfiguration::main().text(configurationkey::environment), QStringLiteral("production"));
}

} // namespace
