#include "support/cleanup/CleanupTestTree.h"
#include "support/Patience.h"
#include "support/Privilege.h"
#include "support/StoppedLockHolder.h"

#include "support/DeepSettingsValue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace cleanuptest;

namespace {

struct DriverRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// How a run is started: extra variables, and shell commands run before the
// driver takes the shell's place (limits, or a HOME no QString can hold).
struct DriverSetup {
    std::map<QString, QString> variables;
    QString shellPrelude;
    QString workingFolder; // the test's own when empty
    QString program; // the built driver when empty
};

// A driver that has not ended within the test kit's patience is killed and
// counts as a hang.
const int driverTimeoutMilliseconds = testsupport::patienceMs();

std::unique_ptr<QProcess> startDriver(const QString& home, const QStringList& arguments, const DriverSetup& setup = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const auto& [name, value] : setup.variables)
        environment.insert(name, value);
    process->setProcessEnvironment(environment);
    if (!setup.workingFolder.isEmpty())
        process->setWorkingDirectory(setup.workingFolder);
    const QString program = setup.program.isEmpty() ? QStringLiteral(HEADLESS_PATH) : setup.program;
    if (setup.shellPrelude.isEmpty()) {
        process->start(program, arguments);
    } else {
        process->start(QStringLiteral("/bin/sh"),
                       QStringList{QStringLiteral("-c"), setup.shellPrelude + QStringLiteral("; exec \"$0\" \"$@\""),
                                   program}
                           + arguments);
    }
    return process;
}

DriverRun finishDriver(QProcess& process)
{
    if (!process.waitForFinished(driverTimeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAllStandardOutput(), process.readAllStandardError() + "\n[killed: no end in time]"};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

DriverRun runDriverWith(const QString& home, const QStringList& arguments, const DriverSetup& setup)
{
    const auto process = startDriver(home, arguments, setup);
    return finishDriver(*process);
}

DriverRun runDriver(const QString& home, const QStringList& arguments,
                    const std::map<QString, QString>& variables = {})
{
    return runDriverWith(home, arguments, DriverSetup{variables, {}});
}

// The JSON documents the driver printed, in order (a fix run prints two).
std::vector<nlohmann::json> printedDocuments(const QByteArray& output)
{
    std::vector<nlohmann::json> documents;
    std::istringstream stream(output.toStdString());
    while ((stream >> std::ws).peek() != std::char_traits<char>::eof()) {
        nlohmann::json document;
        stream >> document;
        documents.push_back(std::move(document));
    }
    return documents;
}

const nlohmann::json& stepOf(const nlohmann::json& record, const char* area)
{
    for (const auto& step : record.at("steps")) {
        if (step.at("stepId") == area)
            return step;
    }
    throw std::runtime_error(std::string("no step for ") + area);
}

std::int64_t threatsDetected(const nlohmann::json& securityStep)
{
    return securityStep.at("data").at("security").at("_0").at("detectedThreats").get<std::int64_t>();
}

// The industry-standard antivirus test file, which the shipped definitions
// detect anywhere in a file (kept as hex so this source is no sample itself).
QByteArray standardTestFile()
{
    return QByteArray::fromHex("58354f2150254041505b345c505a58353428505e2937434329377d2445494341522d5354414e4441"
                               "52442d414e544956495255532d544553542d46494c452124482b482a");
}

// A home for the smart scan and its fix: the machine-wide junk folders stand
// in an empty folder, and the memory purge is kept small.
void prepareSmartScanHome(const testsupport::TemporaryHome& home)
{
    QDir().mkpath(home.filePath(QStringLiteral("system-root")));
    home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"),
                   "[General]\nMaximumMemoryPurgeBytes=1048576\n");
}

DriverSetup smartScanSetup(const testsupport::TemporaryHome& home)
{
    return DriverSetup{{{QStringLiteral("VURUVIZID_JUNK_SYSTEM_ROOT"), home.filePath(QStringLiteral("system-root"))}},
                       {}};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(HeadlessDriverTest, PrintsEachScannersResultAsJson)
{
    testsupport::TemporaryHome home;
    const std::string h = home.path().toStdString();
    writePatternFile(h + "/Documents/a.bin", 300'000, 1);
    writePatternFile(h + "/Downloads/a.bin", 300'000, 1);
    writePatternFile(h + "/.local/share/Trash/files/gone.txt", 100, 2);

    // The whole document, indented by two spaces as the JSON library writes
    // it, and one line break after it.
    const auto printedAsIndented = [](const DriverRun& run) {
        const std::string text = run.output.toStdString();
        return text == nlohmann::json::parse(text).dump(2) + "\n";
    };

    const DriverRun duplicates = runDriver(home.path(), {QStringLiteral("duplicates")});
    ASSERT_EQ(duplicates.exitCode, 0) << duplicates.errors.toStdString();
    const auto found = nlohmann::json::parse(duplicates.output.toStdString());
    EXPECT_EQ(found.at("duplicateGroups").size(), 1u);
    EXPECT_EQ(found.at("count"), 2);
    EXPECT_TRUE(printedAsIndented(duplicates)) << duplicates.output.toStdString();

    const DriverRun junk = runDriver(home.path(), {QStringLiteral("junk")});
    ASSERT_EQ(junk.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(junk.output.toStdString()).at("cleanupGroups").size(), 5u);
    EXPECT_TRUE(printedAsIndented(junk)) << junk.output.toStdString();

    const DriverRun largeOld = runDriver(home.path(), {QStringLiteral("large-old")});
    ASSERT_EQ(largeOld.exitCode, 0);
    EXPECT_TRUE(nlohmann::json::parse(largeOld.output.toStdString()).at("cleanupGroups").empty());
    EXPECT_TRUE(printedAsIndented(largeOld)) << largeOld.output.toStdString();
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

// A fix that could not quarantine what the scan found left the threats where
// they were: the run fails and names the area, and its printout says so.
// The quarantine cannot store the files: no file of this process may grow
// beyond 256 KiB (the limit holds for root as well).
TEST(HeadlessDriverTest, AFixThatCouldNotQuarantineTheThreatsFailsAndNamesSecurity)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    const QByteArray large = standardTestFile() + QByteArray(1 << 20, 'a');
    const QString first = home.writeFile(QStringLiteral("Downloads/setup-1.bin"), large);
    const QString second = home.writeFile(QStringLiteral("Downloads/setup-2.bin"), large);
    DriverSetup setup = smartScanSetup(home);
    setup.shellPrelude = QStringLiteral("trap '' XFSZ; ulimit -f 512");

    const DriverRun run = runDriverWith(home.path(), {QStringLiteral("scan"), QStringLiteral("--fix")}, setup);

    EXPECT_EQ(run.exitCode, 1) << run.errors.right(3000).toStdString();
    EXPECT_TRUE(run.errors.contains("vuruvizid-headless: the fix of security failed")) << run.errors.right(3000).toStdString();
    EXPECT_FALSE(run.errors.contains("the fix of cleanup failed"));
    EXPECT_TRUE(QFile::exists(first) && QFile::exists(second)) << "nothing was quarantined";
    const auto printed = printedDocuments(run.output);
    ASSERT_EQ(printed.size(), 2u) << run.output.toStdString();
    const nlohmann::json& security = stepOf(printed[1], "security");
    EXPECT_EQ(security.at("state"), "failed") << security.dump();
}

// The Cleanup fix deletes only under the home bookmark. Here none can be
// stored: the settings file is larger than any the application reads, so it
// is left as it is and saves nothing. The flow still completes; the run must
// fail and name Cleanup, and the junk stays.
TEST(HeadlessDriverTest, AFixWithoutTheHomeBookmarkFailsAndNamesCleanup)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"),
                   "[General]\nMaximumMemoryPurgeBytes=1048576\n" + QByteArray(5 << 20, '\n'));
    const QString junk = home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), "thrown away\n");

    const DriverRun run = runDriverWith(home.path(), {QStringLiteral("scan"), QStringLiteral("--fix")}, smartScanSetup(home));

    EXPECT_EQ(run.exitCode, 1) << run.errors.right(3000).toStdString();
    EXPECT_TRUE(run.errors.contains("vuruvizid-headless: the fix of cleanup failed")) << run.errors.right(3000).toStdString();
    EXPECT_FALSE(run.errors.contains("the fix of security failed"));
    EXPECT_TRUE(QFile::exists(junk)) << "nothing may be deleted without the bookmark";
    const auto printed = printedDocuments(run.output);
    ASSERT_EQ(printed.size(), 2u) << run.output.toStdString();
    EXPECT_EQ(stepOf(printed[0], "cleanup").at("state"), "completed") << printed[0].dump();
    EXPECT_EQ(stepOf(printed[1], "cleanup").at("state"), "failed") << printed[1].dump();
}

// The memory purge's bound holds a value nested far deeper than QDataStream's
// reader can follow (the run died of it with a stack overflow): the run
// reads it as a bound it cannot read, so it purges nothing (the user's bound
// may be far below the default), fixes the rest, and keeps every setting of
// the user's as it was.
TEST(HeadlessDriverTest, APurgeBoundTooDeepToReadPurgesNothingAndTheFixGoesOn)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    const QByteArray settings = "; mine\n[General]\nuserTheme=light\nMaximumMemoryPurgeBytes="
                                + testsupport::deeplyNestedSettingsValue(200'000) + "\nfutureKey=\"a, b\"\n";
    const QString file = home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"), settings);
    const QString junk = home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), "thrown away\n");

    const DriverRun run = runDriverWith(home.path(), {QStringLiteral("scan"), QStringLiteral("--fix")}, smartScanSetup(home));

    EXPECT_EQ(run.exitCode, 0) << run.errors.right(3000).toStdString();
    EXPECT_FALSE(QFile::exists(junk)) << "the rest of the fix is done";
    const auto printed = printedDocuments(run.output);
    ASSERT_EQ(printed.size(), 2u) << run.output.toStdString();
    EXPECT_EQ(stepOf(printed[1], "performance").at("state"), "completed") << printed[1].dump();
    // The run saves settings of its own (the home bookmark) after the user's.
    EXPECT_TRUE(readFile(file).startsWith(settings)) << readFile(file).right(500).toStdString();
}

// The fix's Cleanup area empties the trash before the Security area comes to
// the threat the scan found there (the download folder is the trash's files
// folder here): the threat is gone, and nothing may say it is still detected.
TEST(HeadlessDriverTest, AThreatGoneBeforeItsFixIsNotCountedAsDetected)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    home.writeFile(QStringLiteral(".config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/.local/share/Trash/files\"\n");
    const QString threat = home.writeFile(QStringLiteral(".local/share/Trash/files/tool.com"), standardTestFile());

    const DriverRun run = runDriverWith(home.path(), {QStringLiteral("scan"), QStringLiteral("--fix")}, smartScanSetup(home));

    EXPECT_EQ(run.exitCode, 0) << run.errors.right(3000).toStdString();
    EXPECT_FALSE(QFile::exists(threat));
    const auto printed = printedDocuments(run.output);
    ASSERT_EQ(printed.size(), 2u) << run.output.toStdString();
    EXPECT_EQ(threatsDetected(stepOf(printed[0], "security")), 1) << "the scan found it";
    EXPECT_EQ(threatsDetected(stepOf(printed[1], "security")), 0) << printed[1].dump();
    const auto history = nlohmann::json::parse(
        readFile(home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"))).toStdString());
    EXPECT_EQ(threatsDetected(stepOf(history, "security")), 0) << history.dump();
}

// Two fixes of one home at once: every threat ends in quarantine, and each
// run's printout and the history they share agree with that.
TEST(HeadlessDriverTest, TwoFixRunsAtOnceEndWithAHistoryThatAgreesWithTheDisk)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    QStringList threats;
    for (int i = 1; i <= 6; ++i)
        threats << home.writeFile(QStringLiteral("Downloads/tool-%1.com").arg(i), standardTestFile());

    const QStringList arguments{QStringLiteral("scan"), QStringLiteral("--fix")};
    const auto first = startDriver(home.path(), arguments, smartScanSetup(home));
    const auto second = startDriver(home.path(), arguments, smartScanSetup(home));
    for (const DriverRun& run : {finishDriver(*first), finishDriver(*second)}) {
        EXPECT_EQ(run.exitCode, 0) << run.errors.right(3000).toStdString();
        const auto printed = printedDocuments(run.output);
        ASSERT_EQ(printed.size(), 2u) << run.output.toStdString();
        EXPECT_EQ(threatsDetected(stepOf(printed[1], "security")), 0)
            << printed[1].dump();
    }
    for (const QString& threat : threats)
        EXPECT_FALSE(QFile::exists(threat)) << threat.toStdString();
    const auto history = nlohmann::json::parse(
        readFile(home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"))).toStdString());
    EXPECT_EQ(threatsDetected(stepOf(history, "security")), 0) << history.dump();
    EXPECT_EQ(history.at("steps").size(), 3u) << history.dump();
}

// A HOME that is not valid UTF-8 (made by the shell: no QString holds it)
// once kept the driver waiting for ever. Every command now ends with a clear
// error instead.
TEST(HeadlessDriverTest, AHomeWhosePathIsNotUtf8EndsEveryCommandWithAClearError)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    const std::string bytes = QFile::encodeName(home.path()).toStdString() + "/caf\xe9";
    ASSERT_EQ(::mkdir(bytes.c_str(), 0700), 0);
    DriverSetup setup = smartScanSetup(home);
    setup.variables.insert({QStringLiteral("BASE"), home.path()});
    setup.shellPrelude = QStringLiteral("HOME=\"$(printf '%s/caf\\351' \"$BASE\")\"; export HOME");
    for (const char* command : {"scan", "large-old", "junk", "duplicates"}) {
        const DriverRun run = runDriverWith(home.path(), {QString::fromLatin1(command)}, setup);
        EXPECT_EQ(run.exitCode, 1) << command << ": " << run.errors.right(2000).toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << command;
        EXPECT_TRUE(run.errors.contains("cannot be scanned or cleaned: its path is not valid UTF-8")
                    || run.errors.contains("vuruvizid-headless: " + QByteArray(command) + " failed"))
            << command << ": " << run.errors.right(2000).toStdString();
    }
}

// A relative HOME was swapped for the account's home from the user database,
// so "HOME=relhome scan --fix" cleaned another home than the one named. Such
// a HOME is refused, naming it, before anything is scanned. (The fix is not
// run here: were the refusal gone, it would clean this machine's own home.)
TEST(HeadlessDriverTest, ARelativeHomeIsRefusedBeforeAnythingIsScanned)
{
    testsupport::TemporaryHome home;
    const QString trashed = home.writeFile(QStringLiteral("relhome/.local/share/Trash/files/kept.txt"), "kept");
    DriverSetup setup;
    setup.workingFolder = home.path();
    for (const char* command : {"scan", "junk", "large-old"}) {
        const DriverRun run = runDriverWith(QStringLiteral("relhome"), {QString::fromLatin1(command)}, setup);
        EXPECT_EQ(run.exitCode, 1) << command << ": " << run.errors.right(2000).toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << command << ": " << run.output.left(2000).toStdString();
        EXPECT_TRUE(run.errors.contains(
            "The home folder \"relhome\" cannot be scanned or cleaned: it is not an absolute path."))
            << command << ": " << run.errors.right(2000).toStdString();
    }
    EXPECT_TRUE(QFile::exists(trashed));
}

// As root, HOME=/var/lib listed the package database and the rest of the
// system's state as old files to delete. The trees of the system's state are
// no home unless the user database says so for the running user.
TEST(HeadlessDriverTest, AsRootTheSystemsStateTreesAreRefusedAsTheHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root owns these folders, so only root's run could list them";
    for (const char* folder : {"/var/lib", "/var/cache/apt", "/var/log"}) {
        const DriverRun run = runDriver(QString::fromLatin1(folder), {QStringLiteral("large-old")});
        EXPECT_EQ(run.exitCode, 1) << folder << ": " << run.errors.right(2000).toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << folder << ": " << run.output.left(2000).toStdString();
        EXPECT_TRUE(run.errors.contains("and is not this user's home")) << folder << ": " << run.errors.toStdString();
    }
}

// A folder where the history's lock file belongs kept every run from writing
// its record while the run ended with success. The run now fails, naming the
// history, and the folder keeps what it held.
TEST(HeadlessDriverTest, ARunWhoseHistoryCannotBeWrittenFailsNamingIt)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    const QString kept = home.writeFile(QStringLiteral(".local/share/Redivodivi/.dashboard_scan_history.json.lock/kept"),
                                        "kept");

    const DriverRun run = runDriverWith(home.path(), {QStringLiteral("scan")}, smartScanSetup(home));

    EXPECT_EQ(run.exitCode, 1) << run.errors.right(3000).toStdString();
    EXPECT_TRUE(run.errors.contains("vuruvizid-headless: the scan history "
                                    + QFile::encodeName(home.path())
                                    + "/.local/share/Redivodivi/dashboard_scan_history.json could not be written"))
        << run.errors.right(3000).toStdString();
    EXPECT_TRUE(QFile::exists(kept));
}

TEST(HeadlessDriverTest, AnUnknownCommandFailsOnStandardError)
{
    testsupport::TemporaryHome home;
    const DriverRun run = runDriver(home.path(), {QStringLiteral("no-such-command")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.isEmpty());
    EXPECT_TRUE(run.errors.contains("unknown command"));
}

// The shared libraries a run loaded, as the dynamic loader reports them on
// standard error when LD_DEBUG=libs.
QStringList loadedLibraries(const QByteArray& errors)
{
    QStringList libraries;
    for (const QByteArray& line : errors.split('\n')) {
        const qsizetype start = line.indexOf("calling init: ");
        if (start >= 0)
            libraries.append(QFileInfo(QString::fromLocal8Bit(line.mid(start + 14).trimmed())).fileName());
    }
    return libraries;
}

// A cleanup command reads files: its start loads neither the desktop's
// libraries (D-Bus, Qt Gui, the keyring) nor the network's, which the smart
// scan needs and which were most of the driver's start-up time.
TEST(HeadlessDriverTest, ACleanupCommandLoadsNoLibraryOfTheDesktopOrTheNetwork)
{
    testsupport::TemporaryHome home;
    const QStringList notNeeded{QStringLiteral("libQt6DBus."),    QStringLiteral("libQt6Gui."),
                                QStringLiteral("libQt6Network."), QStringLiteral("libQt6Qml."),
                                QStringLiteral("libsecret-1."),   QStringLiteral("libgio-2.0."),
                                QStringLiteral("libQt6NetworkAuth.")};
    for (const char* command : {"junk", "large-old", "duplicates"}) {
        const DriverRun run = runDriver(home.path(), {QString::fromLatin1(command)},
                                        {{QStringLiteral("LD_DEBUG"), QStringLiteral("libs")}});
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.errors.right(2000).toStdString();
        EXPECT_NO_THROW(std::ignore = nlohmann::json::parse(run.output.toStdString())) << command;
        const QStringList loaded = loadedLibraries(run.errors);
        EXPECT_TRUE(loaded.contains(QStringLiteral("libQt6Core.so.6"))) << "the loader reported no libraries";
        for (const QString& library : loaded) {
            for (const QString& prefix : notNeeded)
                EXPECT_FALSE(library.startsWith(prefix)) << command << " loaded " << library.toStdString();
        }
    }
}

// The commands that need more run in the driver's second program: the usage
// lists them all however the driver was started, a symbolic link included.
TEST(HeadlessDriverTest, TheUsageListsEveryCommandEvenThroughALink)
{
    testsupport::TemporaryHome home;
    const QString link = home.filePath(QStringLiteral("bin/driver"));
    QDir().mkpath(home.filePath(QStringLiteral("bin")));
    ASSERT_TRUE(QFile::link(QStringLiteral(HEADLESS_PATH), link));
    for (const QString& program : {QString(), link}) {
        DriverSetup setup;
        setup.program = program;
        const DriverRun run = runDriverWith(home.path(), {}, setup);
        EXPECT_EQ(run.exitCode, 2) << program.toStdString();
        for (const char* command : {"duplicates", "junk", "large-old", "performance", "scan"})
            EXPECT_TRUE(run.errors.contains("\n  " + QByteArray(command) + "  "))
                << command << " missing from the usage of " << program.toStdString() << ":\n"
                << run.errors.toStdString();
    }
}

// Without its second program the driver still runs its own commands, and a
// command it cannot run fails naming what is missing, rather than passing for
// a run or waiting.
TEST(HeadlessDriverTest, WithoutItsSecondProgramACommandOfThatProgramFailsNamingIt)
{
    testsupport::TemporaryHome home;
    const QString alone = home.filePath(QStringLiteral("bin/vuruvizid-headless"));
    QDir().mkpath(home.filePath(QStringLiteral("bin")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HEADLESS_PATH), alone));
    DriverSetup setup;
    setup.program = alone;

    const DriverRun junk = runDriverWith(home.path(), {QStringLiteral("junk")}, setup);
    EXPECT_EQ(junk.exitCode, 0) << junk.errors.toStdString();

    for (const QStringList& arguments : {QStringList{QStringLiteral("scan")}, QStringList{}}) {
        const DriverRun run = runDriverWith(home.path(), arguments, setup);
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
        EXPECT_TRUE(run.errors.contains("vuruvizid-headless: cannot run " + QFile::encodeName(home.path())
                                        + "/bin/vuruvizid-headless-areas: No such file or directory"))
            << run.errors.toStdString();
    }
}

// Names from outside reach standard error with their control characters
// escaped as the log escapes them: none may drive the terminal or start a
// line of its own.
TEST(HeadlessDriverTest, ControlCharactersInNamesAreEscapedOnStandardError)
{
    testsupport::TemporaryHome home;
    const DriverRun run = runDriver(home.path(), {QStringLiteral("no\x1b[2Jsuch\ncommand\r")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(run.errors.contains('\x1b')) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains('\r'));
    EXPECT_TRUE(run.errors.contains("unknown command \"no\\u001b[2Jsuch\\ncommand\\r\"\n")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("\n  large-old  list large and old files of $HOME\n")) << "the usage still lists one command a line";
}

// A Downloads folder the malware scan cannot read may hold anything: the run
// names it, its record says so, and the driver fails. The fix acts on what the
// scan found; the folder is no cleaner afterwards, and the fix's record says
// so as the scan's did, also in the stored history.
TEST(HeadlessDriverTest, ADownloadsFolderThatCannotBeReadFailsTheScanAndTheFixAndIsNamed)
{
    RUN_UNPRIVILEGED_OR_SKIP();
    struct Case {
        QStringList arguments;
        const char* step;
        size_t documents;
    };
    for (const auto& [arguments, step, documents] :
         {Case{{QStringLiteral("scan")}, "scan", 1u}, Case{{QStringLiteral("scan"), QStringLiteral("--fix")}, "fix", 2u}}) {
        SCOPED_TRACE(step);
        testsupport::TemporaryHome home;
        prepareSmartScanHome(home);
        home.writeFile(QStringLiteral("Downloads/tool.com"), standardTestFile());
        const QString downloads = home.filePath(QStringLiteral("Downloads"));
        ASSERT_EQ(::chmod(QFile::encodeName(downloads).constData(), 0), 0);

        const DriverRun run = runDriverWith(home.path(), arguments, smartScanSetup(home));
        ::chmod(QFile::encodeName(downloads).constData(), 0755);

        EXPECT_EQ(run.exitCode, 1) << run.errors.right(3000).toStdString();
        EXPECT_TRUE(run.errors.contains("vuruvizid-headless: the " + QByteArray(step)
                                        + " of security is incomplete: could not read " + downloads.toUtf8() + "\n"))
            << run.errors.right(3000).toStdString();
        const auto printed = printedDocuments(run.output);
        ASSERT_EQ(printed.size(), documents) << run.output.toStdString();
        const nlohmann::json& security = stepOf(printed.back(), "security").at("data").at("security").at("_0");
        const nlohmann::json unreadable = nlohmann::json::array({downloads.toStdString()});
        EXPECT_EQ(security.at("unscannedPaths"), unreadable) << security.dump();
        EXPECT_EQ(security.at("detectedThreats"), 0) << security.dump();
        const auto stored = nlohmann::json::parse(
            readFile(home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"))).toStdString());
        EXPECT_EQ(stepOf(stored, "security").at("data").at("security").at("_0").at("unscannedPaths"), unreadable)
            << stored.dump();
    }
}

// A result that cannot reach standard output (a full disk, a stream the
// caller closed) is no success: the run says so on standard error and fails.
// What it did stays done: the fix still quarantined the threat.
TEST(HeadlessDriverTest, AResultThatCannotBeWrittenFailsTheRunSayingSo)
{
    const struct {
        const char* name;
        QStringList arguments;
        const char* redirection;
        const char* reason;
    } cases[] = {
        {"junk to a full disk", {QStringLiteral("junk")}, "exec >/dev/full", "No space left on device"},
        // Standard output's number is taken by a descriptor the run opens
        // (its event loop's), which refuses the text; why depends on what it is.
        {"junk to a closed stream", {QStringLiteral("junk")}, "exec >&-", ""},
        {"a fix to a full disk", {QStringLiteral("scan"), QStringLiteral("--fix")}, "exec >/dev/full",
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryHome home;
        prepareSmartScanHome(home);
        home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), "thrown away\n");
        const QString threat = home.writeFile(QStringLiteral("Downloads/tool.com"), standardTestFile());
        DriverSetup setup = smartScanSetup(home);
        setup.shellPrelude = QString::fromLatin1(c.redirection);

        const DriverRun run = runDriverWith(home.path(), c.arguments, setup);

        EXPECT_EQ(run.exitCode, 1) << run.errors.right(3000).toStdString();
        EXPECT_TRUE(run.errors.contains("vuruvizid-headless: the result could not be written to standard output: "
                                        + QByteArray(c.reason)))
            << run.errors.right(3000).toStdString();
        EXPECT_EQ(run.errors.count("the result could not be written"), 1) << "said once";
        if (c.arguments.contains(QStringLiteral("--fix")))
            EXPECT_FALSE(QFile::exists(threat)) << "the fix still did its work";
    }
}

// Why a cleanup record says its clean stopped, its reasons joined.
QByteArray stoppedBecause(const nlohmann::json& cleanup)
{
    QByteArray joined;
    for (const auto& reason : cleanup.value("stoppedBecause", nlohmann::json::array()))
        joined += QByteArray::fromStdString(reason.get<std::string>()) + '\n';
    return joined;
}

// Another clean holds the deletions for longer than the fix waits (stopped
// with Ctrl+Z): the fix deletes nothing, its printed record and the stored
// history keep the junk it found and say why the clean stopped, and the run
// fails naming Cleanup and the lock.
TEST(HeadlessDriverTest, AFixWhoseCleanupCouldNotTakeTheDeletionLockFailsAndSaysWhy)
{
    testsupport::TemporaryHome home;
    prepareSmartScanHome(home);
    const QString junk = home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), "thrown away\n");
    const QString lockPath = home.filePath(QStringLiteral(".local/share/Redivodivi/.deletions.lock"));
    testsupport::StoppedLockHolder holder(lockPath);
    ASSERT_TRUE(holder.holds());

    // The fix waits its full minute for the lock before it gives up.
    const DriverRun run = runDriverWith(home.path(), {QStringLiteral("scan"), QStringLiteral("--fix")}, smartScanSetup(home));
    holder.release();

    EXPECT_EQ(run.exitCode, 1) << run.errors.right(3000).toStdString();
    const QByteArray because = "the lock file " + QFile::encodeName(lockPath) + " was held elsewhere for 60 s";
    EXPECT_TRUE(run.errors.contains("vuruvizid-headless: the fix of cleanup failed: it stopped before cleaning all it "
                                    "was to clean: " + because))
        << run.errors.right(3000).toStdString();
    EXPECT_TRUE(QFile::exists(junk));
    const auto printed = printedDocuments(run.output);
    ASSERT_EQ(printed.size(), 2u) << run.output.toStdString();
    const nlohmann::json& cleanup = stepOf(printed[1], "cleanup");
    EXPECT_EQ(cleanup.at("state"), "failed") << cleanup.dump();
    EXPECT_EQ(cleanup.at("data").at("cleanup").at("_0").at("junkFilesCount"), 1) << cleanup.dump();
    EXPECT_TRUE(stoppedBecause(cleanup.at("data").at("cleanup").at("_0")).contains(because)) << cleanup.dump();
    const auto history = nlohmann::json::parse(
        readFile(home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"))).toStdString());
    const nlohmann::json& stored = stepOf(history, "cleanup").at("data").at("cleanup").at("_0");
    EXPECT_EQ(stored.at("junkFilesCount"), 1) << stored.dump();
    EXPECT_TRUE(stoppedBecause(stored).contains(because)) << stored.dump();
}

} // namespace
