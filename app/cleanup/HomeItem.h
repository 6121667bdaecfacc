#pragma once

#include "shared/model/FileIdentity.h"

#include <cstdint>
#include <optional>
#include <string>

// One deletable item of the home folder met by a home walk: a file, or a package
// folder taken as one item.
struct HomeItem {
    std::string path;
    // A file's logical size; for a package the allocated sizes of its contents.
    std::int64_t sizeBytes = 0;
    bool isPackage = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t linkCount = 1;
    // Seconds since 1970-01-01 UTC, when the file system gives them.
    std::optional<double> accessTime;
    std::optional<double> modificationTime;
    std::optional<double> birthTime;
    // A file's identity as met (never a package's), for a deletion to check.
    std::optional<FileIdentity> identity;
};
