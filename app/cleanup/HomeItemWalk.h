#pragma once

#include "cleanup/HomeItem.h"
#include "cleanup/ScanExclusions.h"
#include "platform/FileTreeWalker.h"
#include "shared/async/CancellationToken.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The walk of the home folder shared by the large-and-old and the duplicate
// scanners. The home's own top-level files and packages are met first, then
// every top-level folder as one root of a walk shared by at most
// `maxParallelWalks` threads, which hand each other folders at any depth
// (platform::SharedTreeWalk): a home whose files all sit under one folder is
// walked as fast as a wide one, and every item is met exactly once. Excluded, hidden and undeletable items, symbolic links and everything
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

    // Kept items in root order (the home's top level first), each root's in the
    // order of a one-thread walk. Empty when the token was cancelled.
    QCoro::Task<std::vector<HomeItem>> collect(Keep keep, CancellationToken token) const;

    std::vector<Root> roots() const;
    // One root's items; stops early (returning what it has) when cancelled.
    std::vector<HomeItem> walkRoot(const Root& root, const Keep& keep, const CancellationToken& token) const;

    // Allocated bytes of everything below a package folder (hidden items
    // skipped, nested packages entered, links and mount points never followed).
    static std::int64_t packageSize(const std::string& path);

private:
    platform::FileTreeWalker walker() const;
    // Whether the entry is kept (appended to `items`) and entered.
    platform::WalkDecision visit(const platform::WalkEntry& entry, bool recursive, const Keep& keep,
                                 const CancellationToken& token, std::vector<HomeItem>& items) const;
    std::vector<HomeItem> walkHome(const Keep& keep, const CancellationToken& token) const;

    ScanExclusions m_exclusions;
    int m_maxParallelWalks;
    InvalidNameReporter m_invalidNameReporter;
};
