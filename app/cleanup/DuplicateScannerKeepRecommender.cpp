/*
 * Picks which copy of one content should stay. recommendKeep scores each path by its folder and
 * its file name, reads its size and modification time from the file system, and hands the scored
 * list to best, which keeps the single winner of goesBefore in one pass. A score is a folder score
 * of 1 to 3 plus a name score of 0 or −2. For example, "/home/u/Documents/report.pdf" scores 3 + 0
 * = 3, while "/home/u/Downloads/report (1).pdf" scores 1 − 2 = −1.
 */
#include "cleanup/DuplicateScannerKeepRecommender.h"

#include "platform/FileStatus.h"
#include "shared/formatting/CharacterCount.h"

#include <chrono>
#include <cmath>

namespace {

// "Videos" is where Linux desktops keep films, as "Movies" is elsewhere.
constexpr std::string_view preferredFolders[] = {"Documents", "Pictures", "Movies", "Music",
                                                 "Desktop",   "Projects", "Videos"};
constexpr std::string_view discouragedFolders[] = {"Downloads", "Caches",  "tmp",
                                                   "Backup",    "Backups", "Library/Application Support"};
constexpr std::string_view copyMarks[] = {"copy", "(1)", "(2)", "(3)", "_copy", "_old", "_backup", "_new"};

// Matches only a whole path component with a slash on each side: "/home/u/Documents/a.txt" matches
// "Documents", but "/home/u/MyDocuments/a.txt" does not, and neither does a path that ends in
// "/Documents". A folder of two components, such as "Library/Application Support", matches the
// same way.
bool containsFolder(std::string_view path, std::string_view folder)
{
    std::string needle;
    needle.reserve(folder.size() + 2);
    needle += '/';
    needle += folder;
    needle += '/';
    return path.find(needle) != std::string_view::npos;
}

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

int DuplicateScannerKeepRecommender::folderScore(std::string_view path)
{
    // Preferred folders are checked before discouraged ones, so a path under both "Downloads" and
    // "Documents" scores 3.
    for (std::string_view folder : preferredFolders)
        if (containsFolder(path, folder))
            return 3;
    for (std::string_view folder : discouragedFolders)
        if (containsFolder(path, folder))
            return 1;
    return 2;
}

int DuplicateScannerKeepRecommender::nameScore(std::string_view path)
{
    // Only the last component is judged, so a mark in a parent folder's name does not lower the
    // score.
    const size_t slash = path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // Only ASCII letters are lowered. Marks then match anywhere in the name, so "Photo (1).JPG"
    // becomes "photo (1).jpg" and scores −2.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (std::string_view mark : copyMarks)
        if (name.find(mark) != std::string::npos)
            return -2;
    return 0;
}

bool DuplicateScannerKeepRecommender::goesBefore(const ScoredPath& a, const ScoredPath& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    // Dates within one second of each other fall through to size: 100.0 and 100.6 compare as equal
    // here, while 100.0 and 101.5 put the older one first.
    if (std::fabs(a.date - b.date) > 1.0)
        return a.date < b.date;
    if (a.size != b.size)
        return a.size > b.size;
    // Characters, not bytes: a path of accented or non-Latin names is no
    // longer to its reader than an ASCII one of the same length.
    return characterCount(a.path) < characterCount(b.path);
}

std::optional<std::string> DuplicateScannerKeepRecommender::best(const std::vector<ScoredPath>& candidates)
{
    if (candidates.empty())
        return std::nullopt;
    // The first candidate starts as the best and is replaced only by one that strictly goes before
    // it, so among equal candidates the earliest in the list wins.
    const ScoredPath* chosen = &candidates.front();
    for (const ScoredPath& candidate : candidates)
        if (goesBefore(candidate, *chosen))
            chosen = &candidate;
    return chosen->path;
}

std::optional<std::string> DuplicateScannerKeepRecommender::recommendKeep(const std::vector<std::string>& paths)
{
    std::vector<ScoredPath> scored;
    scored.reserve(paths.size());
    for (const std::string& path : paths) {
        ScoredPath entry{path, folderScore(path) + nameScore(path), 0, 0};
        const auto status = platform::entryStatus(path);
        // When the status cannot be read, the size stays 0 and the date becomes now. Among equal
        // scores, such a path ranks as the newest and smallest.
        if (status)
            entry.size = status->sizeBytes;
        // Whole seconds and the fraction are converted separately, so the seconds part stays
        // exact: 2'500'000'000 ns gives 2 + 0.5 = 2.5 s.
        entry.date = status ? double(status->modifiedNanoseconds / 1'000'000'000)
                                  + double(status->modifiedNanoseconds % 1'000'000'000) / 1e9
                            : secondsNow();
        scored.push_back(std::move(entry));
    }
    return best(scored);
}
