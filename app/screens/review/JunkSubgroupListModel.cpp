/*
 * Turns the subgroups of the shown junk category into flat rows for QML, keyed by subgroup id, and
 * formats counts and sizes each time a role is read.
 */
#include "JunkSubgroupListModel.h"

#include "JunkReviewTexts.h"
#include "JunkSubgroupViewModel.h"

JunkSubgroupListModel::JunkSubgroupListModel(QObject* parent)
    : RowListModel({{SubgroupIdRole, "subgroupId"},
                    {TitleRole, "title"},
                    {DescriptionRole, "description"},
                    {IconRole, "icon"},
                    {IsSelectedRole, "isSelected"},
                    {FilesTextRole, "filesText"},
                    {SizeTextRole, "sizeText"}},
                   parent)
{
}

QVariant JunkSubgroupListModel::roleData(const Row& row, int role) const
{
    switch (role) {
    case SubgroupIdRole: return row.id;
    case TitleRole: return row.title;
    case DescriptionRole: return row.description;
    case IconRole: return row.icon;
    case IsSelectedRole: return row.isSelected;
    // The texts are built on each read from the stored numbers, so rows compare on their raw
    // figures rather than on formatted strings.
    case FilesTextRole: return JunkReviewTexts::filesText(row.fileCount);
    case SizeTextRole: return JunkReviewTexts::sizeText(row.totalSizeBytes);
    default: return {};
    }
}

void JunkSubgroupListModel::show(const std::vector<JunkSubgroupViewModel>& subgroups)
{
    std::vector<Row> next;
    next.reserve(subgroups.size());
    for (const JunkSubgroupViewModel& subgroup : subgroups)
        next.push_back({QString::fromStdString(subgroup.id()), subgroup.title(), subgroup.description(),
                        subgroup.icon(), subgroup.isSelected(), subgroup.fileCount(), subgroup.totalSizeBytes()});
    // Rows are matched to the current ones by their QString id before the list is updated.
    replaceRowsByKey(std::move(next), &Row::id, Newcomers::reset);
}
