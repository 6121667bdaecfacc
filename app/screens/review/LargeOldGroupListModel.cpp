/*
 * Exposes large-and-old groups to QML, one row per shared group object, and formats counts, sizes
 * and per-file maps each time a role is read. setGroups either refreshes every row's data, when
 * neither the groups nor the open flag changed, or resets the list. groupAt hands QML the group
 * behind a row.
 */
#include "LargeOldGroupListModel.h"

#include "LargeOldFilterButton.h"

#include "shared/formatting/Formatting.h"

#include <QCoreApplication>

LargeOldGroupListModel::LargeOldGroupListModel(QObject* parent)
    : RowListModel({{TitleRole, "title"},
                    {CountTextRole, "countText"},
                    {SizeTextRole, "sizeText"},
                    {IconRole, "icon"},
                    {DescriptionRole, "groupDescription"},
                    {IsSelectedRole, "isSelected"},
                    {HasFilesRole, "hasFiles"},
                    {FilesRole, "files"}},
                   parent)
{
}

QString LargeOldGroupListModel::countText(std::size_t files)
{
    // " files" for one file too, as designed.
    return QString::number(files) + QStringLiteral(" files");
}

QVariantMap LargeOldGroupListModel::fileRow(const LargeOldFileViewModel& file)
{
    QString badge;
    // A file without a type gets an empty badge.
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

QVariant LargeOldGroupListModel::roleData(const std::shared_ptr<LargeOldGroupViewModel>& group, int role) const
{
    switch (role) {
    case TitleRole: return group->title();
    case CountTextRole: return countText(group->files().size());
    case SizeTextRole: return formatByteCount(group->totalSizeBytes(), ByteCountStyle::file);
    // The icon and description come from the category's display info, so every group of one
    // category shows the same ones.
    case IconRole: return displayInfo(group->category()).icon;
    case DescriptionRole: return displayInfo(group->category()).description;
    case IsSelectedRole: return group->isSelected();
    case HasFilesRole: return !group->files().empty();
    case FilesRole: {
        QVariantList rows;
        // While the groups are closed an empty list is returned, so no per-file maps are built.
        if (!m_open)
            return rows;
        for (const LargeOldFileViewModel& file : group->files())
            rows.push_back(fileRow(file));
        return rows;
    }
    default: return {};
    }
}

LargeOldGroupViewModel* LargeOldGroupListModel::groupAt(int row) const
{
    // Rows out of range, negatives included, give null instead of indexing the vector.
    if (row < 0 || row >= int(rows().size()))
        return nullptr;
    return rows()[std::size_t(row)].get();
}

void LargeOldGroupListModel::setGroups(LargeOldGroupList groups, bool open)
{
    // The vectors of shared pointers compare by pointer, so equal means the same group objects in
    // the same order. Their contents may still have changed, which is why every row's data is
    // refreshed.
    if (groups == rows() && open == m_open) {
        groupsChanged();
        return;
    }
    // A new filter or a reload: few rows (at most five), drawn anew.
    m_open = open;
    resetRows(std::move(groups));
}

void LargeOldGroupListModel::groupsChanged()
{
    allRowsChanged();
}
