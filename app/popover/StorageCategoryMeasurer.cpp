/*
 * Measures disk use per storage category. forCurrentUser fills the folder list for each category.
 * measure adds up each category's folders through folderBytes, which walks one tree and sums the
 * space allocated to its regular files. Empty paths and the home folder itself are skipped. Folder
 * problems the walker reports are logged as notices. A cancelled token makes each walk stop the
 * next time its callback runs, so measure still returns totals for every category, built from what
 * was walked.
 */
#include "popover/StorageCategoryMeasurer.h"

#include "cleanup/WalkProblemText.h"
#include "platform/FileTreeWalker.h"
#include "platform/HomeFolder.h"
#include "shared/logging/UnifiedLogger.h"

#include <QStandardPaths>

namespace {

void logFolderProblem(const std::string& path, int error)
{
    // A function-local static, so one logger is built on the first reported problem and shared by
    // every later walk on any thread.
    static const UnifiedLogger logger = UnifiedLogger::forBundle(QStringLiteral("StorageCategoryMeasurer"));
    logger.notice(walkProblemText(path, error));
}

} // namespace

StorageCategoryMeasurer StorageCategoryMeasurer::forCurrentUser()
{
    // Each location is converted to std::string, so it can be compared with the home path in
    // measure.
    const auto location = [](QStandardPaths::StandardLocation which) {
        return QStandardPaths::writableLocation(which).toStdString();
    };
    const std::string home = platform::homeFolderPath();
    StorageCategoryMeasurer measurer;
    measurer.folders[StorageCategoryType::downloads] = {location(QStandardPaths::DownloadLocation)};
    measurer.folders[StorageCategoryType::documents] = {location(QStandardPaths::DocumentsLocation)};
    measurer.folders[StorageCategoryType::desktop] = {location(QStandardPaths::DesktopLocation)};
    // Three fixed roots, one of them under the home from homeFolderPath, make up the applications
    // category.
    measurer.folders[StorageCategoryType::applications] = {"/opt", "/var/lib/flatpak", home + "/.local/share/flatpak"};
    return measurer;
}

std::map<StorageCategoryType, int64_t> StorageCategoryMeasurer::measure(const CancellationToken& token) const
{
    // The home is read again here so that locations which resolve to it are not counted.
    const std::string home = platform::homeFolderPath();
    std::map<StorageCategoryType, int64_t> sizes;
    for (const auto& [category, paths] : folders) {
        int64_t total = 0;
        for (const std::string& path : paths) {
            // Without XDG user folders a location falls back to the home
            // itself, which would count everything as that category.
            if (path.empty() || path == home)
                continue;
            total += folderBytes(path, token);
        }
        // Every category in folders gets an entry, 0 when all its paths were skipped or held
        // nothing.
        sizes[category] = total;
    }
    return sizes;
}

int64_t StorageCategoryMeasurer::folderBytes(const std::string& folder, const CancellationToken& token)
{
    // Hidden files take room like any other, and a measurement lists no
    // path, so names that are not UTF-8 count too.
    platform::FileTreeWalker walker(
        platform::FileTreeWalkOptions{.skipHidden = false, .includeInvalidNames = true, .crossMountPoints = false});
    // The reporter receives the folder's path and error number and logs them as one notice.
    walker.setFolderProblemReporter(logFolderProblem);
    int64_t total = 0;
    walker.walk(folder, [&](const platform::WalkEntry& entry) {
        // Checked on every entry, so cancelling ends the walk at the next entry rather than after
        // the whole tree.
        if (token.isCancelled())
            return platform::WalkDecision::Stop;
        // Only regular files count; directories, links and other kinds add nothing.
        if (entry.kind() == platform::WalkEntryKind::RegularFile) {
            // An entry without a status record is skipped.
            if (const struct statx* status = entry.status())
                total += int64_t(status->stx_blocks) * 512;
        }
        return platform::WalkDecision::Continue;
    });
    return total;
}
