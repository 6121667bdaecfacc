#include "FilterPanelModel.h"

FilterPanelModel::FilterPanelModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int FilterPanelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant FilterPanelModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_chips.size()))
        return {};
    const FilterChip& chip = m_chips[std::size_t(index.row())];
    switch (role) {
    case ChipIdRole: return chip.id;
    case TextRole: return chip.text;
    case IconRole: return chip.icon;
    case IconActiveRole: return chip.iconActive;
    case IconCleanRole: return chip.iconClean;
    case IsCleanRole: return chip.isClean;
    case IsActiveRole: return chip.id == m_activeId;
    default: return {};
    }
}

QHash<int, QByteArray> FilterPanelModel::roleNames() const
{
    return {{ChipIdRole, "chipId"},         {TextRole, "text"},       {IconRole, "icon"},
            {IconActiveRole, "iconActive"}, {IconCleanRole, "iconClean"}, {IsCleanRole, "isClean"},
            {IsActiveRole, "isActive"}};
}

void FilterPanelModel::setChips(std::vector<FilterChip> chips)
{
    const bool sameRows = chips.size() == m_chips.size()
                          && std::equal(chips.begin(), chips.end(), m_chips.begin(),
                                        [](const FilterChip& a, const FilterChip& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_chips = std::move(chips);
        endResetModel();
        return;
    }
    for (std::size_t row = 0; row < chips.size(); ++row) {
        if (chips[row] == m_chips[row])
            continue;
        m_chips[row] = std::move(chips[row]);
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

void FilterPanelModel::setActiveId(const QString& id)
{
    if (id == m_activeId)
        return;
    const QString previous = std::exchange(m_activeId, id);
    for (std::size_t row = 0; row < m_chips.size(); ++row) {
        if (m_chips[row].id == previous || m_chips[row].id == id)
            emit dataChanged(index(int(row)), index(int(row)), {IsActiveRole});
    }
    emit activeIdChanged();
}

void FilterPanelModel::tap(const QString& id)
{
    if (m_onChange)
        m_onChange(id);
}
