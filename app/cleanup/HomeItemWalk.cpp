/*
 * Collects the home folder's deletable files and packages for the scanners. collect first checks
 * that the home is usable, then runs walkHome on a pool thread. walkHome lists the home's top
 * level through walkRoot and hands every top-level folder from roots() to a SharedTreeWalk, which
 * appends to the items already found. For each entry, visit decides whether it is kept, entered or
 * skipped. The caller's Keep filter sees every item after its size is known, and a package's size
 * comes from its own walk in packageSize.
 */
#include "cleanup/HomeItemWalk.h"

#include "cleanup/FileIdentityReading.h"
#include "cleanup/HomeFolderCheck.h"
#include "cleanup/WalkProblemText.h"
#include "platform/FileTreeWalker.h"
#include "platform/SharedTreeWalk.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/logging/UnifiedLogger.h"

#include <algorithm>
#include <memory>

namespace {

// A function-local static is built once on first use, with initialization guarded by the language,
// so pool threads share one logger.
const UnifiedLogger& walkLogger()
{
    static const UnifiedLogger logger(QStringLiteral("Dunmarsh"), QStringLiteral("HomeWalk"));
    return logger;
}

void logFolderProblem(const std::string& path, int error)
{
    walkLogger().notice(walkProblemText(path, error));
}

std::optional<double> timeOf(const struct statx* status, unsigned int field, const struct statx_timestamp& stamp)
{
    // Returns nothing when the file system did not fill that field. Otherwise the seconds and
    // nanoseconds are joined: tv_sec 10 with tv_nsec 250'000'000 gives 10.25.
    if (!(status->stx_mask & field))
        return std::nullopt;
    return double(stamp.tv_sec) + double(stamp.tv_nsec) / 1e9;
}

HomeItem itemFrom(const platform::WalkEntry& entry, const struct statx* status)
{
    HomeItem item;
    item.path = entry.path();
    // The major number fills the high 32 bits and the minor number the low ones: device 8:1
    // becomes 8 × 2^32 + 1 = 34'359'738'369.
    item.device = (std::uint64_t(status->stx_dev_major) << 32) | status->stx_dev_minor;
    item.inode = status->stx_ino;
    item.linkCount = status->stx_nlink;
    item.accessTime = timeOf(status, STATX_ATIME, status->stx_atime);
    item.modificationTime = timeOf(status, STATX_MTIME, status->stx_mtime);
    item.birthTime = timeOf(status, STATX_BTIME, status->stx_btime);
    // Only regular files with a known modification time get an identity, so packages and entries
    // without one carry none.
    if (S_ISREG(status->stx_mode) && (status->stx_mask & STATX_MTIME))
        item.identity = fileIdentity(*status);
    return item;
}

} // namespace

HomeItemWalk::HomeItemWalk(ScanExclusions exclusions, int maxParallelWalks)
    : m_exclusions(std::move(exclusions))
    , m_maxParallelWalks(std::max(1, maxParallelWalks))
{
}

void HomeItemWalk::setInvalidNameReporter(InvalidNameReporter reporter)
{
    m_invalidNameReporter = std::move(reporter);
}

std::vector<HomeItemWalk::Root> HomeItemWalk::roots() const
{
    // The first root is always the home itself, listed without descent. Its top-level folders
    // follow as roots that are walked recursively.
    std::vector<Root> roots{{m_exclusions.homePath(), false}};
    // No reporter here: the walk of the home's own top level reports odd names once.
    platform::FileTreeWalker walker;
    walker.list(m_exclusions.homePath(), [&](const platform::WalkEntry& entry) {
        bool excludesDescendants = false;
        // Packages stay out of the roots because the top-level listing meets them as items. An
        // excluded name drops the folder whether or not its exclusion covers descendants.
        if (entry.kind() == platform::WalkEntryKind::Directory && !ScanExclusions::isPackageName(entry.name())
            && !m_exclusions.isExcludedEntry(entry.name(), excludesDescendants)
            && !m_exclusions.isExcluded(std::string_view(entry.path())))
            roots.push_back({entry.path(), true});
        // Only the single level of the home is needed here.
        return platform::WalkDecision::SkipChildren;
    });
    return roots;
}

platform::FileTreeWalker HomeItemWalk::walker() const
{
    platform::FileTreeWalker walker;
    walker.setInvalidNameReporter(m_invalidNameReporter);
    walker.setFolderProblemReporter(logFolderProblem);
    return walker;
}

platform::WalkDecision HomeItemWalk::visit(const platform::WalkEntry& entry, bool recursive, const Keep& keep,
                                           const CancellationToken& token, std::vector<HomeItem>& items) const
{
    // Stopping the walker on cancellation ends the whole walk, not only the current folder.
    if (token.isCancelled())
        return platform::WalkDecision::Stop;
    // At the home's top level, a library-named entry is skipped together with everything below it.
    if (!recursive && ScanExclusions::isHomeLibraryName(entry.name()))
        return platform::WalkDecision::SkipChildren;
    bool excludesDescendants = false;
    if (m_exclusions.isExcludedEntry(entry.name(), excludesDescendants))
        return excludesDescendants ? platform::WalkDecision::SkipChildren : platform::WalkDecision::Continue;
    const bool isFolder = entry.kind() == platform::WalkEntryKind::Directory;
    const bool isPackage = isFolder && ScanExclusions::isPackageName(entry.name());
    // Plain folders at the top level are skipped because each is walked as its own root. This way
    // every item is met only once.
    if (isFolder && !isPackage)
        return recursive ? platform::WalkDecision::Continue : platform::WalkDecision::SkipChildren;
    if (!isPackage && entry.kind() != platform::WalkEntryKind::RegularFile)
        return platform::WalkDecision::Continue;  // links, devices, sockets: never items
    const struct statx* status = entry.status();
    // An entry that cannot be read or deleted is dropped. For a package, its contents are also
    // left unentered.
    if (!status || !entry.isDeletable())
        return isPackage ? platform::WalkDecision::SkipChildren : platform::WalkDecision::Continue;
    HomeItem item = itemFrom(entry, status);
    item.isPackage = isPackage;
    // The package size is measured before keep is called, so the filter decides on the real size.
    item.sizeBytes = isPackage ? packageSize(entry.path()) : std::int64_t(status->stx_size);
    if (keep(item))
        items.push_back(std::move(item));
    // Packages are never entered, so nothing inside one is offered as an item.
    return isPackage ? platform::WalkDecision::SkipChildren : platform::WalkDecision::Continue;
}

std::vector<HomeItem> HomeItemWalk::walkRoot(const Root& root, const Keep& keep, const CancellationToken& token) const
{
    std::vector<HomeItem> items;
    items.reserve(4096);
    const auto visitor = [&](const platform::WalkEntry& entry) { return visit(entry, root.recursive, keep, token, items); };
    // The top-level root is only listed. The other roots are walked to any depth.
    if (root.recursive)
        walker().walk(root.path, visitor);
    else
        walker().list(root.path, visitor);
    return items;
}

std::vector<HomeItem> HomeItemWalk::walkHome(const Keep& keep, const CancellationToken& token) const
{
    // The first root is always the home. The items of its top level seed the shared walk, so they
    // come first in the result.
    const std::vector<Root> roots = this->roots();
    std::vector<HomeItem> items = walkRoot(roots.front(), keep, token);
    std::vector<std::string> folders;
    for (auto root = roots.begin() + 1; root != roots.end(); ++root)
        folders.push_back(root->path);
    const platform::SharedTreeWalk<HomeItem> shared(walker(), m_maxParallelWalks);
    return shared.walk(
        folders,
        [&](const platform::WalkEntry& entry, std::vector<HomeItem>& kept) { return visit(entry, true, keep, token, kept); },
        std::move(items));
}

QCoro::Task<std::vector<HomeItem>> HomeItemWalk::collect(Keep keep, CancellationToken token) const
{
    if (token.isCancelled())
        co_return {};
    // An unusable home is logged once and gives an empty result, without any walk.
    if (const auto reason = unusableHomeReason(m_exclusions.homePath())) {
        walkLogger().error(QString::fromStdString(*reason));
        co_return {};
    }
    // One thread of the pool walks the home's own top level, then shares the
    // folders below it with at most `m_maxParallelWalks` − 1 more threads.
    auto walking = runInThreadPool([this, keep, token] { return walkHome(keep, token); });
    std::vector<HomeItem> items = co_await walking;
    // A cancellation during the walk discards whatever the walk returned, so callers never see
    // partial findings.
    if (token.isCancelled())
        co_return {};
    co_return items;
}

std::int64_t HomeItemWalk::packageSize(const std::string& path)
{
    std::int64_t total = 0;
    // What deleting the package frees: its removal stays on the package's mount.
    platform::FileTreeWalker walker(platform::FileTreeWalkOptions{.crossMountPoints = false});
    walker.setFolderProblemReporter(logFolderProblem);
    walker.walk(path, [&](const platform::WalkEntry& entry) {
        if (entry.kind() != platform::WalkEntryKind::Directory) {
            if (const struct statx* status = entry.status())
                total += std::int64_t(status->stx_blocks) * 512;
        }
        return platform::WalkDecision::Continue;
    });
    return total;
}
