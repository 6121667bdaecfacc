#pragma once

#include "engine/contracts/RAMOptimizingServiceType.h"
#include "performance/MemoryPurgeLimits.h"
#include "performance/MemoryUsage.h"
#include "performance/ProcessMemoryInfo.h"
#include "platform/HostStatisticsReader.h"
#include "platform/ProcessTableReader.h"
#include "platform/UserAccountReader.h"
#include "shared/async/PublishedValue.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/Date.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UserDefaults;

// The application's one memory monitor and purger (main thread). A purge maps
// a block of anonymous memory, writes every byte of it on a worker thread,
// releases it and reports how much free memory grew; after a success it
// refuses a new purge for an hour.
//
// Between chunks of 10 MiB the writer looks again and stops early when the
// available memory reached the reserve or the system began swapping
// (MemoryPurgeLimits::shouldStop()). On a machine with swap, a purge whose
// swap counters cannot be read does not start.
class RAMOptimizingService : public QObject, public RAMOptimizingServiceType {
    Q_OBJECT
    // True while a purge writes its block.
    Q_PROPERTY(bool isAllocatingPurgeableMemory READ isAllocatingPurgeableMemory NOTIFY isAllocatingPurgeableMemoryChanged)
    // Percent 0…100 of the running purge's block written so far.
    Q_PROPERTY(int allocationProgress READ allocationProgress NOTIFY allocationProgressChanged)

public:
    struct Readers {
        std::shared_ptr<const platform::HostStatisticsReader> host;
        std::shared_ptr<const platform::ProcessTableReader> processes;
        std::shared_ptr<const platform::UserAccountReader> accounts;

        static Readers system();
    };

    struct Options {
        MemoryPurgeLimits limits;
        // How long a result blocks the next purge, and when it is cleared.
        std::chrono::milliseconds resultLifetime = std::chrono::hours(1);
        std::function<Date()> now = &Date::now;

        // The upper bound can be lowered with the setting "MaximumMemoryPurgeBytes"
        // (a whole number of bytes). When the settings cannot be read, or the
        // setting is there but is no whole number, the bound is 0: nothing is
        // purged, since the user may have meant a bound far below the default.
        static Options fromSettings(const UserDefaults& settings);
    };

    static constexpr uint64_t kChunkBytes = 10ull * 1024 * 1024;
    static constexpr uint64_t kManualPurgeBytes = 3ull * 1024 * 1024 * 1024;
    static constexpr uint64_t kAutomaticPurgeBytes = 16ull * 1024 * 1024 * 1024;

    // The system's readers, with the application settings' upper bound.
    explicit RAMOptimizingService(QObject* parent = nullptr);
    RAMOptimizingService(Readers readers, Options options, QObject* parent = nullptr);
    ~RAMOptimizingService() override;

    bool isAllocatingPurgeableMemory() const { return m_isAllocating.value(); }
    int allocationProgress() const { return m_allocationProgress.value(); }
    std::optional<uint64_t> reclaimedMemory() const { return m_reclaimedMemory.value(); }
    std::optional<Date> lastPurgeDate() const { return m_lastPurgeDate.value(); }

    Publisher<bool> isAllocatingPurgeableMemoryPublisher() const override { return m_isAllocating; }
    Publisher<int> allocationProgressPublisher() const { return m_allocationProgress; }
    Publisher<std::optional<uint64_t>> reclaimedMemoryPublisher() const override { return m_reclaimedMemory; }
    Publisher<std::optional<Date>> lastPurgeDatePublisher() const override { return m_lastPurgeDate; }

    // What one purge did. `reclaimed` is the growth of free memory, 0 unless it ran.
    struct PurgeOutcome {
        enum class Kind {
            notRun,           // one already running, no memory figures, no room, swap not watchable
            allocationFailed, // the block could not be reserved
            ran,              // the block was written (perhaps in part) and released
        };
        Kind kind = Kind::notRun;
        uint64_t reclaimed = 0;
    };

    virtual std::optional<MemoryUsage> getMemoryUsage() const;
    // Writes up to `bytes` (bounded by the limits) and says whether it ran
    // and how much free memory grew.
    virtual QCoro::Task<PurgeOutcome> purge(uint64_t bytes);
    // purge()'s growth of free memory: 0 when the purge did not run, could not
    // reserve its block, or free memory did not grow.
    virtual QCoro::Task<uint64_t> purgeMemory(uint64_t bytes);
    virtual bool canPurge() const;

    std::vector<ProcessMemoryInfo> getTopMemoryProcesses(int limit) const;

Q_SIGNALS:
    void isAllocatingPurgeableMemoryChanged();
    void allocationProgressChanged();
    void reclaimedMemoryChanged();
    void lastPurgeDateChanged();

private:
    enum class WriteOutcome {
        completed,
        reserveReached,   // the available memory fell to the reserve
        swappingStarted,  // pages went to swap, or tasks waited for memory
        figuresUnreadable // the memory or swap figures could no longer be read
    };
    static WriteOutcome writeBlock(char* block, uint64_t size, std::shared_ptr<const platform::HostStatisticsReader> host,
                                   uint64_t reserve, std::optional<platform::SwapActivity> swapAtStart,
                                   const std::function<void(int)>& reportProgress);
    void logEarlyStop(WriteOutcome outcome) const;
    void scheduleClearing();

    Readers m_readers;
    Options m_options;
    UnifiedLogger m_logger;

    PublishedValue<bool> m_isAllocating{false};
    PublishedValue<int> m_allocationProgress{0};
    PublishedValue<std::optional<uint64_t>> m_reclaimedMemory;
    PublishedValue<std::optional<Date>> m_lastPurgeDate;
    Subscriptions m_propertySignals;
};
