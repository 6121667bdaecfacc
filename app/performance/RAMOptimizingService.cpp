/*
 * Reads the host's memory figures, and frees memory by mapping an anonymous block and writing it
 * chunk by chunk on a thread pool, stopping early if available memory nears a reserve or swapping
 * starts. After unmapping, the gain in free memory is published with the purge date, and both
 * clear after the result lifetime, which also gates canPurge. The purge bound comes from settings
 * and can only lower the default. It also lists the current user's processes by resident memory.
 */
#include "performance/RAMOptimizingService.h"

#include "platform/PasswdUserAccountReader.h"
#include "platform/ProcHostStatisticsReader.h"
#include "platform/ProcProcessTableReader.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/formatting/Formatting.h"
#include "shared/storage/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>

namespace {

// Clamps at zero instead of wrapping, e.g. 5 − 7 gives 0.
uint64_t saturatingSubtract(uint64_t a, uint64_t b)
{
    return a > b ? a - b : 0;
}

} // namespace

RAMOptimizingService::Readers RAMOptimizingService::Readers::system()
{
    return Readers{
        .host = std::make_shared<platform::ProcHostStatisticsReader>(),
        .processes = std::make_shared<platform::ProcProcessTableReader>(),
        .accounts = std::make_shared<platform::PasswdUserAccountReader>(),
    };
}

RAMOptimizingService::Options RAMOptimizingService::Options::fromSettings(const UserDefaults& settings)
{
    static const QString key = QStringLiteral("MaximumMemoryPurgeBytes");
    Options options;
    const UserDefaults::Lookup lookup = settings.lookup(key);
    // An upper bound of 0 is how every unusable setting is kept from purging.
    if (lookup.state == UserDefaults::Lookup::State::unreadable) {
        // The user may have set a bound far below the default; without it a
        // purge could take what they meant to keep, so none runs.
        UnifiedLogger::forBundle(QStringLiteral("RAMOptimizingService"))
            .error(QStringLiteral("The setting %1 cannot be read; memory is not purged.").arg(key));
        options.limits.upperBound = 0;
        return options;
    }
    if (lookup.state == UserDefaults::Lookup::State::absent)
        return options;
    // A value the settings file holds but that decodes to nothing
    // (@Invalid()) is a bound the user set and that cannot be read: it is
    // told below, never passed over in silence. A damaged or unsafe streamed
    // value reads as unreadable, above.
    const QVariant stored = lookup.value;
    bool ok = false;
    const qulonglong bound = stored.toULongLong(&ok);
    if (!ok) {
        // "4,194,304" reads as a list of three texts, "4MiB" as a text; either
        // may mean a bound far below the default, so, as with settings that
        // cannot be read, none is purged.
        const QString shown = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(u',')
                                                                        : stored.toString();
        UnifiedLogger::forBundle(QStringLiteral("RAMOptimizingService"))
            .error(QStringLiteral("The setting %1 is not a whole number of bytes (\"%2\"); memory is not purged.")
                       .arg(key, shown));
        options.limits.upperBound = 0;
        return options;
    }
    // The setting can only lower the bound.
    options.limits.upperBound = std::min<uint64_t>(bound, MemoryPurgeLimits::kDefaultUpperBound);
    return options;
}

RAMOptimizingService::RAMOptimizingService(QObject* parent)
    : RAMOptimizingService(Readers::system(),
                           Options::fromSettings(UserDefaults::standard()),
                           parent)
{
}

RAMOptimizingService::RAMOptimizingService(Readers readers, Options options, QObject* parent)
    : QObject(parent)
    , m_readers(std::move(readers))
    , m_options(std::move(options))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("RAMOptimizingService")))
{
    // Later values only, so subscribing does not emit the change signals during construction; the
    // subscriptions are kept for the service's lifetime.
    const auto later = PublishedStart::WithLaterValuesOnly;
    m_propertySignals.push_back(m_isAllocating.subscribe([this](bool) { Q_EMIT isAllocatingPurgeableMemoryChanged(); }, later));
    m_propertySignals.push_back(m_allocationProgress.subscribe([this](int) { Q_EMIT allocationProgressChanged(); }, later));
    m_propertySignals.push_back(m_reclaimedMemory.subscribe([this](const auto&) { Q_EMIT reclaimedMemoryChanged(); }, later));
    m_propertySignals.push_back(m_lastPurgeDate.subscribe([this](const auto&) { Q_EMIT lastPurgeDateChanged(); }, later));
}

RAMOptimizingService::~RAMOptimizingService() = default;

std::optional<MemoryUsage> RAMOptimizingService::getMemoryUsage() const
{
    const auto memory = m_readers.host->readMemoryStatistics();
    if (!memory)
        return std::nullopt;
    MemoryUsage usage;
    usage.free = memory->free;
    usage.active = memory->active;
    usage.inactive = memory->inactive;
    usage.compressed = memory->zswapCompressed;
    // Wired is what the other parts leave of the total, e.g. total 16, free 4, active 6, inactive
    // 3, compressed 1 gives wired 2.
    usage.wired = saturatingSubtract(memory->total, usage.free + usage.active + usage.inactive + usage.compressed);
    // Total is rebuilt from the parts: it equals the read total unless the parts exceed it, when
    // wired is 0 and total is their sum.
    usage.total = usage.free + usage.active + usage.inactive + usage.wired + usage.compressed;
    usage.used = usage.active + usage.inactive + usage.wired + usage.compressed;
    usage.swapUsed = saturatingSubtract(memory->swapTotal, memory->swapFree);
    // Pressure is the active share of the total, e.g. 6 of 16 gives 0.375; a zero total gives 0.
    usage.pressure = usage.total == 0 ? 0.0 : static_cast<double>(usage.active) / static_cast<double>(usage.total);
    return usage;
}

bool RAMOptimizingService::canPurge() const
{
    if (m_isAllocating.value())
        return false;
    const auto lastPurge = m_lastPurgeDate.value();
    // With no purge date, a purge is allowed only if no reclaimed figure is still held either.
    if (!lastPurge)
        return !m_reclaimedMemory.value().has_value();
    const double lifetimeSeconds = std::chrono::duration<double>(m_options.resultLifetime).count();
    // Once a purge date exists, another purge waits until the result lifetime has passed since it.
    return m_options.now().secondsSince(*lastPurge) >= lifetimeSeconds;
}

QCoro::Task<uint64_t> RAMOptimizingService::purgeMemory(uint64_t bytes)
{
    auto purging = purge(bytes);
    const PurgeOutcome outcome = co_await purging;
    co_return outcome.reclaimed;
}

QCoro::Task<RAMOptimizingService::PurgeOutcome> RAMOptimizingService::purge(uint64_t bytes)
{
    using Kind = PurgeOutcome::Kind;
    // Only one purge runs at a time; a second request returns notRun without reading anything.
    if (m_isAllocating.value()) {
        m_logger.info(QStringLiteral("A purge is already running; this request is refused."));
        co_return PurgeOutcome{Kind::notRun};
    }
    const auto before = getMemoryUsage();
    const auto statistics = m_readers.host->readMemoryStatistics();
    if (!before || !statistics)
        co_return PurgeOutcome{Kind::notRun};
    // The requested size is cut by the configured limits against the current figures; zero means
    // no purge.
    const uint64_t size = m_options.limits.allowedBytes(bytes, *statistics);
    if (size == 0) {
        m_logger.info(QStringLiteral("Not enough available memory to purge safely; nothing was allocated."));
        co_return PurgeOutcome{Kind::notRun};
    }
    const auto swapAtStart = m_readers.host->readSwapActivity();
    // When swap exists but its counters cannot be read, swapping could not be detected during
    // writing, so nothing is allocated; with no swap the swap checks are skipped.
    if (!swapAtStart && statistics->swapTotal > 0) {
        m_logger.info(QStringLiteral("The swap counters cannot be read, so swapping could not be noticed; nothing was allocated."));
        co_return PurgeOutcome{Kind::notRun};
    }
    // MAP_NORESERVE maps without backing; pages take real memory only as writeBlock writes them.
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) {
        m_logger.error(QStringLiteral("Error mach_vm_allocate failed with code %1.").arg(errno));
        co_return PurgeOutcome{Kind::allocationFailed};
    }
    m_logger.info(QStringLiteral("Allocating %1 of purgeable memory at 0x%2.")
                      .arg(formatByteCount(static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX)), ByteCountStyle::memory))
                      .arg(reinterpret_cast<quintptr>(block), 0, 16));
    // Set only after the mapping succeeds, so the early refusals above leave the flag untouched.
    m_isAllocating.set(true);

    // The QPointer turns null if the service is destroyed while the worker runs.
    QPointer<RAMOptimizingService> self(this);
    const uint64_t reserve = MemoryPurgeLimits::reserve(*statistics);
    // The worker only queues values to the main thread, where they land as
    // long as the service still exists.
    auto reportProgress = [self](int percent) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, percent] {
                if (self)
                    self->m_allocationProgress.set(percent);
            },
            Qt::QueuedConnection);
    };
    auto host = m_readers.host;
    // Captures only copies and the shared reader, not this, so the worker never touches the
    // service.
    auto writing = runInThreadPool([block, size, host, reserve, swapAtStart, reportProgress] {
        return writeBlock(static_cast<char*>(block), size, host, reserve, swapAtStart, reportProgress);
    });
    const WriteOutcome outcome = co_await writing;
    ::munmap(block, size);
    // If the service is gone, no member is touched; the outcome reports ran with no amount.
    if (!self)
        co_return PurgeOutcome{Kind::ran};
    logEarlyStop(outcome);
    m_logger.info(QStringLiteral("Deallocated purgeable memory."));

    const auto after = getMemoryUsage();
    // If free memory did not grow, the flags reset but no amount or date is set, so canPurge is as
    // before.
    if (!after || after->free < before->free) {
        m_isAllocating.set(false);
        m_allocationProgress.set(0);
        co_return PurgeOutcome{Kind::ran};
    }
    // E.g. free at 2 GiB before and 3.5 GiB after gives 1.5 GiB reclaimed.
    const uint64_t reclaimed = after->free - before->free;
    m_reclaimedMemory.set(reclaimed);
    m_isAllocating.set(false);
    m_allocationProgress.set(0);
    m_lastPurgeDate.set(m_options.now());
    // Starts the countdown after which the amount and date clear.
    scheduleClearing();
    co_return PurgeOutcome{Kind::ran, reclaimed};
}

RAMOptimizingService::WriteOutcome RAMOptimizingService::writeBlock(
    char* block, uint64_t size, std::shared_ptr<const platform::HostStatisticsReader> host, uint64_t reserve,
    std::optional<platform::SwapActivity> swapAtStart, const std::function<void(int)>& reportProgress)
{
    const auto started = std::chrono::steady_clock::now();
    for (uint64_t offset = 0; offset < size;) {
        // Other programs may take memory while we write: stop before the
        // available memory drops below the reserve.
        const auto now = host->readMemoryStatistics();
        // Each chunk first rereads the figures; if they cannot be read, writing stops.
        if (!now)
            return WriteOutcome::figuresUnreadable;
        if (now->available <= reserve)
            return WriteOutcome::reserveReached;
        if (swapAtStart) {
            const auto swap = host->readSwapActivity();
            if (!swap)
                return WriteOutcome::figuresUnreadable;
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
            // Swap activity is compared with the reading at the start over the elapsed time;
            // shouldStop decides when that counts as swapping.
            if (MemoryPurgeLimits::shouldStop(*swapAtStart, *swap, elapsed))
                return WriteOutcome::swappingStarted;
        }
        const uint64_t length = std::min<uint64_t>(kChunkBytes, size - offset);
        // Writing nonzero bytes makes each page real, so the system has to find memory for it.
        std::memset(block + offset, 1, length);
        offset += length;
        // Progress is truncated to a whole percent, e.g. 25 MiB written of 100 MiB gives 25.
        reportProgress(static_cast<int>(static_cast<double>(offset) / static_cast<double>(size) * 100.0));
    }
    return WriteOutcome::completed;
}

void RAMOptimizingService::logEarlyStop(WriteOutcome outcome) const
{
    switch (outcome) {
    case WriteOutcome::completed:
        return;
    case WriteOutcome::reserveReached:
        m_logger.info(QStringLiteral("Stopped writing purgeable memory early: available memory reached the reserve."));
        return;
    case WriteOutcome::swappingStarted:
        m_logger.info(QStringLiteral("Stopped writing purgeable memory early: the system began swapping or waiting for memory."));
        return;
    case WriteOutcome::figuresUnreadable:
        m_logger.info(QStringLiteral("Stopped writing purgeable memory early: the memory figures could not be read."));
        return;
    }
}

void RAMOptimizingService::scheduleClearing()
{
    // With this as context the timer does not fire after the service is destroyed; clearing both
    // values lets canPurge allow a purge again.
    QTimer::singleShot(m_options.resultLifetime, this, [this] {
        m_reclaimedMemory.set(std::nullopt);
        m_lastPurgeDate.set(std::nullopt);
    });
}

std::vector<ProcessMemoryInfo> RAMOptimizingService::getTopMemoryProcesses(int limit) const
{
    // A zero or negative limit returns no processes without reading the process table.
    if (limit <= 0)
        return {};
    const auto account = m_readers.accounts->accountName(m_readers.accounts->currentUserId());
    if (!account)
        return {};
    std::vector<ProcessMemoryInfo> processes;
    for (const int32_t pid : m_readers.processes->listProcessIds()) {
        const auto record = m_readers.processes->readProcess(pid);
        if (!record)
            continue;
        const auto owner = m_readers.accounts->accountName(record->uid);
        // Processes are matched by account name, not uid; unreadable records and other users'
        // processes are skipped.
        if (!owner || *owner != *account)
            continue;
        processes.push_back({pid, record->name.toStdString(), owner->toStdString(), record->residentBytes});
    }
    // Sorted by resident size, largest first; std::sort is not stable, so equal sizes may come in
    // any order.
    std::sort(processes.begin(), processes.end(),
              [](const ProcessMemoryInfo& a, const ProcessMemoryInfo& b) { return a.size > b.size; });
    // Only the first limit entries are kept, e.g. a limit of 5 keeps the five largest.
    if (processes.size() > static_cast<size_t>(limit))
        processes.resize(static_cast<size_t>(limit));
    return processes;
}
