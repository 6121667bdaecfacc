/*
 * Applies the user's select-all, per-set and per-file toggles to the duplicate sets and recomputes
 * the shared summary after each one. Every toggle ends in updateSelectionSummary, which sets the
 * all-selected flag, tells the list model and QML, refreshes the filter clean flags and logs the
 * totals.
 */
#include "CleanupDuplicatesDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "DuplicateGroupListModel.h"

#include "engine/logging/DashboardLogger.h"

namespace {

// Wraps a std::string id for log lines.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

void CleanupDuplicatesDetailViewModel::toggleSelectAll()
{
    const DuplicateGroupList visible = visibleGroups();
    // Select-all selects every visible set unless all are already selected, in which case it
    // clears them; for example, 3 of 4 selected becomes all 4 selected.
    const bool allSelectedBefore = areAllSelected(visible);
    const bool selected = !allSelectedBefore;
    // A line per set, as the log has always had; written together after the
    // selection, since writing them one by one cost several times the selection.
    const QString head = selected ? QStringLiteral("✅ Select All → Group ") : QStringLiteral("❌ Select All → Group ");
    QStringList lines;
    lines.reserve(qsizetype(visible.size()));
    for (const auto& group : visible) {
        group->setSelected(selected);
        lines.append(head + text(group->id()));
    }
    // The per-set lines reach the logger in a single infoEach call.
    DashboardLogger::sharedViewModel().infoEach(std::move(lines));
    updateSelectionSummary();
    logReview((allSelectedBefore ? QStringLiteral("⚪️") : QStringLiteral("🟢")) + QStringLiteral(" Select All toggled for ")
        + QString::number(visible.size()) + QStringLiteral(" visible groups"));
}

void CleanupDuplicatesDetailViewModel::toggleGroup(DuplicateGroupViewModel& group)
{
    const bool wasSelected = group.isSelected();
    group.setSelected(!wasSelected);
    logReview((wasSelected ? QStringLiteral("📭 Deselect") : QStringLiteral("📌 Select")) + QStringLiteral(" group ")
        + text(group.id()) + QStringLiteral(" — ") + group.title());
    updateSelectionSummary();
}

void CleanupDuplicatesDetailViewModel::toggleFile(DuplicateGroupViewModel& group, std::size_t fileIndex)
{
    DuplicateFileViewModel& file = group.file(fileIndex);
    file.setSelected(!file.isSelected());
    // The set's flag is recomputed from its files, so picking the last selectable file makes the
    // set read as selected.
    group.setGroupFlag(group.allSelectableFilesSelected());
    updateSelectionSummary();
}

void CleanupDuplicatesDetailViewModel::updateSelectionSummary()
{
    const DuplicateGroupList& visible = visibleGroups();
    // An empty visible list counts as not all selected, since all_of over nothing would be true.
    setSelectionSummary(!visible.empty() && areAllSelected(visible));
    m_groupList->selectionChanged();
    emit selectionChanged();
    updateFilterCleanFlags();
    logReview(QStringLiteral("📊 Duplicates summary: ") + QString::number(selectedCount()) + QStringLiteral(" selected — ")
        + selectedSize() + QStringLiteral(", visibleGroups=") + QString::number(visible.size())
        + QStringLiteral(", isAllSelected=") + (isAllSelected() ? QStringLiteral("true") : QStringLiteral("false")));
}
