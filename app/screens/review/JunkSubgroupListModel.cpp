#include "JunkSubgroupListModel.h"

#include "JunkReviewTexts.h"
#include "JunkSubgroupViewModel.h"
#include "screens/performance/RowSync.h"

JunkSubgroupListModel::JunkSubgroupListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int JunkSubgroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JunkSubgroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case SubgroupIdRole: return row.id;
    case TitleRole: return row.title;
    case DescriptionRole: return row.description;
    case IconRole: return row.icon;
    case IsSelectedRole: return row.isSelected;
    case FilesTextRole: return JunkReviewTexts::filesText(row.fileCount);
    case SizeTextRole: return JunkReviewTexts::sizeText(row.totalSizeBytes);
    default: return {};
    }
}

QHash<int, QByteArray> JunkSubgroupListModel::roleNames() const
{
    return {{SubgroupIdRole, "subgroupId"}, {TitleRole, "title"},           {DescriptionRole, "description"},
            {IconRole, "icon"},             {IsSelectedRole, "isSelected"}, {FilesTextRole, "filesText"},
            {SizeTextRole, "sizeText"}};
}

void JunkSubgroupListModel::show(const std::vector<JunkSubgroupViewModel>& subgroups)
{
    std::vector<Row> next;
    next.reserve(subgroups.size());
    for (const JunkSubgroupViewModel& subgroup : subgroups)
        next.push_back({QString::fromStdString(subgroup.id()), subgroup.title(), subgroup.description(),
                        subgroup.icon(), subgroup.isSelected(), subgroup.fileCount(), subgroup.totalSizeBytes()});
    syncRows(
        m_rows, next, [](const Row& row) { return row.id; },
        [this](int row, auto erase) {
            beginRemoveRows({}, row, row);
            erase();
            endRemoveRows();
        },
        [this](auto replace) {
            beginResetModel();
            replace();
            endResetModel();
        },
        [this](int row) { emit dataChanged(index(row), index(row)); });
}
