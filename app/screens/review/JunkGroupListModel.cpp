/*
 * Turns the junk group view models into flat rows for QML and formats file counts and sizes each
 * time a role is read. show builds a fresh row list from the groups and merges it into the current
 * rows, keyed by id.
 */
#include "JunkGroupListModel.h"

#include "JunkGroupViewModel.h"
#include "JunkReviewTexts.h"

JunkGroupListModel::JunkGroupListModel(QObject* parent)
    : RowListModel({{GroupIdRole, "groupId"},
                    {TitleRole, "title"},
                    {IconRole, "icon"},
                    {IsSelectedRole, "isSelected"},
                    {FilesTextRole, "filesText"},
                    {SizeTextRole, "sizeText"}},
                   parent)
{
}

QVariant JunkGroupListModel::roleData(const Row& row, int role) const
{
    switch (role) {
    case GroupIdRole: return row.id;
    case TitleRole: return row.title;
    case IconRole: return row.icon;
    case IsSelectedRole: return row.isSelected;
    // The texts are formatted on each read rather than stored in the row, so row equality compares
    // only the raw numbers.
    case FilesTextRole: return JunkReviewTexts::filesText(row.totalFiles);
    case SizeTextRole: return JunkReviewTexts::sizeText(row.totalSizeBytes);
    default: return {};
    }
}

void JunkGroupListModel::show(const std::vector<JunkGroupViewModel>& groups)
{
    std::vector<Row> next;
    next.reserve(groups.size());
    for (const JunkGroupViewModel& group : groups)
        next.push_back({QString::fromStdString(group.id()), group.title(), group.icon(), group.isSelected(),
                        group.totalFiles(), group.totalSizeBytes()});
    // The key is the group id converted from std::string to QString in the loop above.
    replaceRowsByKey(std::move(next), &Row::id, Newcomers::reset);
}
