#pragma once

#include "JunkSubgroupTexts.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

// One junk folder kind under a category, as the junk review shows it: the
// engine's tally and the user's choice.
class JunkSubgroupViewModel {
public:
    // `texts` holds the engine subgroup's id (a JunkFileGroup raw value).
    JunkSubgroupViewModel(std::shared_ptr<const JunkSubgroupTexts> texts, std::int64_t fileCount,
                          std::int64_t totalSizeBytes);

    const std::string& id() const { return m_texts->id; }
    const QString& title() const { return m_texts->info.title; }
    const QString& description() const { return m_texts->info.description; }
    const QString& icon() const { return m_texts->info.icon; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) { m_isSelected = selected; }
    std::int64_t fileCount() const { return m_fileCount; }
    void setFileCount(std::int64_t count);
    std::int64_t totalSizeBytes() const { return m_totalSizeBytes; }
    void setTotalSizeBytes(std::int64_t bytes);
    // No files or no bytes.
    bool isClean() const { return m_isClean; }

    void updateIsClean();

private:
    std::shared_ptr<const JunkSubgroupTexts> m_texts;
    std::int64_t m_fileCount = 0;
    std::int64_t m_totalSizeBytes = 0;
    bool m_isSelected = false;
    bool m_isClean = false;
};
