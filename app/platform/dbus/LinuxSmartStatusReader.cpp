/*
 * Reads the SMART health of the disks under the startup volume. RootDiskResolver gives the
 * physical disks that hold the configured volume path, then each disk is asked through UDisks2 on
 * the system bus, if configured, and through smartctl -H when UDisks gives no answer. The per-disk
 * answers are merged by combine(), where a failing disk wins. A missing bus, an unmatched device
 * or an absent tool give no answer rather than an error; only a smartctl that exists but cannot be
 * started throws.
 */
#include "platform/dbus/LinuxSmartStatusReader.h"

#include "platform/RootDiskResolver.h"
#include "platform/SmartStatusWords.h"
#include "platform/SmartctlOutput.h"
#include "platform/UDisksDriveHealth.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using UDisksObjects = QMap<QDBusObjectPath, platform::UDisksInterfaces>;
// Lets QDBusArgument decode GetManagedObjects' reply into a map from object path to its interfaces
// and properties.
Q_DECLARE_METATYPE(UDisksObjects)

namespace platform {
namespace {

const QString kUDisksService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

void registerUDisksTypes()
{
    // Runs once per process: a function-local static is initialised a single time.
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        qDBusRegisterMetaType<UDisksObjects>();
        return true;
    }();
    (void)registered;
}

std::optional<UDisksObjects> managedObjects(std::chrono::milliseconds timeLimit)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    registerUDisksTypes();
    QDBusMessage call = QDBusMessage::createMethodCall(kUDisksService, QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    // An error reply, a timeout or a reply without arguments gives none, so the caller turns to
    // smartctl.
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(timeLimit.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    UDisksObjects objects;
    reply.arguments().first().value<QDBusArgument>() >> objects;
    return objects;
}

// Several disks beneath one volume (a mirror, a volume group): a failing one
// makes the volume failing; otherwise the first disk that answered speaks.
std::optional<QString> combine(const std::vector<std::optional<QString>>& statuses)
{
    std::optional<QString> first;
    for (const auto& status : statuses) {
        // Given {none, a healthy word, failing}, the result is failing; {none, a healthy word}
        // gives the healthy word; all none gives none.
        if (status == SmartStatusWords::failing())
            return status;
        if (!first && status)
            first = status;
    }
    return first;
}

} // namespace

LinuxSmartStatusReader::LinuxSmartStatusReader()
    : LinuxSmartStatusReader(Configuration{})
{
}

LinuxSmartStatusReader::LinuxSmartStatusReader(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

std::optional<QString> LinuxSmartStatusReader::readStartupDiskStatus() const
{
    const RootDiskResolver resolver(m_configuration.sysRoot);
    const std::vector<PhysicalDisk> disks = resolver.disksHolding(m_configuration.volumePath);
    std::vector<std::optional<QString>> statuses;
    for (const PhysicalDisk& disk : disks) {
        std::optional<QString> status;
        // UDisks is asked first when configured; smartctl runs only when that gives none.
        if (m_configuration.askUDisks)
            status = askUDisks(disk.deviceNumber);
        if (!status)
            status = askSmartctl(QStringLiteral("/dev/") + disk.name);
        statuses.push_back(status);
    }
    return combine(statuses);
}

std::optional<QString> LinuxSmartStatusReader::askUDisks(dev_t deviceNumber) const
{
    // The whole object tree is fetched again for each disk.
    const auto objects = managedObjects(m_configuration.busTimeLimit);
    if (!objects)
        return std::nullopt;
    for (auto object = objects->cbegin(); object != objects->cend(); ++object) {
        const QVariantMap block = object->value(kBlockInterface);
        // A block is matched to the disk by the device number RootDiskResolver gave; objects
        // without a Block interface are skipped.
        if (block.isEmpty() || block.value(QStringLiteral("DeviceNumber")).toULongLong() != deviceNumber)
            continue;
        const QString drivePath = block.value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
        const auto drive = objects->constFind(QDBusObjectPath(drivePath));
        // "/" is the bus's empty object path, meaning the block has no drive, so no health can be
        // read for it.
        if (drivePath == QLatin1String("/") || drive == objects->cend())
            return SmartStatusWords::notSupported();
        return udisksDriveHealth(*drive);
    }
    return std::nullopt;
}

QString LinuxSmartStatusReader::smartctlProgram() const
{
    if (!m_configuration.smartctlPath.isEmpty())
        return m_configuration.smartctlPath;
    // Searched only in these folders, not $PATH, since sbin folders are often missing from a
    // user's $PATH.
    return QStandardPaths::findExecutable(QStringLiteral("smartctl"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                           QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/bin")});
}

std::optional<QString> LinuxSmartStatusReader::askSmartctl(const QString& deviceNode) const
{
    const QString program = smartctlProgram();
    // Most machines do not have the tool; that is no failure, only no answer.
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return std::nullopt;
    QProcess tool;
    tool.setProgram(program);
    // The arguments go straight to execve, never through a shell.
    tool.setArguments({QStringLiteral("-H"), deviceNode});
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(QIODevice::ReadOnly);
    // A tool that exists but will not start is an error of its own, unlike a missing one.
    if (!tool.waitForStarted(static_cast<int>(m_configuration.toolTimeLimit.count())))
        throw SmartToolLaunchError("could not start " + program.toStdString() + ": "
                                   + tool.errorString().toStdString());
    // A tool that overruns the limit is killed, given up to one second to exit, and yields no
    // answer.
    if (!tool.waitForFinished(static_cast<int>(m_configuration.toolTimeLimit.count()))) {
        tool.kill();
        tool.waitForFinished(1000);
        return std::nullopt;
    }
    // Only standard output is parsed; standard error went to the null device.
    return parseSmartctlHealth(tool.readAllStandardOutput());
}

} // namespace platform
