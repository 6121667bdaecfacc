#include "CleanupDuplicatesDetailViewModel.h"

#include "DuplicateGroupListModel.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/formatting/Formatting.h"

namespace {

void log(const QString& line)
{
    DashboardLogger::sharedViewModel().info(line);
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

void CleanupDuplicatesDetailViewModel::toggleSelectAll()
{
    const DuplicateGroupList visible = visibleGroups();
    const bool allSelectedBefore = areAllSelected(visible);
    const bool selected = !allSelectedBefore;
    if (!visible.empty()) {
        for (const auto& group : visible) {
            group->setSelected(selected);
            log((selected ? QStringLiteral("✅") : QStringLiteral("❌")) + QStringLiteral(" Select All → Group ")
                + text(group->id()));
        }
    }
    updateSelectionSummary();
    log((allSelectedBefore ? QStringLiteral("⚪️") : QStringLiteral("🟢")) + QStringLiteral(" Select All toggled for ")
        + QString::number(visible.size()) + QStringLiteral(" visible groups"));
}

void CleanupDuplicatesDetailViewModel::toggleGroup(DuplicateGroupViewModel& group)
{
    const bool wasSelected = group.isSelected();
    group.setSelected(!wasSelected);
    log((wasSelected ? QStringLiteral("📭 Deselect") : QStringLiteral("📌 Select")) + QStringLiteral(" group ")
        + text(group.id()) + QStringLiteral(" — ") + group.title());
    updateSelectionSummary();
}

void CleanupDuplicatesDetailViewModel::toggleFile(DuplicateGroupViewModel& group, std::size_t fileIndex)
{
    DuplicateFileViewModel& file = group.file(fileIndex);
    file.setSelected(!file.isSelected());
    group.setGroupFlag(group.allSelectableFilesSelected());
    updateSelectionSummary();
}

void CleanupDuplicatesDetailViewModel::updateSelectionSummary()
{
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    for (const auto& group : m_groups) {
        for (const DuplicateFileViewModel& file : group->files()) {
            if (file.isSelected()) {
                ++count;
                bytes += file.sizeBytes();
            }
        }
    }
    const DuplicateGroupList& visible = visibleGroups();
    m_selectedCount = int(count);
    m_selectedSize = formatByteCount(bytes, ByteCountStyle::file);
    m_isAllSelected = !visible.empty() && areAllSelected(visible);
    m_groupList->selectionChanged();
    emit selectionChanged();
    updateFilterCleanFlags();
    log(QStringLiteral("📊 Duplicates summary: ") + QString::number(count) + QStringLiteral(" selected — ")
        + m_selectedSize + QStringLiteral(", visibleGroups=") + QString::number(visible.size())
        + QStringLiteral(", isAllSelected=") + (m_isAllSelected ? QStringLiteral("true") : QStringLiteral("false")));
}
