/*
 * Fake platform readers that let monitor tests feed exact CPU ticks, memory and swap figures,
 * process records, account names and thermal grades. The tick and thermal fakes replay a scripted
 * sequence whose last entry repeats; memory, swap and the process table hold whatever the test
 * last set. Reads are const, so the state they change is mutable and guarded by a per-object
 * mutex, keeping a read and a test's update from overlapping. Helper functions build process
 * records and a fixed sixteen-gigabyte memory picture.
 */
#pragma once

#include "platform/HostStatisticsReader.h"
#include "platform/ProcessTableReader.h"
#include "platform/ThermalStateReader.h"
#include "platform/UserAccountReader.h"

#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

// Stand-ins for the machine, so the monitors can be driven through exact
// tick, memory and process figures.
class FakeHostStatistics final : public platform::HostStatisticsReader {
public:
    // Each reading takes the next ticks; the last one repeats.
    void queueTicks(std::optional<platform::CPUTicks> ticks)
    {
        std::lock_guard lock(m_mutex);
        // Example: queue A then B and the reads return A, B, B, B; an empty queue reads as
        // nothing.
        m_ticks.push_back(ticks);
    }
    void clearTicks()
    {
        std::lock_guard lock(m_mutex);
        m_ticks.clear();
    }
    void setMemory(std::optional<platform::MemoryStatistics> memory)
    {
        std::lock_guard lock(m_mutex);
        m_memory = memory;
    }
    void changeMemory(const std::function<void(platform::MemoryStatistics&)>& change)
    {
        std::lock_guard lock(m_mutex);
        // Does nothing while no memory figures are set, so the change never meets an empty value.
        if (m_memory)
            change(*m_memory);
    }
    void setProcessorCount(unsigned count) { m_processors = count; }
    // Quiet counters unless a test says otherwise; `change` runs before each
    // reading, so a test can make swapping start at a chosen moment.
    void setSwapActivity(std::optional<platform::SwapActivity> activity)
    {
        std::lock_guard lock(m_mutex);
        m_swap = activity;
    }
    void beforeEachSwapReading(std::function<void(std::optional<platform::SwapActivity>&)> change)
    {
        std::lock_guard lock(m_mutex);
        // The hook runs under the mutex, so it must not call back into this object's locked
        // members.
        m_swapChange = std::move(change);
    }

    std::optional<platform::CPUTicks> readCPUTicks() const override
    {
        std::lock_guard lock(m_mutex);
        if (m_ticks.empty())
            return std::nullopt;
        auto ticks = m_ticks.front();
        // The last entry is never removed, which is what makes it repeat.
        if (m_ticks.size() > 1)
            m_ticks.pop_front();
        return ticks;
    }
    unsigned processorCount() const override { return m_processors; }
    std::optional<platform::MemoryStatistics> readMemoryStatistics() const override
    {
        std::lock_guard lock(m_mutex);
        return m_memory;
    }
    std::optional<platform::SwapActivity> readSwapActivity() const override
    {
        std::lock_guard lock(m_mutex);
        if (m_swapChange)
            m_swapChange(m_swap);
        return m_swap;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::deque<std::optional<platform::CPUTicks>> m_ticks;
    std::optional<platform::MemoryStatistics> m_memory;
    // Defaults to zero counters, so swap looks quiet until a test changes it.
    mutable std::optional<platform::SwapActivity> m_swap = platform::SwapActivity{0, 0};
    std::function<void(std::optional<platform::SwapActivity>&)> m_swapChange;
    unsigned m_processors = 8;
};

class FakeProcessTable final : public platform::ProcessTableReader {
public:
    void set(platform::ProcessRecord record)
    {
        std::lock_guard lock(m_mutex);
        // Keyed by pid: setting a record with an existing pid replaces it.
        m_records[record.pid] = std::move(record);
    }
    void remove(int32_t pid)
    {
        std::lock_guard lock(m_mutex);
        m_records.erase(pid);
    }

    // How many times the table was listed: each listing costs a real machine
    // a directory read and a few files per process.
    int listings() const
    {
        std::lock_guard lock(m_mutex);
        return m_listings;
    }

    std::vector<int32_t> listProcessIds() const override
    {
        std::lock_guard lock(m_mutex);
        // Counted before the list is built, so every call counts, including one on an empty table.
        ++m_listings;
        std::vector<int32_t> ids;
        // The map keeps pids sorted, so ids come back in ascending order.
        for (const auto& [pid, record] : m_records)
            ids.push_back(pid);
        return ids;
    }
    std::optional<platform::ProcessRecord> readProcess(int32_t pid) const override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_records.find(pid);
        // Returns a copy, so later set or remove calls do not change a record already read.
        return found == m_records.end() ? std::nullopt : std::optional(found->second);
    }

private:
    mutable std::mutex m_mutex;
    std::map<int32_t, platform::ProcessRecord> m_records;
    mutable int m_listings = 0;
};

// uid 1000 "alice" runs the application; uid 1001 is "bob".
class FakeAccounts final : public platform::UserAccountReader {
public:
    uid_t currentUserId() const override { return 1000; }
    // Only uids 1000 and 1001 have names; any other uid has no account.
    std::optional<QString> accountName(uid_t uid) const override
    {
        if (uid == 1000)
            return QStringLiteral("alice");
        if (uid == 1001)
            return QStringLiteral("bob");
        return std::nullopt;
    }
};

// Each reading takes the next grade; the last one repeats.
class FakeThermalState final : public platform::ThermalStateReader {
public:
    explicit FakeThermalState(std::vector<std::optional<platform::ThermalState>> grades = {platform::ThermalState::nominal})
        : m_grades(std::move(grades))
    {
    }

    std::optional<platform::ThermalState> readThermalState() const override
    {
        std::lock_guard lock(m_mutex);
        // Readings beyond the list keep the last grade: with grades {a, b} the reads give a, b, b.
        // An empty list always gives nothing, yet the counter still advances.
        const auto grade = m_grades.empty() ? std::nullopt : m_grades[std::min(m_readings, m_grades.size() - 1)];
        ++m_readings;
        return grade;
    }
    size_t readings() const
    {
        std::lock_guard lock(m_mutex);
        return m_readings;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::optional<platform::ThermalState>> m_grades;
    mutable size_t m_readings = 0;
};

inline platform::ProcessRecord processRecord(int32_t pid, const char* name, uid_t uid, double cpuSeconds,
                                             uint64_t startTime = 100, uint64_t resident = 0)
{
    platform::ProcessRecord record;
    record.pid = pid;
    record.name = QString::fromUtf8(name);
    record.uid = uid;
    // Seconds become nanoseconds, truncated: 1.5 gives 1500000000.
    record.cpuTimeNanoseconds = static_cast<uint64_t>(cpuSeconds * 1e9);
    record.startTime = startTime;
    record.residentBytes = resident;
    return record;
}

constexpr uint64_t kMiB = 1024ull * 1024;
// kMiB is 1048576 bytes and kGiB 1073741824.
constexpr uint64_t kGiB = 1024 * kMiB;

// A 16 GiB machine with 8 GiB available, 2 GiB free and 1 GiB held compressed in zswap; of 4 GiB
// swap, 3 GiB are free, so 1 GiB is in use.
inline platform::MemoryStatistics sixteenGigabytes()
{
    platform::MemoryStatistics memory;
    memory.total = 16 * kGiB;
    memory.free = 2 * kGiB;
    memory.available = 8 * kGiB;
    memory.active = 6 * kGiB;
    memory.inactive = 4 * kGiB;
    memory.zswapCompressed = 1 * kGiB;
    memory.swapTotal = 4 * kGiB;
    memory.swapFree = 3 * kGiB;
    return memory;
}
