#include "FixtureTree.h"

#include "platform/dbus/LinuxSmartStatusReader.h"
#include "platform/SmartctlOutput.h"
#include "platform/UDisksDriveHealth.h"
#include "support/LoadAdjustedStopwatch.h"

#include <QDBusObjectPath>

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

struct OutputCase {
    const char* name;
    QByteArray output;
    std::optional<QString> expected;
};

class SmartctlOutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(SmartctlOutputTest, MapsTheVerdict)
{
    EXPECT_EQ(parseSmartctlHealth(GetParam().output), GetParam().expected);
}

// The banner is prepended to most cases, so the verdict must be found past leading lines that hold
// no verdict.
const QByteArray kBanner = "smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0] (local build)\n\n";

// PASSED and OK map to Verified. FAILED!, or any other Health Status value, maps to Failing. A
// lack of SMART capability maps to Not Supported. Output with no verdict maps to std::nullopt, and
// when there are two verdicts the first one wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmartctlOutputTest,
    testing::Values(
        OutputCase{"ataPassed",
                   kBanner + "=== START OF READ SMART DATA SECTION ===\n"
                             "SMART overall-health self-assessment test result: PASSED\n",
                   QStringLiteral("Verified")},
        OutputCase{"ataFailed", kBanner + "SMART overall-health self-assessment test result: FAILED!\n",
                   QStringLiteral("Failing")},
        OutputCase{"scsiOk", kBanner + "SMART Health Status: OK\n", QStringLiteral("Verified")},
        OutputCase{"scsiFailure", kBanner + "SMART Health Status: FIRMWARE IMPENDING FAILURE\n",
                   QStringLiteral("Failing")},
        OutputCase{"virtualDisk", kBanner + "SMART support is: Unavailable - device lacks SMART capability.\n",
                   QStringLiteral("Not Supported")},
        OutputCase{"onlyFirstVerdictCounts",
                   "SMART overall-health self-assessment test result: PASSED\nSMART Health Status: FAILED\n",
                   QStringLiteral("Verified")},
        OutputCase{"permissionDenied", kBanner + "Smartctl open device: /dev/sda failed: Permission denied\n",
                   std::nullopt},
        OutputCase{"empty", QByteArray(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The drive maps interface names to their property maps; the interfaces present decide which rule
// applies.
struct DriveCase {
    const char* name;
    UDisksInterfaces drive;
    std::optional<QString> expected;
};

class UDisksDriveHealthTest : public testing::TestWithParam<DriveCase> {};

TEST_P(UDisksDriveHealthTest, MapsTheDriveInterfaces)
{
    EXPECT_EQ(udisksDriveHealth(GetParam().drive), GetParam().expected);
}

const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kAta = QStringLiteral("org.freedesktop.UDisks2.Drive.Ata");
const QString kNVMe = QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller");

// SmartUpdated is nonzero by default; the case with 0 expects std::nullopt because the drive's
// data has not been read yet.
QVariantMap ata(bool supported, bool enabled, bool failing, qulonglong updated = 1700000000)
{
    return {{QStringLiteral("SmartSupported"), supported}, {QStringLiteral("SmartEnabled"), enabled},
            {QStringLiteral("SmartFailing"), failing}, {QStringLiteral("SmartUpdated"), updated}};
}

// An empty critical-warning list maps to Verified, and any entry in it maps to Failing.
QVariantMap nvme(const QStringList& warnings, qulonglong updated = 1700000000)
{
    return {{QStringLiteral("SmartCriticalWarning"), warnings}, {QStringLiteral("SmartUpdated"), updated}};
}

// Both a drive with SMART switched off and a drive with only the base Drive interface, such as a
// virtio disk, map to Not Supported.
INSTANTIATE_TEST_SUITE_P(
    Cases, UDisksDriveHealthTest,
    testing::Values(
        DriveCase{"ataHealthy", {{kDrive, {}}, {kAta, ata(true, true, false)}}, QStringLiteral("Verified")},
        DriveCase{"ataFailing", {{kDrive, {}}, {kAta, ata(true, true, true)}}, QStringLiteral("Failing")},
        DriveCase{"ataSmartOff", {{kDrive, {}}, {kAta, ata(true, false, false)}}, QStringLiteral("Not Supported")},
        DriveCase{"ataNotReadYet", {{kDrive, {}}, {kAta, ata(true, true, false, 0)}}, std::nullopt},
        DriveCase{"nvmeHealthy", {{kDrive, {}}, {kNVMe, nvme({})}}, QStringLiteral("Verified")},
        DriveCase{"nvmeWarning", {{kDrive, {}}, {kNVMe, nvme({QStringLiteral("spare")})}},
                  QStringLiteral("Failing")},
        DriveCase{"virtioDisk", {{kDrive, {}}}, QStringLiteral("Not Supported")}),
    [](const auto& info) { return std::string(info.param.name); });

// A stand-in smartctl: a shell script the test writes, run directly (never
// through a shell command line), so it shows exactly which arguments arrived.
QString writeTool(const FixtureTree& tree, const QByteArray& body)
{
    const QString path = tree.write(QStringLiteral("smartctl"), "#!/bin/sh\n" + body);
    // The script needs the execute bit to be run directly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

LinuxSmartStatusReader readerWith(const QString& tool, std::chrono::milliseconds limit = 10s)
{
    LinuxSmartStatusReader::Configuration configuration;
    configuration.smartctlPath = tool;
    configuration.toolTimeLimit = limit;
    configuration.askUDisks = false;
    return LinuxSmartStatusReader(configuration);
}

TEST(SmartctlRunTest, ParsesWhatTheToolPrintsAndPassesArgumentsVerbatim)
{
    FixtureTree tree;
    const QString marker = tree.path(QStringLiteral("injected"));
    // The script exits with status 2 unless its first argument is -H. It records its second
    // argument in "seen", then prints a passing verdict.
    const QString tool = writeTool(tree,
                                   "[ \"$1\" = -H ] || exit 2\n"
                                   "echo \"device=$2\" > " + QFile::encodeName(tree.path(QStringLiteral("seen"))) + "\n"
                                   "echo 'SMART overall-health self-assessment test result: PASSED'\n");
    // If the device name passed through a shell, the text after ";" would run touch and create the
    // marker.
    const QString hostileNode = QStringLiteral("/dev/sda; touch ") + marker;
    EXPECT_EQ(readerWith(tool).askSmartctl(hostileNode), QStringLiteral("Verified"));
    EXPECT_FALSE(QFile::exists(marker)) << "the device name never reaches a shell";
    QFile seen(tree.path(QStringLiteral("seen")));
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    // The whole name, semicolon and all, must arrive as one argument.
    EXPECT_EQ(seen.readAll().trimmed(), ("device=" + hostileNode).toUtf8());
}

TEST(SmartctlRunTest, AToolThatHangsIsStoppedAtTheTimeLimit)
{
    FixtureTree tree;
    // exec replaces the shell with sleep, so stopping the tool stops the sleep itself.
    const QString tool = writeTool(tree, "exec sleep 30\n");
    const testsupport::LoadAdjustedStopwatch stopwatch;
    // With a 300 ms limit a hang gives no answer; the 5 s bound leaves room for a loaded machine.
    EXPECT_EQ(readerWith(tool, 300ms).askSmartctl(QStringLiteral("/dev/sda")), std::nullopt);
    EXPECT_LT(stopwatch.elapsed(), 5s);
}

TEST(SmartctlRunTest, AMissingToolIsNoAnswerAndAnUnstartableOneThrows)
{
    FixtureTree tree;
    // A path with nothing at it gives no answer rather than an exception.
    EXPECT_EQ(readerWith(tree.path(QStringLiteral("absent"))).askSmartctl(QStringLiteral("/dev/sda")), std::nullopt);

    // Executable, but its interpreter does not exist: the launch itself fails.
    const QString broken = tree.write(QStringLiteral("broken"), "#!/no/such/interpreter\n");
    // The file is executable, but its interpreter line names a path that does not exist.
    QFile::setPermissions(broken, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(readerWith(broken).askSmartctl(QStringLiteral("/dev/sda")), SmartToolLaunchError);
}

TEST(SmartStatusRealMachineTest, ReadsWhateverThisMachineHasWithoutError)
{
    LinuxSmartStatusReader::Configuration configuration;
    configuration.toolTimeLimit = 5s;
    configuration.busTimeLimit = 2s;
    // askUDisks keeps its default here, and no tool path is set. An empty result is allowed,
    // because the machine may give no answer at all.
    const auto status = LinuxSmartStatusReader(configuration).readStartupDiskStatus();
    if (status) {
        EXPECT_TRUE(*status == QStringLiteral("Verified") || *status == QStringLiteral("Failing")
                    || *status == QStringLiteral("Not Supported"))
            << status->toStdString();
    }
}

} // namespace
