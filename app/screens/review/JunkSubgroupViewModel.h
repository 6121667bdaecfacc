#pragma once

#include <QString>

#include <cstdint>
#include <string>

// One junk folder kind under a category, as the junk review shows it: the
// engine's tally and the user's choice.
class JunkSubgroupViewModel {
public:
    // `id` is the engine subgroup's id (a JunkFileGroup raw value).
    JunkSubgroupViewModel(std::string id, QString title, QString description, QString icon, std::int64_t fileCount,
                          std::int64_t totalSizeBytes);

    const std::string& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const QString& description() const { return m_description; }
    const QString& icon() const { return m_icon; }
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
    std::string m_id;
    QString m_title;
    QString m_description;
    QString m_icon;
    bool m_isSelected = false;
    std::int64_t m_fileCount = 0;
    std::int64_t m_totalSizeBytes = 0;
    bool m_isClean = false;
};
