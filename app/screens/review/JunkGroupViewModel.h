#pragma once

#include "JunkSubgroupViewModel.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// One junk category of the review with the folder kinds found in it. Its
// totals are always the sums over its subgroups, never the engine's own.
class JunkGroupViewModel {
public:
    // `id` is the category's raw value.
    JunkGroupViewModel(std::string id, QString title, QString description, QString icon);

    const std::string& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const QString& description() const { return m_description; }
    const QString& icon() const { return m_icon; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) { m_isSelected = selected; }
    const std::vector<JunkSubgroupViewModel>& subgroups() const { return m_subgroups; }
    std::vector<JunkSubgroupViewModel>& subgroups() { return m_subgroups; }
    // Replaces the subgroups and recalculates the totals and flags.
    void setSubgroups(std::vector<JunkSubgroupViewModel> subgroups);
    bool isClean() const { return m_isClean; }
    void setClean(bool clean) { m_isClean = clean; }
    std::int64_t totalFiles() const { return m_totalFiles; }
    std::int64_t totalSizeBytes() const { return m_totalSizeBytes; }

    // Totals from the subgroups; clean without files or bytes; selected when
    // every one of at least one subgroup is.
    void recalculateTotals();

private:
    std::string m_id;
    QString m_title;
    QString m_description;
    QString m_icon;
    bool m_isSelected = false;
    std::vector<JunkSubgroupViewModel> m_subgroups;
    bool m_isClean = false;
    std::int64_t m_totalFiles = 0;
    std::int64_t m_totalSizeBytes = 0;
};
