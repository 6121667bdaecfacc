#pragma once

#include "DuplicateFileViewModel.h"

#include "shared/model/DuplicateFileCategory.h"
#include "shared/model/GroupedCleanupSnapshot.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a file kind's duplicate sets say about themselves.
struct DuplicateCategoryReviewInfo {
    QString description;
    // The set's row picture when it has no thumbnail of its own.
    QString previewImageName;
};
DuplicateCategoryReviewInfo reviewInfo(DuplicateFileCategory category);
// The row picture alone, untranslated and cheap.
QString previewImageName(DuplicateFileCategory category);

// One set of identical files as the review shows it: its files, whether it is
// open, and the user's selection. Main thread.
//
// The scanner leaves a set's first copy out of the list (it stays), so a set
// holds copies that the review never shows; `unlistedCopies` counts them, and
// `firstCopy` names that copy when the findings do. Whether a selection
// removes every copy of a set is asked of the disk: a copy deleted since the
// scan (in another review, or elsewhere) keeps nothing.
class DuplicateGroupViewModel {
public:
    DuplicateGroupViewModel(std::string id, DuplicateFileCategory category, QString title,
                            const std::vector<DuplicateFileEntry>& files, QString description, bool selectAllByDefault,
                            std::int64_t unlistedCopies = 0, std::optional<FileUrl> firstCopy = std::nullopt);

    // The kept file's name, else the first file's, else "Unnamed Group".
    static QString title(const std::vector<DuplicateFileEntry>& files);

    const std::string& id() const { return m_id; }
    DuplicateFileCategory category() const { return m_category; }
    const QString& title() const { return m_title; }
    const QString& description() const { return m_description; }
    // The file whose thumbnail the set shows: only image and video sets have one.
    const std::optional<QString>& previewImagePath() const { return m_previewImagePath; }
    const QString& previewImageName() const { return m_previewImageName; }
    const std::vector<DuplicateFileViewModel>& files() const { return m_files; }
    DuplicateFileViewModel& file(std::size_t index) { return m_files.at(index); }

    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded) { m_isExpanded = expanded; }
    bool isSelected() const { return m_isSelected; }
    void setGroupFlag(bool selected) { m_isSelected = selected; }
    bool isClean() const { return m_isClean; }
    std::int64_t totalFiles() const { return m_totalFiles; }
    std::int64_t totalSizeBytes() const { return m_totalSizeBytes; }
    std::int64_t unlistedCopies() const { return m_unlistedCopies; }

    void recalculateTotals();
    // True when every file not recommended to keep is selected (also when there is none).
    bool allSelectableFilesSelected() const;
    // The files not recommended to keep get the value, then the set itself;
    // a file recommended to keep is never changed.
    void setSelected(bool selected);
    // Drops the selected files; the set's own flag stays as it was.
    void removeSelectedFiles();
    std::int64_t selectedFileCount() const;
    // The selection would delete every copy of the set still on disk: no
    // unselected copy is there now (the first copy included; one the findings
    // do not name is taken to be there), looked for as the deletion looks:
    // never through a link, and only another file than every selected one.
    bool selectionRemovesEveryCopy() const;

private:
    std::string m_id;
    DuplicateFileCategory m_category;
    QString m_title;
    QString m_description;
    std::optional<QString> m_previewImagePath;
    QString m_previewImageName;
    std::vector<DuplicateFileViewModel> m_files;
    bool m_isExpanded = false;
    bool m_isSelected = false;
    bool m_isClean = false;
    std::int64_t m_totalFiles = 0;
    std::int64_t m_totalSizeBytes = 0;
    std::int64_t m_unlistedCopies = 0;
    std::optional<FileUrl> m_firstCopy;
};

using DuplicateGroupList = std::vector<std::shared_ptr<DuplicateGroupViewModel>>;

// One set per snapshot group, in order; the snapshot's totals are worked out
// again from its files, its count only tells how many copies it leaves unlisted.
DuplicateGroupList makeDuplicateGroupViewModels(const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& groups,
                                                bool selectAllByDefault);
