#include "LargeOldGroupListModel.h"

#include "LargeOldFilterButton.h"

#include "shared/formatting/Formatting.h"

#include <QCoreApplication>

int LargeOldGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QString LargeOldGroupListModel::countText(std::size_t files)
{
    // " files" for one file too, as designed.
    return QString::number(files) + QStringLiteral(" files");
}

QVariantMap LargeOldGroupListModel::fileRow(const LargeOldFileViewModel& file)
{
    QString badge;
    if (file.type())
        badge = QCoreApplication::translate("CleanupReview", *file.type() == LargeOldFileType::large ? "Large" : "Old");
    return {
        {QStringLiteral("path"), QString::fromStdString(file.path())},
        {QStringLiteral("fileName"), file.fileName()},
        {QStringLiteral("badge"), badge},
        {QStringLiteral("formattedSize"), file.formattedSize()},
        {QStringLiteral("isSelected"), file.isSelected()},
    };
}

QVariant LargeOldGroupListModel::data(const QModelIndex& index, int role) const
{
    const LargeOldGroupViewModel* group = groupAt(index.row());
    if (!group || index.parent().isValid())
        return {};
    switch (role) {
    case TitleRole: return group->title();
    case CountTextRole: return countText(group->files().size());
    case SizeTextRole: return formatByteCount(group->totalSizeBytes(), ByteCountStyle::file);
    case IconRole: return displayInfo(group->category()).icon;
    case DescriptionRole: return displayInfo(group->category()).description;
    case IsSelectedRole: return group->isSelected();
    case HasFilesRole: return !group->files().empty();
    case FilesRole: {
        QVariantList rows;
        if (!m_open)
            return rows;
        for (const LargeOldFileViewModel& file : group->files())
            rows.push_back(fileRow(file));
        return rows;
    }
    default: return {};
    }
}

QHash<int, QByteArray> LargeOldGroupListModel::roleNames() const
{
    return {
        {TitleRole, "title"},           {CountTextRole, "countText"},     {SizeTextRole, "sizeText"},
        {IconRole, "icon"},             {DescriptionRole, "groupDescription"}, {IsSelectedRole, "isSelected"},
        {HasFilesRole, "hasFiles"},     {FilesRole, "files"},
    };
}

LargeOldGroupViewModel* LargeOldGroupListModel::groupAt(int row) const
{
    if (row < 0 || row >= int(m_groups.size()))
        return nullptr;
    return m_groups[std::size_t(row)].get();
}

void LargeOldGroupListModel::setGroups(LargeOldGroupList groups, bool open)
{
    if (groups == m_groups && open == m_open) {
        groupsChanged();
        return;
    }
    // A new filter or a reload: few rows (at most five), drawn anew.
    beginResetModel();
    m_groups = std::move(groups);
    m_open = open;
    endResetModel();
}

void LargeOldGroupListModel::groupsChanged()
{
    if (!m_groups.empty())
        emit dataChanged(index(0), index(int(m_groups.size()) - 1));
}
