#pragma once

#include "shared/model/DuplicateFileEntry.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// One file of a duplicate set as the review shows it, carrying the user's
// selection until the file is removed. Main thread.
class DuplicateFileViewModel {
public:
    explicit DuplicateFileViewModel(const DuplicateFileEntry& entry);

    // New for every file built, so a rebuilt review never reuses a row's identity.
    std::uint64_t id() const { return m_id; }
    const FileUrl& path() const { return m_path; }
    std::int64_t sizeBytes() const { return m_sizeBytes; }
    bool keep() const { return m_keep; }
    bool isRecommendedToKeep() const { return m_keep; }
    QString fileName() const;
    QString folderPath() const;
    // Worked out when shown rather than when built: a review of many thousands
    // of files formats only the rows on screen.
    QString formattedSize() const;

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) { m_isSelected = selected; }

private:
    std::uint64_t m_id;
    FileUrl m_path;
    std::int64_t m_sizeBytes;
    bool m_keep;
    bool m_isSelected = false;
};

std::vector<DuplicateFileViewModel> makeDuplicateFileViewModels(const std::vector<DuplicateFileEntry>& entries);
