#pragma once

#include "cleanup/FileScannerProviding.h"
#include "cleanup/HomeItem.h"
#include "cleanup/ScanExclusions.h"

#include <string>
#include <vector>

// Finds sets of items with equal contents in the home folder.
//
// 1. One walk keeps every deletable file and package above 200,000 bytes; hard
//    links to one inode count as one item.
// 2. Only items that share their size with another become candidates.
// 3. Files of one size are compared, not hashed: first their starts and ends,
//    then the rest side by side, so two files join a set only when their whole
//    contents are equal, and a file stops being read as soon as it differs
//    from every other (ContentHasher::equalContents). A package is compared by
//    a listing of every member with each file's own content digest.
// 4. Each set is named by a SHA-256 of one member, computed once the set is
//    known: of the whole content up to 511,999 bytes, of the first and last
//    65,536 bytes above (of the whole when that name is not unique); the keep
//    recommender names the copy to keep; sets are ordered by file category.
// Sizes are worked on one thread per core, the biggest first.
class DuplicateFilesScanner final : public FileScannerProviding {
public:
    static constexpr std::int64_t sizeThreshold = 200'000;

    explicit DuplicateFilesScanner(std::string homePath = ScanExclusions::currentHomePath());

    QCoro::Task<FileScannerScanResult> scan(CancellationToken token) override;

    // Items with equal contents, each set in walk order (first member stays).
    struct ContentSet {
        std::string digest;
        std::vector<const HomeItem*> members;
    };
    static std::vector<GroupedCleanupSnapshot::DuplicateGroup> buildGroups(const std::vector<ContentSet>& sets);

    // Drops the second and later names of one inode.
    static std::vector<HomeItem> withoutHardLinkRepeats(std::vector<HomeItem> items);

private:
    QCoro::Task<std::vector<ContentSet>> findContentSets(const std::vector<HomeItem>& items,
                                                         CancellationToken token) const;

    ScanExclusions m_exclusions;
};
