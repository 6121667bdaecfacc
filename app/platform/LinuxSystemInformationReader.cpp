/*
 * Reads machine identity facts from text files under a root folder: the machine id, host names,
 * os-release fields and a hardware address. This lets tests point the reader at a fixture tree.
 * path() joins each relative name to the root, and readSmallFile does every read, following links
 * and passing a size cap. The hardware address comes from the default-route interface when that
 * one is usable. Otherwise the interfaces are tried in kernel index order, each filtered by
 * usableMacAddress.
 */
#include "platform/LinuxSystemInformationReader.h"

#include "platform/RegularFileReader.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

constexpr qint64 maximumFileSize = 64 * 1024;
// 128 bytes a route; a machine with tens of thousands of routes falls back to
// the interfaces' order.
constexpr qint64 maximumRouteTableSize = 4 << 20;
constexpr int loopbackHardwareType = 772; // ARPHRD_LOOPBACK
constexpr unsigned routeFlagUp = 0x1;     // RTF_UP

// proc/net/route: a header line, then one route a line, the fields separated
// by blanks, the numbers in hexadecimal.
constexpr qsizetype routeInterfaceField = 0;   // Iface
constexpr qsizetype routeDestinationField = 1; // Destination
constexpr qsizetype routeFlagsField = 3;       // Flags
constexpr qsizetype routeMaskField = 7;        // Mask

// /etc/os-release is usually a link into /usr/lib, so links are followed.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 maximumBytes = maximumFileSize)
{
    return readRegularFile(path, maximumBytes, LinkHandling::follow).value();
}

std::optional<QString> firstLine(const QString& path)
{
    const auto contents = readSmallFile(path);
    if (!contents)
        return std::nullopt;
    // Only the first line counts, trimmed; an empty file, or one starting with a blank line, gives
    // none.
    const QString line = QString::fromUtf8(contents->split('\n').value(0)).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

// The value of NAME=... in an environment-style file (os-release,
// machine-info): optional single or double quotes, backslash escapes.
std::optional<QString> shellAssignment(const QByteArray& contents, const QString& name)
{
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        // The trimmed line must start with NAME=, so asking for NAME does not match PRETTY_NAME=.
        // The first matching line wins, even when its value is empty.
        if (!line.startsWith(name + QLatin1Char('=')))
            continue;
        QString value = line.mid(name.size() + 1);
        // Quotes are stripped only when both ends carry the same one: "My Box" gives My Box, while
        // 'x" stays as written. Single-quoted values keep their backslashes literally.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front()) {
            const bool doubleQuoted = value.front() == QLatin1Char('"');
            value = value.mid(1, value.size() - 2);
            // Inside double quotes, each backslash together with the character after it becomes
            // that character, so a\"b gives a"b.
            if (doubleQuoted)
                value.replace(QRegularExpression(QStringLiteral(R"(\\(.))")), QStringLiteral("\\1"));
        }
        return value;
    }
    return std::nullopt;
}

bool isZeroAddress(const QString& address)
{
    // True for 00:00:00:00:00:00, which names no real interface; an empty string also counts as
    // zero.
    return std::all_of(address.cbegin(), address.cend(),
                       [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char(':'); });
}

} // namespace

LinuxSystemInformationReader::LinuxSystemInformationReader(QString rootFolder)
    : m_root(std::move(rootFolder))
{
}

QString LinuxSystemInformationReader::path(const QString& relative) const
{
    // Joins the name to the root, so root /tmp/fixture and etc/hostname give
    // /tmp/fixture/etc/hostname.
    return QDir(m_root).filePath(relative);
}

std::optional<QByteArray> LinuxSystemInformationReader::machineId() const
{
    // The id must be exactly 32 hex digits and comes back lowercased as bytes. A malformed or
    // missing first file falls through to the second.
    static const QRegularExpression machineIdPattern(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const char* candidate : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
        const auto line = firstLine(path(QLatin1String(candidate)));
        if (line && machineIdPattern.match(*line).hasMatch())
            return line->toLower().toLatin1();
    }
    return std::nullopt;
}

std::optional<QString> LinuxSystemInformationReader::prettyHostName() const
{
    const auto contents = readSmallFile(path(QStringLiteral("etc/machine-info")));
    if (!contents)
        return std::nullopt;
    auto name = shellAssignment(*contents, QStringLiteral("PRETTY_HOSTNAME"));
    // A blank value counts as absent, but a non-blank one is returned untrimmed.
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> LinuxSystemInformationReader::hostName() const
{
    // The kernel's live name takes precedence over the configured one in etc/hostname.
    if (auto name = firstLine(path(QStringLiteral("proc/sys/kernel/hostname"))))
        return name;
    return firstLine(path(QStringLiteral("etc/hostname")));
}

std::optional<QString> LinuxSystemInformationReader::osReleaseField(const QString& name) const
{
    for (const char* candidate : {"etc/os-release", "usr/lib/os-release"}) {
        const auto contents = readSmallFile(path(QLatin1String(candidate)));
        if (!contents)
            continue;
        auto value = shellAssignment(*contents, name);
        // Only the first os-release file that can be read is consulted: a field missing there does
        // not fall back to usr/lib, and an empty value counts as missing.
        if (value && value->isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<QString> LinuxSystemInformationReader::defaultRouteInterface() const
{
    // The default route has destination and mask 0.
    const auto contents = readSmallFile(path(QStringLiteral("proc/net/route")), maximumRouteTableSize);
    if (!contents)
        return std::nullopt;
    const QList<QByteArray> lines = contents->split('\n');
    // Starts at 1 to skip the header. simplified() collapses tabs and runs of blanks into single
    // spaces, so split(' ') yields the columns.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QList<QByteArray> fields = lines[index].simplified().split(' ');
        // Skips lines too short to reach the Mask column, such as the empty line after the final
        // newline.
        if (fields.size() <= routeMaskField)
            continue;
        bool flagsRead = false;
        const unsigned flags = fields[routeFlagsField].toUInt(&flagsRead, 16);
        // Destination and mask are compared as the eight hex digits the file prints. The first
        // default route that is up, in file order, is taken.
        if (fields[routeDestinationField] == "00000000" && fields[routeMaskField] == "00000000" && flagsRead
            && (flags & routeFlagUp))
            return QString::fromUtf8(fields[routeInterfaceField]);
    }
    return std::nullopt;
}

std::optional<QString> LinuxSystemInformationReader::usableMacAddress(const QString& interfaceName) const
{
    // Interface names come from files; one with a slash or dots could leave
    // the sys folder.
    if (interfaceName.isEmpty() || interfaceName.contains(QLatin1Char('/')) || interfaceName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString folder = path(QStringLiteral("sys/class/net/") + interfaceName);
    const auto type = firstLine(folder + QStringLiteral("/type"));
    // An unreadable type file does not disqualify the interface; only the loopback type does.
    if (type && type->toInt() == loopbackHardwareType)
        return std::nullopt;
    static const QRegularExpression addressPattern(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2})+$"));
    const auto address = firstLine(folder + QStringLiteral("/address"));
    if (!address)
        return std::nullopt;
    const QString lowered = address->toLower();
    // Requires lowercase hex pairs joined by colons, at least two of them (e.g.
    // 52:54:00:12:34:56), and rejects the all-zero address.
    if (!addressPattern.match(lowered).hasMatch() || isZeroAddress(lowered))
        return std::nullopt;
    return lowered;
}

std::optional<QString> LinuxSystemInformationReader::primaryMacAddress() const
{
    if (const auto routeInterface = defaultRouteInterface()) {
        if (auto address = usableMacAddress(*routeInterface))
            return address;
    }
    // Otherwise the interfaces in the kernel's order (their index).
    const QDir classFolder(path(QStringLiteral("sys/class/net")));
    QList<std::pair<int, QString>> interfaces;
    for (const QString& name : classFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const auto index = firstLine(classFolder.filePath(name) + QStringLiteral("/ifindex"));
        // Interfaces without a readable ifindex sort last. Sorting the pairs orders them by index,
        // and by name when indexes tie.
        interfaces.append({index ? index->toInt() : INT_MAX, name});
    }
    std::sort(interfaces.begin(), interfaces.end());
    for (const auto& [index, name] : interfaces) {
        if (auto address = usableMacAddress(name))
            return address;
    }
    return std::nullopt;
}

} // namespace platform
