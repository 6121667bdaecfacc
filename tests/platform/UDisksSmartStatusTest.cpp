/*
 * Runs LinuxSmartStatusReader against a fake UDisks2 service on a private dbus-daemon, and checks
 * the SMART status string it gives for the start-up disk. The suite starts the daemon once, points
 * DBUS_SYSTEM_BUS_ADDRESS at it, and registers FakeUDisks on a connection of its own. Each test
 * then fills the fake's managed objects with Block and Drive entries. SetUp links the fixture
 * folder's device number to sda1 of disk sda, so the reader's disk lookup lands on sda (8:0).
 */
#include "FixtureTree.h"

#include "platform/dbus/LinuxSmartStatusReader.h"
#include "platform/UDisksDriveHealth.h"
#include "shared/async/ThreadPoolWork.h"
#include "support/QtTestLoop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using UDisksObjects = QMap<QDBusObjectPath, platform::UDisksInterfaces>;
// Lets QVariant::fromValue wrap the object map in the GetManagedObjects reply.
Q_DECLARE_METATYPE(UDisksObjects)

using namespace std::chrono_literals;

namespace {

// A stand-in UDisks2 daemon: answers GetManagedObjects with whatever the
// test put in `objects`.
class FakeUDisks final : public QDBusVirtualObject {
public:
    // Cleared in SetUp, so each test sees only the objects it added.
    UDisksObjects objects;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Only GetManagedObjects is answered; returning false leaves any other call unhandled by
        // this object.
        if (message.member() != QLatin1String("GetManagedObjects"))
            return false;
        connection.send(message.createReply(QVariant::fromValue(objects)));
        return true;
    }
};

// A private bus stands in for the system bus: DBUS_SYSTEM_BUS_ADDRESS points
// the reader at it before the process first touches the system bus.
class UDisksSmartStatusTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both map types must be registered with QtDBus before any reply carrying them is
        // marshalled.
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        qDBusRegisterMetaType<UDisksObjects>();
        s_daemon = new QProcess;
        // --print-address makes the daemon write its address as the first line of its output,
        // which is read below once it is ready.
        s_daemon->start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(s_daemon->waitForStarted());
        ASSERT_TRUE(s_daemon->waitForReadyRead(testsupport::patienceMs()));
        const QByteArray address = s_daemon->readLine().trimmed();
        // Set before any reader is made, so the reader's system-bus connection reaches this
        // daemon.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        // Connected under its own name, so TearDownTestSuite can disconnect it by that name.
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-udisks"));
        ASSERT_TRUE(service.isConnected());
        s_fake = new FakeUDisks;
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), s_fake));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.UDisks2")));
    }

    static void TearDownTestSuite()
    {
        // Disconnects before deleting the fake, so the connection no longer holds the registered
        // object once the fake is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-udisks"));
        delete s_fake;
        s_daemon->kill();
        s_daemon->waitForFinished();
        delete s_daemon;
    }

    void SetUp() override
    {
        // The fixture folder's own file system stands for the start-up volume;
        // sysfs says it lives on sda1 of the disk sda (8:0).
        struct stat info {};
        // st_dev of the fixture folder gives the major:minor that the reader will look up for the
        // volume path.
        ASSERT_EQ(::stat(QFile::encodeName(sys.root()).constData(), &info), 0);
        sys.write(QStringLiteral("devices/block/sda/dev"), "8:0\n");
        sys.write(QStringLiteral("devices/block/sda/sda1/dev"), "8:1\n");
        sys.write(QStringLiteral("devices/block/sda/sda1/partition"), "1\n");
        sys.link(sys.path(QStringLiteral("devices/block/sda/sda1")),
                 QStringLiteral("dev/block/%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev)));
        s_fake->objects.clear();
    }

    // DeviceNumber carries the dev_t as qulonglong; Drive names the drive object, or / for none.
    void addBlock(const QString& path, dev_t device, const QString& drive)
    {
        s_fake->objects[QDBusObjectPath(path)][QStringLiteral("org.freedesktop.UDisks2.Block")] = QVariantMap{
            {QStringLiteral("DeviceNumber"), QVariant::fromValue<qulonglong>(device)},
            {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive))}};
    }

    void addDrive(const QString& path, const QString& interface, const QVariantMap& properties)
    {
        // Each drive gets an empty Drive interface beside the kind-specific one that carries the
        // SMART properties.
        s_fake->objects[QDBusObjectPath(path)][QStringLiteral("org.freedesktop.UDisks2.Drive")] = {};
        s_fake->objects[QDBusObjectPath(path)][interface] = properties;
    }

    std::optional<QString> read()
    {
        platform::LinuxSmartStatusReader::Configuration configuration;
        configuration.sysRoot = sys.root();
        configuration.volumePath = sys.root();
        // No program exists at this path, so no smartctl fallback can answer in UDisks' place.
        configuration.smartctlPath = sys.path(QStringLiteral("no-smartctl"));
        configuration.busTimeLimit = 5s;
        // Shared with the task, so the reader lives until the pool thread is done with it.
        auto reader = std::make_shared<platform::LinuxSmartStatusReader>(configuration);
        // Off the main thread, which serves the fake daemon meanwhile.
        return testsupport::runTask(runInThreadPool([reader] { return reader->readStartupDiskStatus(); }));
    }

    FixtureTree sys;
    static inline QProcess* s_daemon = nullptr;
    static inline FakeUDisks* s_fake = nullptr;
};

const QString kDriveObjectPath = QStringLiteral("/org/freedesktop/UDisks2/drives/Disk1");

TEST_F(UDisksSmartStatusTest, FailingAtaDriveOfTheStartupDisk)
{
    // The partition 8:1 and the disk 8:0 both point at the same drive, and that drive's ATA SMART
    // flags say failing.
    addBlock(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda1"), makedev(8, 1), kDriveObjectPath);
    addBlock(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda"), makedev(8, 0), kDriveObjectPath);
    addDrive(kDriveObjectPath, QStringLiteral("org.freedesktop.UDisks2.Drive.Ata"),
             {{QStringLiteral("SmartSupported"), true}, {QStringLiteral("SmartEnabled"), true},
              {QStringLiteral("SmartFailing"), true}, {QStringLiteral("SmartUpdated"), QVariant::fromValue<qulonglong>(1)}});
    EXPECT_EQ(read(), QStringLiteral("Failing"));
}

TEST_F(UDisksSmartStatusTest, HealthyNVMeController)
{
    // An empty SmartCriticalWarning list counts as healthy.
    addBlock(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda"), makedev(8, 0), kDriveObjectPath);
    addDrive(kDriveObjectPath, QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller"),
             {{QStringLiteral("SmartCriticalWarning"), QStringList()},
              {QStringLiteral("SmartUpdated"), QVariant::fromValue<qulonglong>(1)}});
    EXPECT_EQ(read(), QStringLiteral("Verified"));
}

TEST_F(UDisksSmartStatusTest, ABlockWithoutDriveHasNoSmart)
{
    // A Drive path of / means no drive object, which the reader reports as Not Supported rather
    // than as no answer.
    addBlock(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda"), makedev(8, 0), QStringLiteral("/"));
    EXPECT_EQ(read(), QStringLiteral("Not Supported"));
}

TEST_F(UDisksSmartStatusTest, AnUnknownDiskFallsBackAndGivesNoAnswer)
{
    // The fake knows only sdb (8:16), not the start-up disk sda. With no smartctl either, the
    // reader has no answer.
    addBlock(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb"), makedev(8, 16), kDriveObjectPath);
    EXPECT_EQ(read(), std::nullopt);
}

} // namespace
