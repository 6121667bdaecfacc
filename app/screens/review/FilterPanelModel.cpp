/*
 * Serves the filter panel's chips to QML as list roles, tracks which chip id is active and passes
 * taps on to a callback the owner sets. setChips keeps the rows in place when the id sequence is
 * unchanged and resets the list otherwise. setActiveId notifies only the rows whose active flag
 * flips.
 */
#include "FilterPanelModel.h"

FilterPanelModel::FilterPanelModel(QObject* parent)
    : RowListModel({{ChipIdRole, "chipId"},
                    {TextRole, "text"},
                    {IconRole, "icon"},
                    {IconActiveRole, "iconActive"},
                    {IconCleanRole, "iconClean"},
                    {IsCleanRole, "isClean"},
                    {IsActiveRole, "isActive"}},
                   parent)
{
}

QVariant FilterPanelModel::roleData(const FilterChip& chip, int role) const
{
    switch (role) {
    case ChipIdRole: return chip.id;
    case TextRole: return chip.text;
    case IconRole: return chip.icon;
    case IconActiveRole: return chip.iconActive;
    case IconCleanRole: return chip.iconClean;
    case IsCleanRole: return chip.isClean;
    // Active state is derived from m_activeId rather than stored on the chip, so setActiveId has
    // to notify IsActiveRole itself.
    case IsActiveRole: return chip.id == m_activeId;
    default: return {};
    }
}

void FilterPanelModel::setChips(std::vector<FilterChip> chips)
{
    // Compares ids only. The four-iterator std::equal also fails on a length difference, so ids
    // [a,b] against rows [a,b,c] give a reset.
    const bool sameRows = std::equal(chips.begin(), chips.end(), rows().begin(), rows().end(),
                                     [](const FilterChip& a, const FilterChip& b) { return a.id == b.id; });
    if (sameRows)
        replaceRowsInPlace(std::move(chips));
    else
        resetRows(std::move(chips));
}

void FilterPanelModel::setActiveId(const QString& id)
{
    if (id == m_activeId)
        return;
    const QString previous = std::exchange(m_activeId, id);
    // At most the previously active row and the newly active row are told. An id matching no row
    // still emits activeIdChanged.
    for (std::size_t row = 0; row < rows().size(); ++row) {
        if (rows()[row].id == previous || rows()[row].id == id)
            rowsChanged(int(row), int(row), {IsActiveRole});
    }
    emit activeIdChanged();
}

void FilterPanelModel::tap(const QString& id)
{
    // Without a callback, a tap is dropped.
    if (m_onChange)
        m_onChange(id);
}
