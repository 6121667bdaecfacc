#include "popover/MenuPopoverConsumerListModel.h"

int MenuPopoverConsumerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MenuPopoverConsumerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const auto& row = m_rows[size_t(index.row())];
    switch (role) {
    case NameRole:
        return row.name;
    case PercentTextRole:
        return MenuPopoverConsumerRowModel::percentText(row.percent);
    case PercentColorRole:
        return int(MenuPopoverConsumerRowModel::percentColorRole(row.percent));
    case PidRole:
        return row.pid;
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuPopoverConsumerListModel::roleNames() const
{
    return {{NameRole, "name"}, {PercentTextRole, "percentText"}, {PercentColorRole, "percentColor"}, {PidRole, "pid"}};
}

void MenuPopoverConsumerListModel::setRows(std::vector<MenuPopoverConsumerRowModel> rows)
{
    const size_t common = std::min(rows.size(), m_rows.size());
    for (size_t index = 0; index < common; ++index) {
        if (m_rows[index] == rows[index])
            continue;
        m_rows[index] = rows[index];
        const QModelIndex changed = this->index(int(index));
        Q_EMIT dataChanged(changed, changed);
    }
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), rows.begin() + qsizetype(m_rows.size()), rows.end());
        endInsertRows();
        Q_EMIT countChanged();
    } else if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
        Q_EMIT countChanged();
    }
}

void MenuPopoverConsumerListModel::removeProcess(int32_t pid)
{
    for (int index = int(m_rows.size()) - 1; index >= 0; --index) {
        if (m_rows[size_t(index)].pid != pid)
            continue;
        beginRemoveRows({}, index, index);
        m_rows.erase(m_rows.begin() + index);
        endRemoveRows();
        Q_EMIT countChanged();
    }
}

const MenuPopoverConsumerRowModel* MenuPopoverConsumerListModel::rowOf(int32_t pid) const
{
    for (const auto& row : m_rows) {
        if (row.pid == pid)
            return &row;
    }
    return nullptr;
}
