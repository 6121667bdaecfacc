#include "cleanup/DuplicateDeletionPlan.h"

#include "cleanup/ContentHasher.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace duplicatedeletion {

namespace {

using Kind = FileDeletionError::Kind;

std::string pathOf(const DuplicateFileEntry& entry)
{
    return standardizedPath(entry.path.path());
}

// A copy is on disk while something of its kind and recorded size is at its
// path (never followed); whether it still holds the set's content is asked
// only just before a deletion leans on it.
bool isOnDisk(const DuplicateFileEntry& entry)
{
    const auto status = platform::entryStatus(entry.path.path());
    if (!status)
        return false;
    if (status->isFolder())
        return !entry.identity;  // a package: recorded with no identity
    return status->isRegularFile() && status->sizeBytes == entry.sizeBytes;
}

// A package (a folder) compares by its listing, a file byte for byte.
bool sameContent(const std::string& candidate, const DuplicateFileEntry& kept, std::int64_t size)
{
    const CancellationToken never;
    const auto status = platform::entryStatus(candidate);
    if (!status)
        return false;
    if (status->isFolder()) {
        const auto digest = ContentHasher::packageHash(candidate, never);
        return digest && digest == ContentHasher::packageHash(kept.path.path(), never);
    }
    const auto sets = ContentHasher::equalContents({candidate, kept.path.path()}, size, never);
    return !sets.empty();
}

// What a set keeps: the copies the selection leaves, a first copy the findings
// do not name counting as one that stays, as the review showed it.
struct Kept {
    std::vector<DuplicateFileEntry> copies;
    bool unnamedFirstCopy = false;
};

CleanupFileManager::ReasonToLeave reasonToLeave(std::string candidate, std::int64_t size,
                                                std::shared_ptr<const Kept> kept, bool losingEveryCopyChosen)
{
    return [candidate, size, kept, losingEveryCopyChosen]() -> std::optional<Kind> {
        if (kept->unnamedFirstCopy)
            return std::nullopt;  // findings stored before first copies were named: taken to stay
        bool anyOnDisk = false;
        for (const DuplicateFileEntry& copy : kept->copies) {
            if (!isOnDisk(copy))
                continue;
            anyOnDisk = true;
            if (sameContent(candidate, copy, size))
                return std::nullopt;
        }
        if (anyOnDisk)
            return Kind::fileChangedSinceScan;  // no longer a copy of what stays
        return losingEveryCopyChosen ? std::nullopt : std::optional<Kind>(Kind::lastCopyOfSet);
    };
}

CleanupFileManager::ReasonToLeave alwaysLeave(Kind kind)
{
    return [kind]() -> std::optional<Kind> { return kind; };
}

bool hasUnnamedFirstCopy(const DuplicateGroup& group)
{
    return !group.firstCopy && group.count > std::int64_t(group.files.size());
}

} // namespace

std::vector<CleanupFileManager::FileDeletion> plan(const std::vector<FileUrl>& selected,
                                                   const std::vector<DuplicateGroup>& groups,
                                                   const std::set<std::string>& setsLosingEveryCopy)
{
    std::unordered_set<std::string> chosen;
    for (const FileUrl& url : selected)
        chosen.insert(standardizedPath(url.path()));

    // Each selected path's deletion, planned set by set, then handed back in
    // the selection's order.
    std::unordered_map<std::string, CleanupFileManager::FileDeletion> deletions;
    for (const DuplicateGroup& group : groups) {
        std::vector<const DuplicateFileEntry*> going;
        auto kept = std::make_shared<Kept>();
        kept->unnamedFirstCopy = hasUnnamedFirstCopy(group);
        if (group.firstCopy)
            kept->copies.push_back(*group.firstCopy);
        for (const DuplicateFileEntry& file : group.files) {
            if (chosen.count(pathOf(file)))
                going.push_back(&file);
            else
                kept->copies.push_back(file);
        }
        if (going.empty())
            continue;
        const bool losingEveryCopyChosen = setsLosingEveryCopy.count(group.id) > 0;
        const bool anyKeptOnDisk = kept->unnamedFirstCopy
                                   || std::any_of(kept->copies.begin(), kept->copies.end(), isOnDisk);
        if (!anyKeptOnDisk && !losingEveryCopyChosen) {
            // The set's last copy stays: the recommended one when it is chosen, else the first.
            const auto recommended = std::find_if(going.begin(), going.end(), [](const DuplicateFileEntry* file) {
                return file->keep;
            });
            const auto staying = recommended != going.end() ? recommended : going.begin();
            deletions[pathOf(**staying)] = {(*staying)->path, (*staying)->identity, alwaysLeave(Kind::lastCopyOfSet)};
            kept->copies.push_back(**staying);
            going.erase(staying);
        }
        for (const DuplicateFileEntry* file : going)
            deletions[pathOf(*file)] = {file->path, file->identity,
                                        reasonToLeave(file->path.path(), file->sizeBytes, kept, losingEveryCopyChosen)};
    }

    std::vector<CleanupFileManager::FileDeletion> ordered;
    for (const FileUrl& url : selected) {
        const auto found = deletions.find(standardizedPath(url.path()));
        if (found != deletions.end())
            ordered.push_back(std::move(found->second));
    }
    return ordered;
}

} // namespace duplicatedeletion
