#pragma once

#include "cleanup/HomeItem.h"
#include "cleanup/ScanExclusions.h"
#include "shared/async/CancellationToken.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The walk of the home folder shared by the large-and-old and the duplicate
// scanners. Each top-level folder of the home is one root, walked on a pool
// thread, at most `maxParallelWalks` at once (a pool of that many threads); the home's own
// top-level files and packages form one more root, so every item is met exactly
// once. Excluded, hidden and undeletable items, symbolic links and everything
// inside packages are never offered; items whose path is not valid UTF-8 are
// left out with one log line each; every folder that could not be walked gets
// one log line too. A home that cannot be the scope of a cleanup (see HomeFolderCheck)
// is not walked at all: the walk logs why and finds nothing.
class HomeItemWalk {
public:
    // Decides whether a met item is kept. Called on pool threads, concurrently.
    using Keep = std::function<bool(const HomeItem&)>;
    using InvalidNameReporter = std::function<void(const std::string& path)>;

    struct Root {
        std::string path;
        bool recursive = true;  // false for the home folder's own top level
    };

    HomeItemWalk(ScanExclusions exclusions, int maxParallelWalks);

    void setInvalidNameReporter(InvalidNameReporter reporter);

    // Kept items in root order (the home's top level first). Empty when the
    // token was cancelled.
    QCoro::Task<std::vector<HomeItem>> collect(Keep keep, CancellationToken token) const;

    std::vector<Root> roots() const;
    // One root's items; stops early (returning what it has) when cancelled.
    std::vector<HomeItem> walkRoot(const Root& root, const Keep& keep, const CancellationToken& token) const;

    // Allocated bytes of everything below a package folder (hidden items
    // skipped, nested packages entered, links and mount points never followed).
    static std::int64_t packageSize(const std::string& path);

private:
    ScanExclusions m_exclusions;
    int m_maxParallelWalks;
    InvalidNameReporter m_invalidNameReporter;
};
