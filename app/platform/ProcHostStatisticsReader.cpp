#include "platform/ProcHostStatisticsReader.h"

#include "platform/ProcFiles.h"

#include <QList>

#include <map>

namespace platform {
namespace {

// /proc/stat's aggregate line: user nice system idle iowait irq softirq steal ...
// Interrupt time is work the machine did, so it counts as system time; time
// spent waiting for I/O is time the processors had nothing to run, so it
// counts as idle. Steal time was spent by other guests and is left out.
constexpr int kUser = 0, kNice = 1, kSystem = 2, kIdle = 3, kIOWait = 4, kIRQ = 5, kSoftIRQ = 6;

std::optional<QByteArray> statContents(const QString& procRoot)
{
    return readPseudoFile(procRoot + QStringLiteral("/stat"));
}

std::optional<uint64_t> multiplyKibibytes(uint64_t kibibytes)
{
    if (kibibytes > UINT64_MAX / 1024)
        return std::nullopt;
    return kibibytes * 1024;
}

} // namespace

ProcHostStatisticsReader::ProcHostStatisticsReader(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

std::optional<CPUTicks> ProcHostStatisticsReader::readCPUTicks() const
{
    // The aggregate line comes first; the rest of the file (a line per
    // processor, the long interrupt counts) is read a second by three
    // monitors and the history, so it is not even split into lines.
    const auto contents = statContents(m_procRoot);
    if (!contents)
        return std::nullopt;
    const qsizetype end = contents->indexOf('\n');
    const QList<QByteArray> fields = contents->left(end < 0 ? contents->size() : end).simplified().split(' ');
    if (fields.isEmpty() || fields.first() != "cpu")
        return std::nullopt;
    std::vector<uint64_t> values;
    for (qsizetype index = 1; index < fields.size(); ++index) {
        const auto value = parseUnsigned(fields[index]);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    if (values.size() < 4)
        return std::nullopt;
    values.resize(std::max<size_t>(values.size(), kSoftIRQ + 1), 0);
    // The kernel's counters are 64-bit; the monitors keep 32 and take every
    // difference modulo 2^32, so truncating here is what they expect.
    return CPUTicks{
        .user = static_cast<uint32_t>(values[kUser]),
        .system = static_cast<uint32_t>(values[kSystem] + values[kIRQ] + values[kSoftIRQ]),
        .idle = static_cast<uint32_t>(values[kIdle] + values[kIOWait]),
        .nice = static_cast<uint32_t>(values[kNice]),
    };
}

unsigned ProcHostStatisticsReader::processorCount() const
{
    unsigned count = 0;
    if (const auto contents = statContents(m_procRoot)) {
        // "cpuN" lines follow the aggregate line and end at the first other one.
        const QByteArrayView text(*contents);
        for (qsizetype start = text.indexOf('\n') + 1; start > 0 && text.sliced(start).startsWith("cpu");
             start = text.indexOf('\n', start) + 1) {
            const char next = start + 3 < text.size() ? text[start + 3] : ' ';
            if (next >= '0' && next <= '9')
                ++count;
        }
    }
    return std::max(count, 1u);
}

std::optional<MemoryStatistics> ProcHostStatisticsReader::readMemoryStatistics() const
{
    const auto contents = readPseudoFile(m_procRoot + QStringLiteral("/meminfo"));
    if (!contents)
        return std::nullopt;
    std::map<QByteArray, uint64_t> fields;
    for (const QByteArray& line : contents->split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        QByteArray value = line.mid(colon + 1).trimmed();
        if (value.endsWith(" kB"))
            value.chop(3);
        const auto number = parseUnsigned(value);
        const auto bytes = number ? multiplyKibibytes(*number) : std::nullopt;
        if (bytes)
            fields[line.left(colon)] = *bytes;
    }
    auto field = [&fields](const char* name) -> std::optional<uint64_t> {
        const auto found = fields.find(name);
        return found == fields.end() ? std::nullopt : std::optional(found->second);
    };
    const auto total = field("MemTotal");
    const auto free = field("MemFree");
    const auto active = field("Active");
    const auto inactive = field("Inactive");
    if (!total || !free || !active || !inactive)
        return std::nullopt;
    return MemoryStatistics{
        .total = *total,
        .free = *free,
        // Kernels before 3.14 lack the estimate; free pages are the safe floor.
        .available = field("MemAvailable").value_or(*free),
        .active = *active,
        .inactive = *inactive,
        .zswapCompressed = field("Zswap").value_or(0),
        .swapTotal = field("SwapTotal").value_or(0),
        .swapFree = field("SwapFree").value_or(0),
    };
}

std::optional<SwapActivity> ProcHostStatisticsReader::readSwapActivity() const
{
    const auto vmstat = readPseudoFile(m_procRoot + QStringLiteral("/vmstat"));
    if (!vmstat)
        return std::nullopt;
    std::optional<uint64_t> swappedOut;
    uint64_t compressedOut = 0;
    for (const QByteArray& line : vmstat->split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        if (fields[0] == "pswpout")
            swappedOut = parseUnsigned(fields[1]);
        else if (fields[0] == "zswpout")
            compressedOut = parseUnsigned(fields[1]).value_or(0);
    }
    if (!swappedOut)
        return std::nullopt;
    SwapActivity activity;
    activity.pagesSwappedOut = *swappedOut + compressedOut;
    // "some avg10=0.00 avg60=0.00 avg300=0.00 total=12345": the total is in
    // microseconds. Kernels without pressure accounting have no such file,
    // or one that cannot be read.
    if (const auto pressure = readPseudoFile(m_procRoot + QStringLiteral("/pressure/memory"))) {
        for (const QByteArray& line : pressure->split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.isEmpty() || fields.first() != "some")
                continue;
            for (const QByteArray& field : fields) {
                if (field.startsWith("total="))
                    activity.memoryStallMicroseconds = parseUnsigned(field.mid(6));
            }
        }
    }
    return activity;
}

} // namespace platform
