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
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace {

// The items of one size (files, or packages) in walk order, and the sets of
// equal contents found among them.
struct SizeBucket {
    std::vector<const HomeItem*> members;
    std::vector<DuplicateFilesScanner::ContentSet> sets;

    std::int64_t bytes() const { return members.front()->sizeBytes * std::int64_t(members.size()); }
};

// Reading threads at most, whatever the number of cores: each holds up to
// ContentHasher::maxFilesComparedSideBySide files open, and all of them
// together must stay well within the usual limit of 1,024 descriptors.
constexpr int maxReadingThreads = 16;

// Runs `work` on every job on threads of their own, each taking the next job as
// soon as it is free, so a few big jobs never leave the other threads idle.
// This is blocking file reading, kept apart from the shared pool.
template<typename Job>
void forEachInParallel(std::vector<Job>& jobs, const std::function<void(Job&)>& work)
{
    const int cores = std::clamp(QThread::idealThreadCount(), 2, maxReadingThreads);
    const std::size_t threads = std::min<std::size_t>(jobs.size(), std::size_t(cores));
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            work(jobs[i]);
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(take);
    take();
    for (std::thread& worker : workers)
        worker.join();
}

// Only an item that shares its exact size (and kind) with another can have a
// copy: the buckets of two or more, members in walk order.
std::vector<SizeBucket> sizeBuckets(const std::vector<HomeItem>& items)
{
    std::map<std::pair<bool, std::int64_t>, std::vector<const HomeItem*>> bySize;
    for (const HomeItem& item : items)
        bySize[{item.isPackage, item.sizeBytes}].push_back(&item);
    std::vector<SizeBucket> buckets;
    for (auto& [key, members] : bySize)
        if (members.size() >= 2)
            buckets.push_back({std::move(members), {}});
    return buckets;
}

// Packages are named by the digest of their listing; equal digests make the sets.
void findEqualPackages(SizeBucket& bucket, const CancellationToken& token)
{
    std::map<std::string, std::vector<const HomeItem*>> byDigest;
    for (const HomeItem* member : bucket.members)
        if (const auto digest = ContentHasher::packageHash(member->path, token))
            byDigest[*digest].push_back(member);
    for (auto& [digest, members] : byDigest)
        if (members.size() >= 2)
            bucket.sets.push_back({digest, std::move(members)});
}

void findEqualFiles(SizeBucket& bucket, const CancellationToken& token)
{
    std::vector<std::string> paths;
    paths.reserve(bucket.members.size());
    for (const HomeItem* member : bucket.members)
        paths.push_back(member->path);
    for (ContentHasher::EqualContent& equal :
         ContentHasher::equalContents(paths, bucket.members.front()->sizeBytes, token)) {
        DuplicateFilesScanner::ContentSet set{std::move(equal.digest), {}};
        for (const std::size_t index : equal.members)
            set.members.push_back(bucket.members[index]);
        bucket.sets.push_back(std::move(set));
    }
}

// Sets of large files are named by their starts and ends alone, which other
// sets can share (equal starts and ends, other middles or lengths); the review
// tells sets apart by name, so sets named alike are named by their whole
// contents instead. A set whose file can no longer be read is left out.
void nameAlikeSetsByContent(std::vector<DuplicateFilesScanner::ContentSet>& sets, const CancellationToken& token)
{
    std::map<std::string, int> uses;
    for (const DuplicateFilesScanner::ContentSet& set : sets)
        uses[set.digest] += 1;
    std::vector<DuplicateFilesScanner::ContentSet*> alike;
    for (DuplicateFilesScanner::ContentSet& set : sets)
        if (uses[set.digest] > 1 && !set.members.front()->isPackage)
            alike.push_back(&set);
    forEachInParallel<DuplicateFilesScanner::ContentSet*>(alike, [token](DuplicateFilesScanner::ContentSet*& set) {
        const HomeItem& first = *set->members.front();
        const auto digest = ContentHasher::wholeFileHash(first.path, first.sizeBytes, token);
        set->digest = digest.value_or(std::string());
    });
    std::erase_if(sets, [](const DuplicateFilesScanner::ContentSet& set) { return set.digest.empty(); });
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
    std::vector<SizeBucket> buckets = sizeBuckets(items);
    std::size_t candidates = 0;
    for (const SizeBucket& bucket : buckets)
        candidates += bucket.members.size();
    UnifiedLogger(QStringLiteral("Dunmarsh"), QStringLiteral("DuplicateScan"))
        .info(QStringLiteral("🔍 Candidates for hash check: %1").arg(candidates));
    if (token.isCancelled())
        co_return {};

    // Biggest buckets first keeps the threads evenly busy to the end.
    std::stable_sort(buckets.begin(), buckets.end(),
                     [](const SizeBucket& a, const SizeBucket& b) { return a.bytes() > b.bytes(); });
    std::vector<ContentSet> sets;
    auto comparing = runInThreadPool([&buckets, &sets, token] {
        forEachInParallel<SizeBucket>(buckets, [token](SizeBucket& bucket) {
            if (token.isCancelled())
                return;
            if (bucket.members.front()->isPackage)
                findEqualPackages(bucket, token);
            else
                findEqualFiles(bucket, token);
        });
        for (SizeBucket& bucket : buckets)
            std::move(bucket.sets.begin(), bucket.sets.end(), std::back_inserter(sets));
        nameAlikeSetsByContent(sets, token);
    });
    co_await comparing;
    if (token.isCancelled())
        co_return {};
    std::sort(sets.begin(), sets.end(), [](const ContentSet& a, const ContentSet& b) {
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
        const auto entryOf = [&keep](const HomeItem& member) {
            return DuplicateFileEntry{FileUrl::fromPath(member.path).standardized(), member.sizeBytes,
                                      keep && *keep == member.path, member.identity};
        };
        group.firstCopy = entryOf(*set.members.front());
        for (std::size_t i = 1; i < set.members.size(); ++i) {
            group.files.push_back(entryOf(*set.members[i]));
            group.totalSizeBytes += set.members[i]->sizeBytes;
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
