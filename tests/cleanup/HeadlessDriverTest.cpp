#include "CleanupTestTree.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <nlohmann/json.hpp>

#include <map>

using namespace cleanuptest;

namespace {

struct DriverRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

DriverRun runDriver(const QString& home, const QStringList& arguments,
                    const std::map<QString, QString>& variables = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HEADLESS_PATH), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

TEST(HeadlessDriverTest, PrintsEachScannersResultAsJson)
{
    testsupport::TemporaryHome home;
    const std::string h = home.path().toStdString();
    writePatternFile(h + "/Documents/a.bin", 300'000, 1);
    writePatternFile(h + "/Downloads/a.bin", 300'000, 1);
    writePatternFile(h + "/.local/share/Trash/files/gone.txt", 100, 2);

    const DriverRun duplicates = runDriver(home.path(), {QStringLiteral("duplicates")});
    ASSERT_EQ(duplicates.exitCode, 0) << duplicates.errors.toStdString();
    const auto found = nlohmann::json::parse(duplicates.output.toStdString());
    EXPECT_EQ(found.at("duplicateGroups").size(), 1u);
    EXPECT_EQ(found.at("count"), 2);

    const DriverRun junk = runDriver(home.path(), {QStringLiteral("junk")});
    ASSERT_EQ(junk.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(junk.output.toStdString()).at("cleanupGroups").size(), 5u);

    const DriverRun largeOld = runDriver(home.path(), {QStringLiteral("large-old")});
    ASSERT_EQ(largeOld.exitCode, 0);
    EXPECT_TRUE(nlohmann::json::parse(largeOld.output.toStdString()).at("cleanupGroups").empty());
}

TEST(HeadlessDriverTest, AHomeOfTheRootFolderIsRefusedWithoutScanning)
{
    for (const char* command : {"junk", "large-old", "duplicates"}) {
        const DriverRun run = runDriver(QStringLiteral("/"), {QString::fromLatin1(command)});
        EXPECT_NE(run.exitCode, 0) << command;
        EXPECT_TRUE(run.output.isEmpty()) << command;
        EXPECT_TRUE(run.errors.contains("The home folder \"/\" cannot be scanned or cleaned: it is the root folder."))
            << command << ": " << run.errors.toStdString();
    }
}

// The flow completes even when an area fails; the driver must still fail and
// name the area. Without the engine's libraries the security area cannot scan.
TEST(HeadlessDriverTest, ASmartScanWithAFailedAreaFailsAndNamesIt)
{
    testsupport::TemporaryHome home;
    const QString emptyLibraryFolder = home.filePath(QStringLiteral("no-sdk"));
    QDir().mkpath(emptyLibraryFolder);

    const DriverRun run = runDriver(home.path(), {QStringLiteral("scan")},
                                    {{QStringLiteral("VURUVIZID_SDK_DIR"), emptyLibraryFolder}});

    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("vuruvizid-headless: the scan of security failed")) << run.errors.right(2000).toStdString();
    EXPECT_FALSE(run.errors.contains("the scan of cleanup failed"));
    const auto printed = nlohmann::json::parse(run.output.toStdString());
    EXPECT_EQ(printed.at("steps").size(), 3u) << "the record is still printed";
}

TEST(HeadlessDriverTest, AnUnknownCommandFailsOnStandardError)
{
    testsupport::TemporaryHome home;
    const DriverRun run = runDriver(home.path(), {QStringLiteral("no-such-command")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.isEmpty());
    EXPECT_TRUE(run.errors.contains("unknown command"));
}

} // namespace
