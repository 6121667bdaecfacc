/*
 * Reads the kernel's routing and interface counter tables as text below a proc root, reading each
 * file afresh on every call. defaultRouteInterface scans the route table for the up default route
 * with the lowest metric, skipping lines it cannot parse. readByteCounters finds one interface's
 * line in the device table and returns its received and sent byte totals, or none when that line
 * is malformed.
 */
#include "platform/ProcNetworkInterfaceReader.h"

#include "platform/ProcFiles.h"

#include <QList>

#include <limits>

namespace platform {
namespace {

// /proc/net/route: Iface Destination Gateway Flags RefCnt Use Metric Mask …,
// addresses and flags in hexadecimal.
constexpr int kRouteInterface = 0, kRouteDestination = 1, kRouteFlags = 3, kRouteMetric = 6, kRouteMask = 7;
// Bit 0 of the hexadecimal Flags column; a route without it is skipped.
constexpr unsigned kRouteUp = 0x1;
// /proc/net/dev, after "name:": eight receive counters, then the transmit ones.
constexpr int kReceivedBytes = 0, kSentBytes = 8;

} // namespace

ProcNetworkInterfaceReader::ProcNetworkInterfaceReader(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

std::optional<QString> ProcNetworkInterfaceReader::defaultRouteInterface() const
{
    const auto contents = readPseudoFile(m_procRoot + QStringLiteral("/net/route"));
    if (!contents)
        return std::nullopt;
    std::optional<QString> best;
    // Starting at the largest value lets the first candidate win; later routes replace it only
    // with a strictly smaller metric, so on a tie the earlier line is kept.
    uint64_t bestMetric = std::numeric_limits<uint64_t>::max();
    const QList<QByteArray> lines = contents->split('\n');
    // Index 1 skips the header line.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QList<QByteArray> fields = lines[index].simplified().split(' ');
        // Short or blank lines, such as the empty piece after the final newline, lack the mask
        // column.
        if (fields.size() <= kRouteMask)
            continue;
        bool flagsRead = false;
        // Flags are hexadecimal while the metric is decimal: "0003" gives 3, whose bit 0 is set.
        const unsigned flags = fields[kRouteFlags].toUInt(&flagsRead, 16);
        const auto metric = parseUnsigned(fields[kRouteMetric]);
        if (!flagsRead || !(flags & kRouteUp) || !metric)
            continue;
        if (fields[kRouteDestination] != "00000000" || fields[kRouteMask] != "00000000")
            continue;
        if (*metric < bestMetric) {
            bestMetric = *metric;
            best = QString::fromUtf8(fields[kRouteInterface]);
        }
    }
    return best;
}

std::optional<NetworkByteCounters> ProcNetworkInterfaceReader::readByteCounters(const QString& interfaceName) const
{
    const auto contents = readPseudoFile(m_procRoot + QStringLiteral("/net/dev"));
    if (!contents)
        return std::nullopt;
    const QByteArray wanted = interfaceName.toUtf8();
    for (const QByteArray& line : contents->split('\n')) {
        // A long name can touch the colon and the first counter ("eth0:123").
        const qsizetype colon = line.indexOf(':');
        // Trimming drops the padding around the name before it is compared.
        if (colon < 0 || line.left(colon).trimmed() != wanted)
            continue;
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        // The sent-bytes counter is the ninth field after the colon; a line naming the interface
        // but shorter than that ends the lookup with none instead of searching on.
        if (fields.size() <= kSentBytes)
            return std::nullopt;
        const auto received = parseUnsigned(fields[kReceivedBytes]);
        const auto sent = parseUnsigned(fields[kSentBytes]);
        if (!received || !sent)
            return std::nullopt;
        return NetworkByteCounters{*received, *sent};
    }
    // No line named the interface.
    return std::nullopt;
}

} // namespace platform
