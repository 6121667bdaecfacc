#include "JunkGroupListModel.h"

#include "JunkGroupViewModel.h"
#include "JunkReviewTexts.h"
#include "screens/performance/RowSync.h"

JunkGroupListModel::JunkGroupListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int JunkGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JunkGroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case GroupIdRole: return row.id;
    case TitleRole: return row.title;
    case IconRole: return row.icon;
    case IsSelectedRole: return row.isSelected;
    case FilesTextRole: return JunkReviewTexts::filesText(row.totalFiles);
    case SizeTextRole: return JunkReviewTexts::sizeText(row.totalSizeBytes);
    default: return {};
    }
}

QHash<int, QByteArray> JunkGroupListModel::roleNames() const
{
    return {{GroupIdRole, "groupId"},       {TitleRole, "title"},         {IconRole, "icon"},
            {IsSelectedRole, "isSelected"}, {FilesTextRole, "filesText"}, {SizeTextRole, "sizeText"}};
}

void JunkGroupListModel::show(const std::vector<JunkGroupViewModel>& groups)
{
    std::vector<Row> next;
    next.reserve(groups.size());
    for (const JunkGroupViewModel& group : groups)
        next.push_back({QString::fromStdString(group.id()), group.title(), group.icon(), group.isSelected(),
                        group.totalFiles(), group.totalSizeBytes()});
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
