/*
 * Checks the /proc and statvfs readers. Most tests write a few files into a FixtureTree and hand
 * its root to the reader in place of /proc. ProcHostStatisticsReader is checked on stat, meminfo,
 * vmstat and memory pressure files. ProcProcessTableReader is checked on per-process folders built
 * by writeProcess. ProcessSignaller and the default table reader run against the live system, with
 * a real child process and with the processes that must be protected. The capacity reader queries
 * the real root volume.
 */
#include "FixtureTree.h"

#include "platform/ProcHostStatisticsReader.h"
#include "platform/ProcProcessTableReader.h"
#include "platform/ProcessSignaller.h"
#include "platform/StatvfsVolumeCapacityReader.h"
#include "support/Patience.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <system_error>

using namespace platform;

namespace {

// A null stat means no stat file is written, and expected is std::nullopt wherever reading must
// fail.
struct TickCase {
    const char* name;
    QByteArray stat;
    std::optional<CPUTicks> expected;
};

class CPUTicksTest : public testing::TestWithParam<TickCase> {};

TEST_P(CPUTicksTest, ReadsTheAggregateLine)
{
    FixtureTree proc;
    if (!GetParam().stat.isNull())
        proc.write(QStringLiteral("stat"), GetParam().stat);
    // A reader built on a tree without a stat file must report no ticks instead of failing.
    const auto ticks = ProcHostStatisticsReader(proc.root()).readCPUTicks();
    ASSERT_EQ(ticks.has_value(), GetParam().expected.has_value());
    if (!ticks)
        return;
    EXPECT_EQ(ticks->user, GetParam().expected->user);
    EXPECT_EQ(ticks->system, GetParam().expected->system);
    EXPECT_EQ(ticks->idle, GetParam().expected->idle);
    EXPECT_EQ(ticks->nice, GetParam().expected->nice);
}

// CPUTicks is built as {user, system, idle, nice}. In "waitAndInterrupts" the fields are user 30,
// nice 1, system 10, idle 59, iowait 7, irq 2, softirq 3 and steal 99. That gives system 10+2+3 =
// 15 and idle 59+7 = 66, while steal is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, CPUTicksTest,
    testing::Values(
        TickCase{"plain", "cpu  30 1 10 59 0 0 0 0 0 0\ncpu0 30 1 10 59 0 0 0 0 0 0\n", CPUTicks{30, 10, 59, 1}},
        // I/O wait is idle time; interrupts are system time; steal is nobody's here.
        TickCase{"waitAndInterrupts", "cpu  30 1 10 59 7 2 3 99 0 0\n", CPUTicks{30, 15, 66, 1}},
        TickCase{"oldKernelFourFields", "cpu 5 6 7 8\n", CPUTicks{5, 7, 8, 6}},
        // 2^32 + 5: the counters are kept modulo 2^32.
        TickCase{"wrapsAt32Bits", "cpu  4294967301 0 0 0 0 0 0\n", CPUTicks{5, 0, 0, 0}},
        TickCase{"malformed", "cpu  30 x 10 59\n", std::nullopt},
        TickCase{"noAggregateLine", "cpu0 1 2 3 4\n", std::nullopt},
        TickCase{"missingFile", QByteArray(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Only numbered cpuN lines are counted, so this stat file gives 3: the aggregate "cpu" line and
// "intr" are skipped. A root with no stat file still gives 1.
TEST(ProcHostStatisticsReaderTest, CountsProcessorLines)
{
    FixtureTree proc;
    proc.write(QStringLiteral("stat"), "cpu  1 2 3 4\ncpu0 1 2 3 4\ncpu1 0 0 0 0\ncpu2 0 0 0 0\nintr 5\n");
    EXPECT_EQ(ProcHostStatisticsReader(proc.root()).processorCount(), 3u);
    EXPECT_EQ(ProcHostStatisticsReader(proc.path(QStringLiteral("absent"))).processorCount(), 1u);
}

// Each kB figure is multiplied by 1024; Buffers is present in the file but does not appear among
// the checked results.
TEST(ProcHostStatisticsReaderTest, ReadsMemoryFiguresInBytes)
{
    FixtureTree proc;
    proc.write(QStringLiteral("meminfo"),
               "MemTotal:       16000 kB\nMemFree:         2000 kB\nMemAvailable:    9000 kB\n"
               "Buffers:          100 kB\nActive:          6000 kB\nInactive:        4000 kB\n"
               "SwapTotal:       8000 kB\nSwapFree:        7000 kB\nZswap:            300 kB\n");
    const auto memory = ProcHostStatisticsReader(proc.root()).readMemoryStatistics();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->total, 16000u * 1024);
    EXPECT_EQ(memory->free, 2000u * 1024);
    EXPECT_EQ(memory->available, 9000u * 1024);
    EXPECT_EQ(memory->active, 6000u * 1024);
    EXPECT_EQ(memory->inactive, 4000u * 1024);
    EXPECT_EQ(memory->zswapCompressed, 300u * 1024);
    EXPECT_EQ(memory->swapTotal, 8000u * 1024);
    EXPECT_EQ(memory->swapFree, 7000u * 1024);
}

// MemTotal is required, while MemAvailable and SwapTotal are not. Without MemAvailable, available
// falls back to MemFree (10 kB), and swapTotal defaults to 0.
TEST(ProcHostStatisticsReaderTest, MemoryWithoutEstimateOrRequiredFields)
{
    FixtureTree proc;
    proc.write(QStringLiteral("meminfo"), "MemTotal: 100 kB\nMemFree: 10 kB\nActive: 20 kB\nInactive: 30 kB\n");
    const auto memory = ProcHostStatisticsReader(proc.root()).readMemoryStatistics();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->available, 10u * 1024) << "without MemAvailable only free pages count as available";
    EXPECT_EQ(memory->swapTotal, 0u);

    proc.write(QStringLiteral("meminfo"), "MemFree: 10 kB\nActive: 20 kB\nInactive: 30 kB\n");
    EXPECT_FALSE(ProcHostStatisticsReader(proc.root()).readMemoryStatistics());
}

// A missing vmstat file gives no result. A vmstat without pswpout also gives none, even though
// pswpin is present; pswpin and zswpin never enter the result.
TEST(ProcHostStatisticsReaderTest, ReadsSwappingAndMemoryStallCounters)
{
    FixtureTree proc;
    EXPECT_FALSE(ProcHostStatisticsReader(proc.root()).readSwapActivity()) << "no vmstat";

    proc.write(QStringLiteral("vmstat"), "nr_free_pages 1000\npswpin 3\npswpout 40\nzswpin 1\nzswpout 2\n");
    proc.write(QStringLiteral("pressure/memory"), "some avg10=0.00 avg60=0.00 avg300=0.00 total=123456\n"
                                                  "full avg10=0.00 avg60=0.00 avg300=0.00 total=789\n");
    EXPECT_EQ(ProcHostStatisticsReader(proc.root()).readSwapActivity(), (SwapActivity{42, 123456}))
        << "pages into the compressed cache count as swapped out; the stall is the some line's";

    // Older kernels: no zswpout and no pressure accounting.
    proc.write(QStringLiteral("vmstat"), "pswpin 3\npswpout 40\n");
    QFile::remove(proc.path(QStringLiteral("pressure/memory")));
    EXPECT_EQ(ProcHostStatisticsReader(proc.root()).readSwapActivity(), (SwapActivity{40, std::nullopt}));

    proc.write(QStringLiteral("vmstat"), "pswpin 3\n");
    EXPECT_FALSE(ProcHostStatisticsReader(proc.root()).readSwapActivity());
}

// Builds one /proc/<pid>/stat line. utime and stime land in fields 14 and 15, and starttime lands
// in field 22, counting the pid as field 1 and the comm as field 2.
QByteArray statLine(int pid, const QByteArray& comm, uint64_t user, uint64_t system, uint64_t start)
{
    // pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    // cutime cstime priority nice threads itrealvalue starttime ...
    return QByteArray::number(pid) + " (" + comm + ") S 1 1 1 0 -1 0 0 0 0 0 " + QByteArray::number(user) + ' '
        + QByteArray::number(system) + " 0 0 20 0 1 0 " + QByteArray::number(start) + " 1000 200 0\n";
}

// Writes the stat, status, statm and comm files that the table reader looks at for one pid.
void writeProcess(const FixtureTree& proc, int pid, const QByteArray& comm, uid_t uid, uint64_t user,
                  uint64_t system, uint64_t start)
{
    const QString folder = QString::number(pid) + QLatin1Char('/');
    proc.write(folder + QStringLiteral("stat"), statLine(pid, comm, user, system, start));
    // The real uid is written as uid+1 and the effective uid as uid, so the test can tell which of
    // the two the reader took.
    proc.write(folder + QStringLiteral("status"),
               "Name:\t" + comm + "\nUid:\t" + QByteArray::number(uid + 1) + '\t' + QByteArray::number(uid)
                   + "\t0\t0\n");
    // The second statm field, 250, is the resident page count.
    proc.write(folder + QStringLiteral("statm"), "1000 250 30 1 0 100 0\n");
    proc.write(folder + QStringLiteral("comm"), comm + '\n');
}

TEST(ProcProcessTableReaderTest, ReadsTimesOwnerAndSize)
{
    FixtureTree proc;
    // A command name with a space and a parenthesis must not shift the fields.
    writeProcess(proc, 100, "we(ird) name", 1000, 150, 50, 777);
    // The figures below show what the last two arguments are used as. user 150 + system 50 = 200
    // ticks, which at 100 per second is 2 s, or 2,000,000,000 ns. 250 resident pages × 4096 gives
    // residentBytes.
    const ProcProcessTableReader table(proc.root(), 100, 4096);
    const auto record = table.readProcess(100);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->pid, 100);
    EXPECT_EQ(record->name, QStringLiteral("we(ird) name"));
    EXPECT_EQ(record->uid, 1000u) << "the effective id is the owner";
    EXPECT_EQ(record->cpuTimeNanoseconds, 2'000'000'000u);
    EXPECT_EQ(record->startTime, 777u);
    EXPECT_EQ(record->residentBytes, 250u * 4096);
    EXPECT_EQ(table.readStartTime(100), 777u);
}

TEST(ProcProcessTableReaderTest, ListsOnlyProcessFoldersAndSkipsUnreadable)
{
    FixtureTree proc;
    writeProcess(proc, 7, "good", 0, 1, 1, 1);
    writeProcess(proc, 8, "bad\xff", 0, 1, 1, 1);
    proc.makeFolder(QStringLiteral("9"));
    proc.makeFolder(QStringLiteral("self"));
    // "self" is not a number, and "007" is not written the way a pid is, so neither is listed. "9"
    // is listed even though it has no files.
    proc.makeFolder(QStringLiteral("007"));
    const ProcProcessTableReader table(proc.root(), 100, 4096);
    auto ids = table.listProcessIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_TRUE(table.readProcess(7));
    EXPECT_FALSE(table.readProcess(8)) << "a name that is not UTF-8 is never listed";
    // A folder with no files in it is listed, but it cannot be read.
    EXPECT_FALSE(table.readProcess(9));
    EXPECT_FALSE(table.readProcess(0));
}

TEST(ProcessSignallerTest, SignalsOnlyTheProcessThatWasChosen)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = static_cast<int32_t>(child.processId());
    // The default reader reads the live system, which gives the child's real start time.
    const auto startTime = ProcProcessTableReader().readStartTime(pid);
    ASSERT_TRUE(startTime);

    const ProcessSignaller signaller;
    // Zero and negative pids are refused before any signal is sent. kill() would take 0 as the
    // caller's process group and -1 as every process it may signal.
    EXPECT_EQ(signaller.signal(0, 0, SIGTERM), ProcessSignaller::Outcome::invalidProcessId);
    EXPECT_EQ(signaller.signal(-1, 0, SIGTERM), ProcessSignaller::Outcome::invalidProcessId);
    // A start time that does not match means the pid is treated as belonging to another process,
    // so nothing is sent to it.
    EXPECT_EQ(signaller.signal(pid, *startTime + 1, SIGTERM), ProcessSignaller::Outcome::processChanged);
    EXPECT_EQ(child.state(), QProcess::Running) << "a reused pid is left alone";

    EXPECT_EQ(signaller.signal(pid, *startTime, SIGTERM), ProcessSignaller::Outcome::signalled);
    EXPECT_TRUE(child.waitForFinished(testsupport::patienceMs()));
    // SIGTERM ends sleep without a normal exit, so Qt reports a crash exit.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

// The list of the user's busiest processes can show init (in a container, or
// for root) and the application itself; neither is ever signalled. Signal 0
// only asks whether a signal would be delivered, so a failure here harms nothing.
TEST(ProcessSignallerTest, NeverSignalsInitOrTheApplicationOrItsGroupLeader)
{
    const ProcProcessTableReader table;
    const ProcessSignaller signaller;
    // Checks three pids: init, this test process, and the leader of its process group.
    for (const int32_t pid : {int32_t{1}, static_cast<int32_t>(::getpid()), static_cast<int32_t>(::getpgrp())}) {
        SCOPED_TRACE(pid);
        const auto startTime = table.readStartTime(pid);
        // The group's leader can have ended before us (a shell job's wrapper):
        // then there is nothing left to protect.
        if (!startTime && pid == ::getpgrp() && pid != ::getpid())
            continue;
        ASSERT_TRUE(startTime);
        // Each of them is refused as protected even when its true start time is given.
        EXPECT_EQ(signaller.signal(pid, *startTime, 0), ProcessSignaller::Outcome::protectedProcess);
    }
}

// Only sanity bounds can be checked on a real volume; a path that does not exist must throw
// std::system_error.
TEST(StatvfsVolumeCapacityReaderTest, ReadsTheRootAndReportsErrors)
{
    const StatvfsVolumeCapacityReader reader;
    const VolumeCapacity root = reader.readCapacity(QStringLiteral("/"));
    EXPECT_GT(root.total, 0u);
    EXPECT_LE(root.available, root.total);
    EXPECT_THROW(reader.readCapacity(QStringLiteral("/no/such/folder/here")), std::system_error);
}

} // namespace
