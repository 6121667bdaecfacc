/*
 * Builds process records from the per-process folders below a proc root. listProcessIds takes
 * every folder whose name is a canonical positive integer. readProcess combines three files that
 * must all read and parse: stat for CPU ticks and start time, status for the effective uid, and
 * comm for the name. An optional resident size comes from statm. Tick and page counts are
 * converted with the clock rate and page size fixed at construction, and readStartTime reads stat
 * alone so a caller can check that a pid still names the same process.
 */
#include "platform/ProcProcessTableReader.h"

#include "platform/ProcFiles.h"

#include <QDir>
#include <QList>
#include <QStringDecoder>

#include <unistd.h>

namespace platform {
namespace {

// Fields of /proc/PID/stat counted from the first one after the command's
// closing parenthesis (the state, field 3 of proc(5)).
constexpr qsizetype kUserTimeField = 11;   // utime, field 14
constexpr qsizetype kSystemTimeField = 12; // stime, field 15
constexpr qsizetype kStartTimeField = 19;  // starttime, field 22
// The "Uid:" line of /proc/PID/status lists real, effective, saved and file-system ids.
constexpr qsizetype kEffectiveUidField = 1;
// /proc/PID/statm: size resident shared text lib data dt, in pages.
constexpr qsizetype kResidentPagesField = 1;

// Raw clock-tick counts as the stat file gives them; readProcess converts the two CPU figures to
// nanoseconds.
struct StatFields {
    uint64_t userTicks = 0;
    uint64_t systemTicks = 0;
    uint64_t startTime = 0;
};

// The command name may hold spaces and parentheses, so the fields start
// after the last closing parenthesis.
std::optional<StatFields> parseStat(const QByteArray& contents)
{
    // Searching from the end matters: for a name like "a) (b", the fields still start after the
    // real closing parenthesis.
    const qsizetype close = contents.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = contents.mid(close + 1).simplified().split(' ');
    // The start time is the highest index used, so fewer than 20 fields after the parenthesis is
    // rejected.
    if (fields.size() <= kStartTimeField)
        return std::nullopt;
    const auto user = parseUnsigned(fields[kUserTimeField]);
    const auto system = parseUnsigned(fields[kSystemTimeField]);
    const auto start = parseUnsigned(fields[kStartTimeField]);
    if (!user || !system || !start)
        return std::nullopt;
    return StatFields{*user, *system, *start};
}

// The effective user id, as the owner a process acts for.
std::optional<uid_t> parseEffectiveUid(const QByteArray& status)
{
    // Only the first "Uid:" line counts; a malformed one gives none rather than a search for
    // another.
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        if (ids.size() <= kEffectiveUidField)
            return std::nullopt;
        const auto uid = parseUnsigned(ids[kEffectiveUidField]);
        // Values above UINT32_MAX are refused so the cast to uid_t cannot truncate them.
        if (!uid || *uid > UINT32_MAX)
            return std::nullopt;
        return static_cast<uid_t>(*uid);
    }
    return std::nullopt;
}

std::optional<QString> decodeName(QByteArray name)
{
    // One trailing newline is dropped. An empty name, or bytes that are not valid UTF-8, give
    // none, and that drops the whole process from readProcess.
    if (name.endsWith('\n'))
        name.chop(1);
    if (name.isEmpty())
        return std::nullopt;
    // A fresh decoder per call makes hasError() report only invalid sequences in this name.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(name);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// Zero or negative arguments fall back to the running system's values from sysconf, so tests can
// pass fixed ones.
ProcProcessTableReader::ProcProcessTableReader(QString procRoot, long clockTicksPerSecond, long pageSize)
    : m_procRoot(std::move(procRoot))
    , m_clockTicksPerSecond(clockTicksPerSecond > 0 ? clockTicksPerSecond : sysconf(_SC_CLK_TCK))
    , m_pageSize(pageSize > 0 ? pageSize : sysconf(_SC_PAGESIZE))
{
}

std::vector<int32_t> ProcProcessTableReader::listProcessIds() const
{
    std::vector<int32_t> ids;
    // Only folders are listed; non-numeric names fail toInt below.
    const QStringList names = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        // The round trip through QString::number rejects names toInt accepts but that are not the
        // canonical form, such as "007".
        if (ok && pid > 0 && QString::number(pid) == name)
            ids.push_back(pid);
    }
    return ids;
}

QString ProcProcessTableReader::processFolder(int32_t pid) const
{
    return m_procRoot + QLatin1Char('/') + QString::number(pid);
}

std::optional<ProcessRecord> ProcProcessTableReader::readProcess(int32_t pid) const
{
    // Zero and negative ids are refused before any path is built.
    if (pid <= 0)
        return std::nullopt;
    const QString folder = processFolder(pid);
    const auto stat = readPseudoFile(folder + QStringLiteral("/stat"));
    const auto status = readPseudoFile(folder + QStringLiteral("/status"));
    const auto comm = readPseudoFile(folder + QStringLiteral("/comm"));
    // The process can exit between these reads; any file that fails makes the whole result none.
    if (!stat || !status || !comm)
        return std::nullopt;
    const auto times = parseStat(*stat);
    const auto uid = parseEffectiveUid(*status);
    const auto name = decodeName(*comm);
    if (!times || !uid || !name)
        return std::nullopt;

    ProcessRecord record;
    record.pid = pid;
    record.name = *name;
    record.uid = *uid;
    record.startTime = times->startTime;
    // long double keeps the fraction: 250 ticks at 100 per second is 2.5 s, stored as
    // 2,500,000,000 ns.
    const long double seconds = static_cast<long double>(times->userTicks + times->systemTicks)
        / static_cast<long double>(m_clockTicksPerSecond);
    record.cpuTimeNanoseconds = static_cast<uint64_t>(seconds * 1e9L);
    // A process whose memory figures cannot be read is still listed, with size 0.
    if (const auto statm = readFirstLine(folder + QStringLiteral("/statm"))) {
        const QList<QByteArray> pages = statm->simplified().split(' ');
        if (pages.size() > kResidentPagesField) {
            // Pages times page size: 1000 resident pages of 4096 bytes gives 4,096,000 bytes.
            if (const auto resident = parseUnsigned(pages[kResidentPagesField]))
                record.residentBytes = *resident * static_cast<uint64_t>(m_pageSize);
        }
    }
    return record;
}

std::optional<uint64_t> ProcProcessTableReader::readStartTime(int32_t pid) const
{
    if (pid <= 0)
        return std::nullopt;
    // Only stat is read here, so a caller can confirm a process's identity with a single file.
    const auto stat = readPseudoFile(processFolder(pid) + QStringLiteral("/stat"));
    if (!stat)
        return std::nullopt;
    const auto times = parseStat(*stat);
    return times ? std::optional(times->startTime) : std::nullopt;
}

} // namespace platform
