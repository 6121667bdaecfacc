#include "DuplicateGroupListModel.h"

#include "shared/formatting/Formatting.h"

#include <QCoreApplication>

#include <algorithm>

int DuplicateGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QString DuplicateGroupListModel::countText(std::int64_t totalFiles)
{
    // The word stays " duplicates" for one copy as well, untranslated, as designed.
    return QString::number(totalFiles) + QStringLiteral(" duplicates");
}

QVariantMap DuplicateGroupListModel::fileRow(const DuplicateFileViewModel& file)
{
    return {
        {QStringLiteral("fileName"), file.fileName()},
        {QStringLiteral("location"), QCoreApplication::translate("CleanupReview", "Location: ") + file.folderPath()},
        {QStringLiteral("folderPath"), file.folderPath()},
        {QStringLiteral("path"), QString::fromStdString(file.path().path())},
        {QStringLiteral("formattedSize"), file.formattedSize()},
        {QStringLiteral("isRecommendedToKeep"), file.isRecommendedToKeep()},
        {QStringLiteral("isSelected"), file.isSelected()},
    };
}

QVariant DuplicateGroupListModel::data(const QModelIndex& index, int role) const
{
    const DuplicateGroupViewModel* group = groupAt(index.row());
    if (!group || index.parent().isValid())
        return {};
    switch (role) {
    case TitleRole: return group->title();
    case CountTextRole: return countText(group->totalFiles());
    case SizeTextRole: return formatByteCount(group->totalSizeBytes(), ByteCountStyle::file);
    case IsSelectedRole: return group->isSelected();
    case IsExpandedRole: return group->isExpanded();
    case DescriptionRole: return group->description();
    case PreviewImageNameRole: return group->previewImageName();
    case PreviewImagePathRole: return group->previewImagePath().value_or(QString());
    case IsImageSetRole: return group->category() == DuplicateFileCategory::image;
    case FilesRole: {
        // Built only for an open set: a closed one shows no rows.
        QVariantList rows;
        if (!group->isExpanded())
            return rows;
        for (const DuplicateFileViewModel& file : group->files())
            rows.push_back(fileRow(file));
        return rows;
    }
    default: return {};
    }
}

QHash<int, QByteArray> DuplicateGroupListModel::roleNames() const
{
    return {
        {TitleRole, "title"},
        {CountTextRole, "countText"},
        {SizeTextRole, "sizeText"},
        {IsSelectedRole, "isSelected"},
        {IsExpandedRole, "isExpanded"},
        {DescriptionRole, "groupDescription"},
        {PreviewImageNameRole, "previewImageName"},
        {PreviewImagePathRole, "previewImagePath"},
        {IsImageSetRole, "isImageSet"},
        {FilesRole, "files"},
    };
}

DuplicateGroupViewModel* DuplicateGroupListModel::groupAt(int row) const
{
    if (row < 0 || row >= int(m_groups.size()))
        return nullptr;
    return m_groups[std::size_t(row)].get();
}

void DuplicateGroupListModel::setGroups(DuplicateGroupList groups)
{
    // A handful of leavers (a deletion) are removed rows; a change of many
    // scattered rows (a new filter over a long list) starts over, which is
    // cheaper than thousands of separate removals.
    constexpr std::size_t mostRemovedRanges = 64;
    std::size_t next = 0;
    std::vector<std::pair<int, int>> removed; // first and last row of each run
    for (std::size_t row = 0; row < m_groups.size(); ++row) {
        if (next < groups.size() && groups[next] == m_groups[row]) {
            ++next;
        } else if (!removed.empty() && removed.back().second == int(row) - 1) {
            removed.back().second = int(row);
        } else {
            removed.emplace_back(int(row), int(row));
        }
    }
    if (next != groups.size() || removed.size() > mostRemovedRanges) {
        beginResetModel();
        m_groups = std::move(groups);
        endResetModel();
        return;
    }
    // From the last, so the row numbers still to remove stay valid.
    for (auto range = removed.rbegin(); range != removed.rend(); ++range) {
        beginRemoveRows(QModelIndex(), range->first, range->second);
        m_groups.erase(m_groups.begin() + range->first, m_groups.begin() + range->second + 1);
        endRemoveRows();
    }
    if (!m_groups.empty())
        emit dataChanged(index(0), index(int(m_groups.size()) - 1));
}

void DuplicateGroupListModel::selectionChanged()
{
    if (m_groups.empty())
        return;
    emit dataChanged(index(0), index(int(m_groups.size()) - 1), {IsSelectedRole, FilesRole});
}

void DuplicateGroupListModel::rowChanged(const DuplicateGroupViewModel& group)
{
    const auto found = std::find_if(m_groups.begin(), m_groups.end(),
                                    [&](const auto& shown) { return shown.get() == &group; });
    if (found == m_groups.end())
        return;
    const QModelIndex changed = index(int(found - m_groups.begin()));
    emit dataChanged(changed, changed);
}
