#include "popover/StorageCategoryMeasurer.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <sys/stat.h>

StorageCategoryMeasurer StorageCategoryMeasurer::forCurrentUser()
{
    const auto location = [](QStandardPaths::StandardLocation which) {
        return QStandardPaths::writableLocation(which).toStdString();
    };
    const std::string home = QDir::homePath().toStdString();
    StorageCategoryMeasurer measurer;
    measurer.folders[StorageCategoryType::downloads] = {location(QStandardPaths::DownloadLocation)};
    measurer.folders[StorageCategoryType::documents] = {location(QStandardPaths::DocumentsLocation)};
    measurer.folders[StorageCategoryType::desktop] = {location(QStandardPaths::DesktopLocation)};
    measurer.folders[StorageCategoryType::applications] = {"/opt", "/var/lib/flatpak", home + "/.local/share/flatpak"};
    return measurer;
}

std::map<StorageCategoryType, int64_t> StorageCategoryMeasurer::measure(const CancellationToken& token) const
{
    std::map<StorageCategoryType, int64_t> sizes;
    for (const auto& [category, paths] : folders) {
        int64_t total = 0;
        for (const std::string& path : paths) {
            // Without XDG user folders a location falls back to the home
            // itself, which would count everything as that category.
            if (path.empty() || path == QDir::homePath().toStdString())
                continue;
            total += folderBytes(path, token);
        }
        sizes[category] = total;
    }
    return sizes;
}

int64_t StorageCategoryMeasurer::folderBytes(const std::string& folder, const CancellationToken& token)
{
    namespace fs = std::filesystem;
    struct stat top {};
    if (::lstat(folder.c_str(), &top) != 0 || !S_ISDIR(top.st_mode))
        return 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    int64_t total = 0;
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (token.isCancelled())
            break;
        struct stat status {};
        if (::lstat(walk->path().c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode) && status.st_dev != top.st_dev) {
            walk.disable_recursion_pending();
            continue;
        }
        if (S_ISREG(status.st_mode))
            total += int64_t(status.st_blocks) * 512;
    }
    return total;
}
