/*
 * Counts, per junk folder, the deletable regular files and their bytes, then folds the counts into
 * category groups for a cleanup snapshot. makeSteps lists one folder per category and group. scan
 * starts a pool job per folder, which calls measureFolder when mayTouch allows it, and awaits the
 * jobs in order, adding each result to a Tally keyed by category and group. makeGroups turns the
 * Tally into groups with one subgroup per folder. Cancellation is checked before each folder,
 * inside the walk and between merges.
 */
#include "cleanup/JunkScanner.h"

#include "cleanup/HomeFolderCheck.h"
#include "cleanup/ScanExclusions.h"
#include "cleanup/WalkProblemText.h"
#include "platform/FileTreeWalker.h"
#include "platform/EffectiveUser.h"
#include "platform/FolderBeneath.h"
#include "platform/UniqueDescriptor.h"
#include "shared/async/ThreadPoolWork.h"

#include <QString>

#include <cerrno>

JunkScanner::JunkScanner(UnifiedLogger logger, bool enableLogging, JunkLocations locations)
    : m_logger(std::move(logger))
    , m_enableLogging(enableLogging)
    , m_locations(std::move(locations))
{
}

// Steps follow the order of allCases and groups(), and scan awaits the pool jobs in this same
// order.
std::vector<JunkScanStep> JunkScanner::makeSteps() const
{
    std::vector<JunkScanStep> steps;
    for (const JunkFileCategory category : allCases<JunkFileCategory>())
        for (const JunkFileGroup group : groups(category))
            steps.push_back({m_locations.folderURL(group), category, group});
    return steps;
}

bool JunkScanner::mayTouch(JunkFileGroup group) const
{
    // An unusable home blocks every folder, inside the home or not, which is why scan only logs
    // the reason and lets each folder count zero.
    if (unusableHomeReason(m_locations.home))
        return false;
    // As root, only folders inside the home may be touched.
    return !(platform::runsAsRoot() && m_locations.isOutsideHome(group));
}

JunkStepScanSummary JunkScanner::measureFolder(const std::string& folder, const CancellationToken& token) const
{
    JunkStepScanSummary summary;
    if (token.isCancelled())
        return summary;
    // Reached from the home (or "/") down without following any link, as the
    // emptying reaches it: a link on the way leads it nowhere.
    const platform::UniqueDescriptor folderFd(platform::openFolderBeneath(trustedBaseOf(folder, m_locations.home), folder));
    if (!folderFd) {
        // A folder that does not exist is normal and counts zero without a notice; every other
        // open failure is logged with its errno.
        if (errno != ENOENT)
            m_logger.notice(walkProblemText(folder, errno));
        return summary;
    }
    // Mounted there, its contents belong elsewhere: the emptying leaves it alone.
    if (platform::isMountRoot(folderFd.get())) {
        m_logger.notice(walkProblemText(folder, EXDEV));
        return summary;
    }
    // Mount points are not crossed, so a file system mounted below the folder adds nothing.
    platform::FileTreeWalker walker(platform::FileTreeWalkOptions{.crossMountPoints = false});
    walker.setInvalidNameReporter([this](const std::string& path) {
        m_logger.notice(QStringLiteral("Left out an item whose path is not valid UTF-8: %1")
                            .arg(QString::fromUtf8(path.data(), qsizetype(path.size()))));
    });
    walker.setFolderProblemReporter(
        [this](const std::string& path, int error) { m_logger.notice(walkProblemText(path, error)); });
    walker.walk(folderFd.get(), folder, [&](const platform::WalkEntry& entry) {
        if (token.isCancelled())
            return platform::WalkDecision::Stop;
        // A package folder is not entered, so files inside it are never counted; other folders are
        // walked into.
        if (entry.kind() == platform::WalkEntryKind::Directory)
            return ScanExclusions::isPackageName(entry.name()) ? platform::WalkDecision::SkipChildren
                                                                : platform::WalkDecision::Continue;
        if (entry.kind() != platform::WalkEntryKind::RegularFile)
            return platform::WalkDecision::Continue;
        const struct statx* status = entry.status();
        // A file mounted over this one (a bind mount) cannot be removed.
        const bool mounted = status && (status->stx_attributes & STATX_ATTR_MOUNT_ROOT);
        // Without a status there is no size to add, so such a file is not counted either.
        if (status && !mounted && entry.isDeletable()) {
            summary.count += 1;
            summary.totalSizeBytes += std::int64_t(status->stx_size);
        }
        return platform::WalkDecision::Continue;
    });
    return summary;
}

QCoro::Task<FileScannerScanResult> JunkScanner::scan(CancellationToken token)
{
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();
    if (const auto reason = unusableHomeReason(m_locations.home))
        m_logger.error(QString::fromStdString(*reason));  // every folder then counts nothing

    // All ten folders are measured at once; results are merged here, one at a time.
    struct Measurement {
        JunkScanStep step;
        QCoro::Task<JunkStepScanSummary> work;
    };
    std::vector<Measurement> measurements;
    for (const JunkScanStep& step : makeSteps()) {
        if (token.isCancelled())
            break;
        const std::string folder = step.folder.path();
        const bool allowed = mayTouch(step.group);
        // The job captures the path, the decision and the token by value, so it keeps no reference
        // into this loop after the loop moves on.
        measurements.push_back({step, runInThreadPool([this, folder, allowed, token] {
                                    return allowed ? measureFolder(folder, token) : JunkStepScanSummary{};
                                })});
    }

    Tally tally;
    std::uint64_t totalBytes = 0;
    std::int64_t totalFiles = 0;
    // Awaiting in step order keeps every merge on this coroutine, so the Tally and the totals are
    // only touched from one place.
    for (Measurement& measurement : measurements) {
        const JunkStepScanSummary found = co_await measurement.work;
        if (token.isCancelled())
            continue;  // the rest still ends before the scan returns
        // operator[] creates the slot even for a folder that found nothing, so every measured
        // folder appears as a subgroup, possibly with zero files.
        JunkStepScanSummary& slot = tally[measurement.step.category][measurement.step.group];
        slot.count += found.count;
        slot.totalSizeBytes += found.totalSizeBytes;
        totalFiles += found.count;
        totalBytes += std::uint64_t(found.totalSizeBytes);
    }
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();
    co_return FileScannerScanResult{totalBytes, totalFiles, makeGroups(tally), std::nullopt};
}

std::vector<GroupedCleanupSnapshot::Group> JunkScanner::makeGroups(const Tally& tally)
{
    std::vector<GroupedCleanupSnapshot::Group> result;
    // Groups follow the key order of JunkFileCategory, and subgroups the key order of
    // JunkFileGroup; a group's count and size are the sums of its subgroups, e.g. folders of 3 and
    // 5 files give a group of 8.
    for (const auto& [category, folders] : tally) {
        GroupedCleanupSnapshot::Group group;
        group.id = std::string(rawValue(category));
        group.subgroups.emplace();
        for (const auto& [junkGroup, summary] : folders) {
            group.subgroups->push_back({std::string(rawValue(junkGroup)), summary.count, summary.totalSizeBytes});
            group.count += summary.count;
            group.totalSizeBytes += summary.totalSizeBytes;
        }
        result.push_back(std::move(group));
    }
    return result;
}
