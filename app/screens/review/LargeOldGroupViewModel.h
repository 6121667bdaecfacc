#pragma once

#include "shared/model/FileEntry.h"
#include "shared/model/LargeAndOldFileCategory.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One large or old file as the review shows it, with the user's selection.
// Main thread.
class LargeOldFileViewModel {
public:
    LargeOldFileViewModel(std::string path, std::int64_t sizeBytes, std::optional<LargeOldFileType> type);

    // New for every file built, so a rebuilt review never reuses a row's identity.
    std::uint64_t id() const { return m_id; }
    const std::string& path() const { return m_path; }
    std::int64_t sizeBytes() const { return m_sizeBytes; }
    const std::optional<LargeOldFileType>& type() const { return m_type; }
    QString fileName() const;
    // The folder, without a trailing "/".
    QString folder() const;
    // Worked out when shown, so a review of many thousands of files formats
    // only the rows on screen.
    QString formattedSize() const;

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) { m_isSelected = selected; }

private:
    std::uint64_t m_id;
    std::string m_path;
    std::int64_t m_sizeBytes;
    std::optional<LargeOldFileType> m_type;
    bool m_isSelected = false;
};

// The files of one category. Replacing the files works the flags out again;
// a single file's toggle does not (the review view model sets the flag).
class LargeOldGroupViewModel {
public:
    LargeOldGroupViewModel(std::string id, QString title, LargeAndOldFileCategory category,
                           const std::vector<FileEntry>& files);

    const std::string& id() const { return m_id; }
    const QString& title() const { return m_title; }
    LargeAndOldFileCategory category() const { return m_category; }
    const std::vector<LargeOldFileViewModel>& files() const { return m_files; }
    LargeOldFileViewModel& file(std::size_t index) { return m_files.at(index); }
    void setFiles(std::vector<LargeOldFileViewModel> files);

    bool isSelected() const { return m_isSelected; }
    void setSelectedFlag(bool selected) { m_isSelected = selected; }
    bool isClean() const { return m_isClean; }
    std::int64_t totalSizeBytes() const;
    bool allFilesSelected() const;

    void recalculateFlags();

private:
    std::string m_id;
    QString m_title;
    LargeAndOldFileCategory m_category;
    std::vector<LargeOldFileViewModel> m_files;
    bool m_isSelected = false;
    bool m_isClean = false;
};

using LargeOldGroupList = std::vector<std::shared_ptr<LargeOldGroupViewModel>>;
