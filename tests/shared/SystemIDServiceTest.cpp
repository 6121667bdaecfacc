/*
 * Checks SystemIDService against a fake machine: files written under a temporary folder and read
 * through LinuxSystemInformationReader, a keychain that stores nothing, a manual clock and user
 * defaults. ServiceFixture shares the clock and defaults with every service it builds, so a test
 * can move time forward or tamper with stored data between calls. The tests cover the hardware
 * UUID, the first launch date, whole-day counting, the computer name, the OS version and the MAC
 * address choice.
 */
#include "platform/LinuxSystemInformationReader.h"
#include "shared/identifiers/SystemIDService.h"
#include "shared/storage/UserDefaultsHelper.h"
#include "shared/time/ManualTimeProvider.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Saves are dropped and load always returns nullopt, so the service never finds anything stored in
// the keychain.
class FakeKeychain final : public KeychainAbstracting {
public:
    void save(const QString&, const QString&) override {}
    void save(const QString&, const QByteArray&) override {}
    std::optional<QByteArray> load(const QString&) override { return std::nullopt; }
};

// A machine in a folder: each test writes the files it needs.
class MachineFixture {
public:
    // Creates any missing parent folders before writing. An ASSERT failure here returns only from
    // this helper, not from the calling test.
    void write(const QString& relative, const QByteArray& contents)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // Writes the address, ifindex and type files for one interface, each ending in a newline;
    // tests give loopback the type 772 and every other interface 1.
    void addInterface(const QString& name, int index, const QByteArray& address, int type = 1)
    {
        write(QStringLiteral("sys/class/net/%1/address").arg(name), address + "\n");
        write(QStringLiteral("sys/class/net/%1/ifindex").arg(name), QByteArray::number(index) + "\n");
        write(QStringLiteral("sys/class/net/%1/type").arg(name), QByteArray::number(type) + "\n");
    }
    QString root() const { return m_root.path(); }

private:
    // Deleted with its contents when the fixture is destroyed.
    QTemporaryDir m_root;
};

struct ServiceFixture {
    testsupport::TemporaryHome home;
    MachineFixture machine;
    // Starts at Date(700'000'000); tests advance it to stand for elapsed time.
    std::shared_ptr<ManualTimeProvider> clock = std::make_shared<ManualTimeProvider>(Date(700'000'000));
    std::shared_ptr<UserDefaultsHelper> defaults = std::make_shared<UserDefaultsHelper>();

    // Builds a new service on each call over the same defaults, clock and machine root, so
    // anything stored in defaults carries over between calls.
    SystemIDService service()
    {
        return SystemIDService(QStringLiteral("production"), std::make_shared<FakeKeychain>(), defaults, clock,
                               std::make_shared<platform::LinuxSystemInformationReader>(machine.root()));
    }
};

TEST(SystemIDService, HardwareUuidIsDerivedFromTheMachineIdNeverTheIdItself)
{
    ServiceFixture fixture;
    fixture.machine.write(QStringLiteral("etc/machine-id"), "0123456789abcdef0123456789abcdef\n");
    const QString uuid = fixture.service().hardwareUUID();

    // The id comes from the machine id and an application key. Its hex digits never contain the
    // raw machine id, and index 14, the version digit in 8-4-4-4-12 form, is '4'.
    EXPECT_EQ(uuid, SystemIDService::applicationSpecificId("0123456789abcdef0123456789abcdef",
                                                           "com.vuruvizid.Vuruvizid"));
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_EQ(uuid[14], QLatin1Char('4'));
    EXPECT_FALSE(QString(uuid).remove(QLatin1Char('-')).toLower().contains(QStringLiteral("0123456789abcdef")));
    // Another application key gives another id.
    EXPECT_NE(SystemIDService::applicationSpecificId("0123456789abcdef0123456789abcdef", "other"),
              SystemIDService::applicationSpecificId("0123456789abcdef0123456789abcdef", "com.vuruvizid.Vuruvizid"));

    ServiceFixture without;
    // With no machine-id file, the UUID is all zeros.
    EXPECT_EQ(without.service().hardwareUUID(), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

TEST(SystemIDService, FirstLaunchDateIsFixedByTheFirstCallAndBadDataIsReplaced)
{
    ServiceFixture fixture;
    const SystemIDService service = fixture.service();
    // The first call records the clock's time, and a later call returns that same time after a day
    // has passed.
    EXPECT_EQ(service.firstLaunchDate(), Date(700'000'000));
    fixture.clock->advance(86'400);
    EXPECT_EQ(service.firstLaunchDate(), Date(700'000'000));
    EXPECT_EQ(service.daysSinceFirstLaunch(), 1);

    // A stored value that is not a date is replaced by the current clock time, 700'000'000 +
    // 86'400 = 700'086'400, and saved back as "700086400.0".
    fixture.defaults->storeEncoded(QByteArray("\"yesterday\""), UserDefaultsKey::firstLaunchDate);
    EXPECT_EQ(service.firstLaunchDate(), Date(700'086'400));
    EXPECT_EQ(fixture.defaults->storedData(UserDefaultsKey::firstLaunchDate), QByteArray("700086400.0"));
}

TEST(SystemIDService, WholeDaysFollowTheLocalCalendar)
{
    const QDate day(2025, 3, 10);
    struct Case {
        QDateTime from;
        QDateTime to;
        int days;
    };
    // Counts full 24-hour spans, not date changes. From 23:00 to 01:00 the next day is 0, and from
    // 12:00 to 11:00 thirty days later is 29. From two days later at 12:00 back to 13:00 is 47
    // hours backwards, which gives -1, not -2.
    const QList<Case> cases = {
        {QDateTime(day, QTime(23, 0)), QDateTime(day.addDays(1), QTime(1, 0)), 0},
        {QDateTime(day, QTime(1, 0)), QDateTime(day.addDays(1), QTime(1, 0)), 1},
        {QDateTime(day, QTime(1, 0)), QDateTime(day.addDays(1), QTime(0, 59, 59)), 0},
        {QDateTime(day, QTime(12, 0)), QDateTime(day.addDays(30), QTime(11, 0)), 29},
        {QDateTime(day, QTime(12, 0)), QDateTime(day, QTime(12, 0)), 0},
        {QDateTime(day.addDays(2), QTime(12, 0)), QDateTime(day, QTime(13, 0)), -1},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(SystemIDService::wholeDaysBetween(testCase.from, testCase.to), testCase.days)
            << qPrintable(testCase.from.toString(Qt::ISODate)) << " -> " << qPrintable(testCase.to.toString(Qt::ISODate));
}

TEST(SystemIDService, ComputerNamePrefersThePrettyName)
{
    struct Case {
        QByteArray machineInfo;
        QByteArray hostName;
        QString expected;
    };
    // Escaped quotes in the pretty name are unescaped. An empty pretty name falls back to the host
    // name, and with neither one the result is "anonymous".
    const QList<Case> cases = {
        {"PRETTY_HOSTNAME=\"Ada's \\\"Laptop\\\"\"\n", "ada-laptop\n", QStringLiteral("Ada's \"Laptop\"")},
        {"PRETTY_HOSTNAME=\n", "ada-laptop\n", QStringLiteral("ada-laptop")},
        {"", "", QStringLiteral("anonymous")},
    };
    for (const Case& testCase : cases) {
        // A fresh fixture for each case, so no files are left over from the previous one.
        ServiceFixture fixture;
        fixture.machine.write(QStringLiteral("etc/machine-info"), testCase.machineInfo);
        fixture.machine.write(QStringLiteral("proc/sys/kernel/hostname"), testCase.hostName);
        EXPECT_EQ(fixture.service().computerName(), testCase.expected);
    }
}

TEST(SystemIDService, OsVersionAndBuild)
{
    ServiceFixture fixture;
    fixture.machine.write(QStringLiteral("usr/lib/os-release"),
                          "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
    EXPECT_EQ(fixture.service().osVersion(), QStringLiteral("Debian GNU/Linux 12"));
    // No build number is read from these files, and the result is 0.
    EXPECT_EQ(fixture.service().osBuild(), 0);

    // Once etc/os-release exists, it is read instead of usr/lib/os-release, and an unquoted NAME
    // is taken whole.
    fixture.machine.write(QStringLiteral("etc/os-release"), "NAME=Arch Linux\n");
    EXPECT_EQ(fixture.service().osVersion(), QStringLiteral("Arch Linux"));
}

TEST(SystemIDService, MacAddressOfTheDefaultRouteElseTheFirstRealInterface)
{
    const QByteArray routeHeader = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* name;
        QByteArray routes;
        QString expected;
    };
    // A route to destination 00000000 marks the default interface. With none, the lowest-index
    // interface other than loopback is chosen, and its uppercase address comes back lowercased. A
    // default route on an interface with an empty address falls back the same way.
    const QList<Case> cases = {
        {"default route wins", routeHeader + "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         QStringLiteral("aa:bb:cc:dd:ee:02")},
        {"no default route: first by index", routeHeader, QStringLiteral("aa:bb:cc:dd:ee:01")},
        {"default route on an interface without address",
         routeHeader + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", QStringLiteral("aa:bb:cc:dd:ee:01")},
    };
    for (const Case& testCase : cases) {
        ServiceFixture fixture;
        fixture.machine.addInterface(QStringLiteral("lo"), 1, "00:00:00:00:00:00", 772);
        fixture.machine.addInterface(QStringLiteral("eth0"), 2, "AA:BB:CC:DD:EE:01");
        fixture.machine.addInterface(QStringLiteral("wlan0"), 3, "aa:bb:cc:dd:ee:02");
        fixture.machine.addInterface(QStringLiteral("tun0"), 4, "");
        fixture.machine.write(QStringLiteral("proc/net/route"), testCase.routes);
        EXPECT_EQ(fixture.service().primaryMACAddress(), testCase.expected) << testCase.name;
    }

    ServiceFixture loopbackOnly;
    loopbackOnly.machine.addInterface(QStringLiteral("lo"), 1, "00:00:00:00:00:00", 772);
    // With only loopback present, the result is its all-zero address.
    EXPECT_EQ(loopbackOnly.service().primaryMACAddress(), QStringLiteral("00:00:00:00:00:00"));
}

} // namespace
