#include "cleanup/DuplicateFilesScanner.h"

#include "cleanup/ContentHasher.h"
#include "cleanup/DuplicateScannerKeepRecommender.h"
#include "cleanup/HomeItemWalk.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/DuplicateFileCategory.h"
#include "shared/model/FileUrl.h"

#include "shared/async/ThreadPoolWork.h"

#include <QCoroFuture>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <map>
#include <set>
#include <unordered_map>

namespace {

constexpr std::size_t maxFilesReadSideBySide = 128;

struct HashJob {
    const HomeItem* item = nullptr;
    std::size_t order = 0;  // position in walk order
    std::optional<std::string> digest;
};

// Hashes every job on threads of their own, each taking the next job as soon
// as it is free, so a few big files never leave the other threads idle.
// Hashing is blocking file reading, kept apart from the shared pool.
template<typename Job>
void forEachInParallel(std::vector<Job>& jobs, const std::function<void(Job&)>& hash)
{
    const std::size_t threads =
        std::min<std::size_t>(jobs.size(), std::size_t(std::max(2, QThread::idealThreadCount())));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            hash(jobs[i]);
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
}

// Members of a bucket in walk order, then the buckets by their first member.
std::vector<std::vector<HashJob*>> bucketsOfTwoOrMore(std::vector<HashJob>& jobs,
                                                      const std::function<std::optional<std::string>(const HashJob&)>& key)
{
    std::map<std::string, std::vector<HashJob*>> buckets;
    for (HashJob& job : jobs)
        if (const auto value = key(job))
            buckets[*value].push_back(&job);
    std::vector<std::vector<HashJob*>> result;
    for (auto& [value, members] : buckets)
        if (members.size() >= 2)
            result.push_back(std::move(members));
    for (auto& members : result)
        std::sort(members.begin(), members.end(), [](const HashJob* a, const HashJob* b) { return a->order < b->order; });
    std::sort(result.begin(), result.end(),
              [](const auto& a, const auto& b) { return a.front()->order < b.front()->order; });
    return result;
}

} // namespace

DuplicateFilesScanner::DuplicateFilesScanner(std::string homePath)
    : m_exclusions(std::move(homePath))
{
}

std::vector<HomeItem> DuplicateFilesScanner::withoutHardLinkRepeats(std::vector<HomeItem> items)
{
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    std::vector<HomeItem> unique;
    unique.reserve(items.size());
    for (HomeItem& item : items) {
        if (!item.isPackage && item.linkCount > 1 && !seen.insert({item.device, item.inode}).second)
            continue;
        unique.push_back(std::move(item));
    }
    return unique;
}

QCoro::Task<std::vector<DuplicateFilesScanner::ContentSet>>
DuplicateFilesScanner::findContentSets(const std::vector<HomeItem>& items, CancellationToken token) const
{
    // Only an item that shares its exact size with another can have a copy.
    std::unordered_map<std::int64_t, int> sizeCounts;
    for (const HomeItem& item : items)
        sizeCounts[item.sizeBytes * 2 + (item.isPackage ? 1 : 0)] += 1;
    std::vector<HashJob> first;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (sizeCounts[items[i].sizeBytes * 2 + (items[i].isPackage ? 1 : 0)] >= 2)
            first.push_back({&items[i], i, std::nullopt});
    UnifiedLogger(QStringLiteral("Dunmarsh"), QStringLiteral("DuplicateScan"))
        .info(QStringLiteral("🔍 Candidates for hash check: %1").arg(first.size()));
    if (token.isCancelled())
        co_return {};

    // Pass one: whole digests of small files and packages, the head-and-tail
    // pre-filter of large files. Largest first keeps the threads evenly busy.
    std::sort(first.begin(), first.end(), [](const HashJob& a, const HashJob& b) {
        return a.item->sizeBytes != b.item->sizeBytes ? a.item->sizeBytes > b.item->sizeBytes : a.order < b.order;
    });
    auto firstPass = runInThreadPool([&first, token] {
        forEachInParallel<HashJob>(first, [token](HashJob& job) {
            if (token.isCancelled())
                return;
            const HomeItem& item = *job.item;
            if (item.isPackage)
                job.digest = ContentHasher::packageHash(item.path, token);
            else if (item.sizeBytes <= ContentHasher::largestFileHashedWhole)
                job.digest = ContentHasher::wholeFileHash(item.path, item.sizeBytes, token);
            else
                job.digest = ContentHasher::headAndTailHash(item.path);
        });
    });
    co_await firstPass;
    if (token.isCancelled())
        co_return {};

    const auto sizedKey = [](const HashJob& job) -> std::optional<std::string> {
        if (!job.digest)
            return std::nullopt;
        return std::to_string(job.item->sizeBytes) + (job.item->isPackage ? "p" : "f") + *job.digest;
    };
    std::vector<ContentSet> sets;
    std::vector<std::vector<const HashJob*>> largeBuckets;
    for (const auto& bucket : bucketsOfTwoOrMore(first, sizedKey)) {
        const HomeItem& sample = *bucket.front()->item;
        if (sample.isPackage || sample.sizeBytes <= ContentHasher::largestFileHashedWhole) {
            ContentSet set{*bucket.front()->digest, {}};
            for (const HashJob* job : bucket)
                set.members.push_back(job->item);
            sets.push_back(std::move(set));
        } else {
            largeBuckets.emplace_back(bucket.begin(), bucket.end());
        }
    }

    // Pass two: large files whose heads and tails agree are read whole, side by
    // side; only files equal to the last byte become copies, named by the
    // SHA-256 of that content. The biggest buckets go first.
    struct BucketJob {
        std::vector<const HashJob*> members;
        std::vector<ContentHasher::EqualContent> equal;
    };
    std::vector<BucketJob> second;
    for (auto& bucket : largeBuckets)
        second.push_back({std::move(bucket), {}});
    std::sort(second.begin(), second.end(), [](const BucketJob& a, const BucketJob& b) {
        const auto bytes = [](const BucketJob& job) { return job.members.front()->item->sizeBytes * std::int64_t(job.members.size()); };
        return bytes(a) != bytes(b) ? bytes(a) > bytes(b) : a.members.front()->order < b.members.front()->order;
    });
    auto secondPass = runInThreadPool([&second, token] {
        forEachInParallel<BucketJob>(second, [token](BucketJob& job) {
            if (token.isCancelled())
                return;
            const std::int64_t size = job.members.front()->item->sizeBytes;
            if (job.members.size() > maxFilesReadSideBySide) {
                // So many files of one size would hold too many open at once:
                // each is digested alone and equal digests make the sets.
                std::map<std::string, std::vector<std::size_t>> byDigest;
                for (std::size_t i = 0; i < job.members.size() && !token.isCancelled(); ++i)
                    if (const auto digest = ContentHasher::wholeFileHash(job.members[i]->item->path, size, token))
                        byDigest[*digest].push_back(i);
                for (auto& [digest, indexes] : byDigest)
                    if (indexes.size() >= 2)
                        job.equal.push_back({digest, std::move(indexes)});
                return;
            }
            std::vector<std::string> paths;
            for (const HashJob* member : job.members)
                paths.push_back(member->item->path);
            job.equal = ContentHasher::equalContents(paths, size, token);
        });
    });
    co_await secondPass;
    if (token.isCancelled())
        co_return {};
    for (const BucketJob& job : second)
        for (const ContentHasher::EqualContent& equal : job.equal) {
            ContentSet set{equal.digest, {}};
            for (const std::size_t index : equal.members)
                set.members.push_back(job.members[index]->item);
            sets.push_back(std::move(set));
        }
    std::sort(sets.begin(), sets.end(), [&](const ContentSet& a, const ContentSet& b) {
        return a.members.front()->path < b.members.front()->path;
    });
    co_return sets;
}

std::vector<GroupedCleanupSnapshot::DuplicateGroup>
DuplicateFilesScanner::buildGroups(const std::vector<ContentSet>& sets)
{
    std::vector<std::pair<std::size_t, GroupedCleanupSnapshot::DuplicateGroup>> ordered;
    for (std::size_t index = 0; index < sets.size(); ++index) {
        const ContentSet& set = sets[index];
        if (set.members.size() < 2)
            continue;
        std::vector<std::string> paths;
        for (const HomeItem* member : set.members)
            paths.push_back(member->path);
        const std::optional<std::string> keep = DuplicateScannerKeepRecommender::recommendKeep(paths);

        GroupedCleanupSnapshot::DuplicateGroup group;
        group.id = set.digest;
        group.category = duplicateFileCategory(FileUrl::fromPath(paths.front()).pathExtension());
        group.count = std::int64_t(set.members.size());
        for (std::size_t i = 1; i < set.members.size(); ++i) {
            const HomeItem& member = *set.members[i];
            group.files.push_back(
                {FileUrl::fromPath(member.path).standardized(), member.sizeBytes, keep && *keep == member.path});
            group.totalSizeBytes += member.sizeBytes;
        }
        ordered.emplace_back(index, std::move(group));
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a.second.category < b.second.category;
    });
    std::vector<GroupedCleanupSnapshot::DuplicateGroup> groups;
    for (auto& [index, group] : ordered)
        groups.push_back(std::move(group));
    return groups;
}

QCoro::Task<FileScannerScanResult> DuplicateFilesScanner::scan(CancellationToken token)
{
    const UnifiedLogger logger(QStringLiteral("Dunmarsh"), QStringLiteral("DuplicateScan"));
    const auto started = std::chrono::steady_clock::now();
    logger.info(QStringLiteral("🔍 Starting Duplicate Files Scan (smart hash)"));
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();

    std::vector<HomeItem> items;
    if (!m_exclusions.isExcluded(m_exclusions.homePath())) {
        HomeItemWalk walk(m_exclusions, QThread::idealThreadCount());
        walk.setInvalidNameReporter([logger](const std::string& path) {
            logger.notice(QStringLiteral("Left out an item whose path is not valid UTF-8: %1")
                              .arg(QString::fromUtf8(path.data(), qsizetype(path.size()))));
        });
        const HomeItemWalk::Keep keep = [](const HomeItem& item) { return item.sizeBytes > sizeThreshold; };
        QCoro::Task<std::vector<HomeItem>> walking = walk.collect(keep, token);
        items = co_await walking;
    }
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();
    items = withoutHardLinkRepeats(std::move(items));
    logger.info(QStringLiteral("📂 Collected %1 files for analysis").arg(items.size()));
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();

    QCoro::Task<std::vector<ContentSet>> hashing = findContentSets(items, token);
    const std::vector<ContentSet> sets = co_await hashing;
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();
    std::vector<GroupedCleanupSnapshot::DuplicateGroup> groups = buildGroups(sets);
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();

    std::uint64_t totalBytes = 0;
    for (const HomeItem& item : items)
        totalBytes += std::uint64_t(item.sizeBytes);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    logger.info(QStringLiteral("✅ Duplicate scan completed in %1s").arg(QString::asprintf("%.2f", seconds)));
    co_return FileScannerScanResult{totalBytes, std::int64_t(items.size()), std::nullopt, std::move(groups)};
}
