/*
 * Builds the review's duplicate sets from snapshot groups and keeps each set's files, totals,
 * selection and open state. A set's totals and clean flag are recomputed from its files at
 * construction and again after its selected files are removed. Selection runs through setSelected,
 * which leaves files recommended to keep untouched. selectionRemovesEveryCopy checks the disk
 * through the platform layer and compares file identity rather than paths, so two paths to one
 * file count as a single copy.
 */
#include "DuplicateGroupViewModel.h"

#include "platform/FileTreeWalker.h"
#include "platform/FolderBeneath.h"
#include "platform/HomeFolder.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CleanupReview", text);
}

// What is at a copy's path as the deletion reaches it: from the home (a path
// outside it from "/") down, never through a link, a final link counting as
// itself. A folder replaced by a link to another copy's folder shows that
// other copy under this name: it is not there.
std::optional<platform::FileStatus> copyOnDisk(const std::string& home, const FileUrl& url)
{
    const std::string path = standardizedPath(url.path());
    // The walk starts at home when the path lies inside it, else at "/"; a missing entry gives
    // nullopt, which callers treat as not on disk.
    const auto entry = platform::reachEntryBeneath(platform::isPathInside(path, home) ? home : "/", path);
    return entry ? std::optional<platform::FileStatus>(entry->status) : std::nullopt;
}

} // namespace

QString previewImageName(DuplicateFileCategory category)
{
    switch (category) {
    case DuplicateFileCategory::video: return QStringLiteral("cleanup_duplicate_row_videos");
    case DuplicateFileCategory::image: return QStringLiteral("cleanup_duplicate_row_image");
    case DuplicateFileCategory::document: return QStringLiteral("cleanup_duplicate_row_doc");
    case DuplicateFileCategory::audio: return QStringLiteral("cleanup_duplicate_row_mus");
    // Other falls out of the switch to the shared fallback, as does any value not listed.
    case DuplicateFileCategory::other: break;
    }
    return QStringLiteral("cleanup_duplicate_row_other");
}

DuplicateCategoryReviewInfo reviewInfo(DuplicateFileCategory category)
{
    switch (category) {
    case DuplicateFileCategory::video:
        return {tr("We found duplicate videos. Review and delete redundant copies."),
                QStringLiteral("cleanup_duplicate_row_videos")};
    case DuplicateFileCategory::image:
        return {tr("We found duplicate photos. Keep the best version and remove copies."),
                QStringLiteral("cleanup_duplicate_row_image")};
    case DuplicateFileCategory::document:
        return {tr("We found duplicate documents. Remove identical versions to free space."),
                QStringLiteral("cleanup_duplicate_row_doc")};
    case DuplicateFileCategory::audio:
        return {tr("Duplicate audio files detected. Keep one copy of each track."),
                QStringLiteral("cleanup_duplicate_row_mus")};
    case DuplicateFileCategory::other:
        break;
    }
    return {tr("Duplicate files detected across different locations."), QStringLiteral("cleanup_duplicate_row_other")};
}

// A negative unlisted count is clamped to 0: a count of 2 for a set listing 3 files gives 0 rather
// than -1.
DuplicateGroupViewModel::DuplicateGroupViewModel(std::string id, DuplicateFileCategory category, QString title,
                                                 const std::vector<DuplicateFileEntry>& files, QString description,
                                                 bool selectAllByDefault, std::int64_t unlistedCopies,
                                                 std::optional<FileUrl> firstCopy)
    : m_id(std::move(id))
    , m_category(category)
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_previewImageName(::previewImageName(category))
    , m_files(makeDuplicateFileViewModels(files))
    , m_unlistedCopies(std::max<std::int64_t>(0, unlistedCopies))
    , m_firstCopy(std::move(firstCopy))
{
    // Only image and video sets get a thumbnail, taken from the first listed file; other kinds and
    // empty sets keep nullopt.
    const bool showsPicture = category == DuplicateFileCategory::image || category == DuplicateFileCategory::video;
    if (showsPicture && !m_files.empty())
        m_previewImagePath = QString::fromStdString(m_files.front().path().path());
    recalculateTotals();
    // Selecting by default ticks every file not recommended to keep, and the set's own flag.
    if (selectAllByDefault)
        setSelected(true);
}

QString DuplicateGroupViewModel::title(const std::vector<DuplicateFileEntry>& files)
{
    if (files.empty())
        return tr("Unnamed Group");
    const auto kept = std::find_if(files.begin(), files.end(), [](const DuplicateFileEntry& entry) {
        return entry.keep;
    });
    // With files a (keep false) and b (keep true), the title is b's name; with no kept file, a's.
    const DuplicateFileEntry& named = kept != files.end() ? *kept : files.front();
    return QString::fromStdString(named.path.lastPathComponent());
}

void DuplicateGroupViewModel::recalculateTotals()
{
    m_totalFiles = std::int64_t(m_files.size());
    m_totalSizeBytes = 0;
    for (const DuplicateFileViewModel& file : m_files)
        m_totalSizeBytes += file.sizeBytes();
    // A set whose files all weigh 0 bytes also counts as clean, e.g. two empty files.
    m_isClean = m_totalFiles == 0 || m_totalSizeBytes == 0;
}

bool DuplicateGroupViewModel::allSelectableFilesSelected() const
{
    return std::all_of(m_files.begin(), m_files.end(), [](const DuplicateFileViewModel& file) {
        // Files recommended to keep count as satisfied, so a set holding only kept files passes.
        return file.isRecommendedToKeep() || file.isSelected();
    });
}

void DuplicateGroupViewModel::setSelected(bool selected)
{
    for (DuplicateFileViewModel& file : m_files) {
        if (!file.isRecommendedToKeep())
            file.setSelected(selected);
    }
    // The set's flag takes the value even when no file could change.
    m_isSelected = selected;
}

void DuplicateGroupViewModel::removeSelectedFiles()
{
    // A kept file is removed only if it was selected directly through file(), since setSelected
    // never selects it.
    std::erase_if(m_files, [](const DuplicateFileViewModel& file) { return file.isSelected(); });
    // What is left was not selected: the set's box must not stay ticked.
    m_isSelected = false;
    recalculateTotals();
}

std::int64_t DuplicateGroupViewModel::selectedFileCount() const
{
    return std::count_if(m_files.begin(), m_files.end(), [](const DuplicateFileViewModel& file) {
        return file.isSelected();
    });
}

bool DuplicateGroupViewModel::selectionRemovesEveryCopy() const
{
    // An empty selection deletes nothing, so the answer is false without touching the disk.
    if (selectedFileCount() == 0)
        return false;
    // The home path is read once and used for every lookup below.
    const std::string home = platform::homeFolderPath();
    std::vector<platform::FileStatus> going;
    // Selected files already gone from disk add nothing to the going list.
    for (const DuplicateFileViewModel& file : m_files)
        if (file.isSelected())
            if (const auto status = copyOnDisk(home, file.path()))
                going.push_back(*status);
    // A copy that stays is on disk and another file than every one that goes.
    const auto stays = [&home, &going](const FileUrl& url) {
        const auto status = copyOnDisk(home, url);
        // isSameFile compares the two statuses, so a second path that reaches a file being deleted
        // does not count as a copy that stays.
        return status && std::none_of(going.begin(), going.end(), [&](const platform::FileStatus& gone) {
                   return gone.isSameFile(*status);
               });
    };
    // Any unselected listed copy that stays ends the check with false.
    for (const DuplicateFileViewModel& file : m_files)
        if (!file.isSelected() && stays(file.path()))
            return false;
    // With no unlisted copies, the listed files make up the whole set.
    if (m_unlistedCopies == 0)
        return true;
    // When copies are unlisted and the first copy is not named, the answer is false, since that
    // copy is taken to stay. When it is named, the answer is true only if it is gone or is a
    // selected file. Only the first copy is checked, however many are unlisted.
    return m_firstCopy && !stays(*m_firstCopy);
}

namespace {

std::optional<FileUrl> firstCopyOf(const GroupedCleanupSnapshot::DuplicateGroup& group)
{
    return group.firstCopy ? std::optional<FileUrl>(group.firstCopy->path) : std::nullopt;
}

} // namespace

DuplicateGroupList makeDuplicateGroupViewModels(const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& groups,
                                                bool selectAllByDefault)
{
    // One translated sentence per kind, not per set: a review may hold tens of thousands.
    std::array<std::optional<QString>, 5> descriptions;
    DuplicateGroupList models;
    models.reserve(groups.size());
    for (const auto& group : groups) {
        // Descriptions are filled lazily, so reviewInfo runs once per kind present; at() throws
        // for a category value beyond the five slots.
        std::optional<QString>& description = descriptions.at(std::size_t(group.category));
        if (!description)
            description = reviewInfo(group.category).description;
        // count includes the unlisted copies: count 4 with 3 listed files gives 1 unlisted copy; a
        // negative result is clamped by the constructor.
        const std::int64_t unlisted = group.count - std::int64_t(group.files.size());
        models.push_back(std::make_shared<DuplicateGroupViewModel>(group.id, group.category,
                                                                   DuplicateGroupViewModel::title(group.files),
                                                                   group.files, *description, selectAllByDefault,
                                                                   unlisted, firstCopyOf(group)));
    }
    return models;
}
