#include "cleanup/DuplicateDeletionPlan.h"

#include "cleanup/ContentHasher.h"
#include "cleanup/ContentReading.h"
#include "cleanup/HomeFolderCheck.h"
#include "platform/FileStatus.h"
#include "platform/FolderBeneath.h"

#include <sys/stat.h>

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

// A copy as deletions reach it: from the home (a path outside it from "/")
// down, never through a link, when something of its kind and recorded size is
// there. Whether it still holds the set's content is asked only just before a
// deletion leans on it.
std::optional<platform::EntryBeneath> reachOnDisk(const std::string& home, const DuplicateFileEntry& entry)
{
    const std::string path = pathOf(entry);
    auto reached = platform::reachEntryBeneath(trustedBaseOf(path, home), path);
    if (!reached)
        return std::nullopt;
    const platform::FileStatus& status = reached->status;
    const bool onDisk = status.isFolder() ? !entry.identity  // a package: recorded with no identity
                                          : status.isRegularFile() && status.sizeBytes == entry.sizeBytes;
    if (!onDisk)
        return std::nullopt;
    return reached;
}

// An entry of an open folder by a path that goes through the descriptor:
// no folder on the way is looked up by name again.
std::string pathThrough(int folderFd, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
}

// The file opened is the one that was judged, not another put at its name.
bool opened(const contentreading::OpenFile& file, const platform::FileStatus& judged)
{
    struct stat status {};
    return file.fd() >= 0 && ::fstat(file.fd(), &status) == 0 && std::uint64_t(status.st_dev) == judged.device
           && std::uint64_t(status.st_ino) == judged.inode;
}

// The candidate and a kept copy hold the same content (a package compares by
// its listing, a file byte for byte), and the kept copy is still there just
// after: its path names the very file compared, which no removal unlinked
// meanwhile.
bool isStillACopy(const CleanupFileManager::Candidate& candidate, const platform::EntryBeneath& kept,
                  const std::string& home, const std::string& keptPath, std::int64_t size)
{
    const CancellationToken never;
    bool equal = false;
    std::optional<contentreading::OpenFile> keptFile;
    if (candidate.found.isFolder()) {
        const auto digest = ContentHasher::packageHash(pathThrough(candidate.folderFd, candidate.name), never);
        equal = digest && digest == ContentHasher::packageHash(pathThrough(kept.folder.get(), kept.name), never);
    } else {
        const contentreading::OpenFile candidateFile(candidate.name, candidate.folderFd);
        keptFile.emplace(kept.name, kept.folder.get());
        equal = opened(candidateFile, candidate.found) && opened(*keptFile, kept.status)
                && ContentHasher::equalOpenFiles(candidateFile, *keptFile, size, never);
    }
    if (!equal)
        return false;
    struct stat links {};
    if (keptFile && (::fstat(keptFile->fd(), &links) != 0 || links.st_nlink == 0))
        return false;
    const auto again = platform::reachEntryBeneath(trustedBaseOf(keptPath, home), keptPath);
    return again && again->status.isSameFile(kept.status);
}

// What a set keeps: the copies the selection leaves, a first copy the findings
// do not name counting as one that stays, as the review showed it.
struct Kept {
    std::vector<DuplicateFileEntry> copies;
    bool unnamedFirstCopy = false;
};

CleanupFileManager::ReasonToLeave reasonToLeave(std::int64_t size, std::shared_ptr<const Kept> kept,
                                                bool losingEveryCopyChosen, std::string home)
{
    return [size, kept, losingEveryCopyChosen, home](const CleanupFileManager::Candidate& candidate)
               -> std::optional<Kind> {
        if (kept->unnamedFirstCopy)
            return std::nullopt;  // findings stored before first copies were named: taken to stay
        bool anyOnDisk = false;
        for (const DuplicateFileEntry& copy : kept->copies) {
            const auto reached = reachOnDisk(home, copy);
            // The candidate itself under another name (a folder bound over
            // another) is no copy that stays.
            if (!reached || reached->status.isSameFile(candidate.found))
                continue;
            anyOnDisk = true;
            if (isStillACopy(candidate, *reached, home, pathOf(copy), size))
                return std::nullopt;
        }
        if (anyOnDisk)
            return Kind::fileChangedSinceScan;  // no longer a copy of what stays
        return losingEveryCopyChosen ? std::nullopt : std::optional<Kind>(Kind::lastCopyOfSet);
    };
}

CleanupFileManager::ReasonToLeave alwaysLeave(Kind kind)
{
    return [kind](const CleanupFileManager::Candidate&) -> std::optional<Kind> { return kind; };
}

bool hasUnnamedFirstCopy(const DuplicateGroup& group)
{
    return !group.firstCopy && group.count > std::int64_t(group.files.size());
}

} // namespace

std::vector<CleanupFileManager::FileDeletion> plan(const std::vector<FileUrl>& selected,
                                                   const std::vector<DuplicateGroup>& groups,
                                                   const std::set<std::string>& setsLosingEveryCopy,
                                                   const std::string& home)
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
                                   || std::any_of(kept->copies.begin(), kept->copies.end(),
                                                  [&home](const DuplicateFileEntry& copy) {
                                                      return reachOnDisk(home, copy).has_value();
                                                  });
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
                                        reasonToLeave(file->sizeBytes, kept, losingEveryCopyChosen, home)};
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
