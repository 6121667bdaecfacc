/*
 * Holds one junk category and keeps its totals, clean flag and selection derived from its
 * subgroups whenever they are replaced.
 */
#include "JunkGroupViewModel.h"

#include <algorithm>

JunkGroupViewModel::JunkGroupViewModel(std::string id, QString title, QString description, QString icon)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_icon(std::move(icon))
{
}

void JunkGroupViewModel::setSubgroups(std::vector<JunkSubgroupViewModel> subgroups)
{
    m_subgroups = std::move(subgroups);
    recalculateTotals();
}

void JunkGroupViewModel::recalculateTotals()
{
    m_totalFiles = 0;
    m_totalSizeBytes = 0;
    for (const JunkSubgroupViewModel& subgroup : m_subgroups) {
        m_totalFiles += subgroup.fileCount();
        m_totalSizeBytes += subgroup.totalSizeBytes();
    }
    // Clean when either sum is zero; for example, 3 files totalling 0 bytes still count as clean.
    m_isClean = m_totalFiles == 0 || m_totalSizeBytes == 0;
    // The emptiness check is needed because all_of is true on an empty range; without it, a
    // category with no subgroups would read as selected.
    m_isSelected = !m_subgroups.empty()
                   && std::all_of(m_subgroups.begin(), m_subgroups.end(),
                                  [](const JunkSubgroupViewModel& subgroup) { return subgroup.isSelected(); });
}
