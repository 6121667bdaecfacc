/*
 * Exposes a list of shared duplicate-set objects to QML through RowListModel, one row per set,
 * mapping each role to a getter of the set or to a value derived from it. The set objects are
 * shared with the review, and selection and open state change inside them. The owner therefore
 * reports changes through selectionChanged or rowChanged so that the views refresh. setGroups
 * matches rows by object address, so passing back the same pointers keeps those rows in place.
 */
#include "DuplicateGroupListModel.h"

#include "shared/formatting/AccessibleNames.h"
#include "shared/formatting/Formatting.h"

#include <QCoreApplication>

#include <algorithm>

// Each role is paired with the name QML delegates read; the description role is exposed as
// "groupDescription".
DuplicateGroupListModel::DuplicateGroupListModel(QObject* parent)
    : RowListModel({{TitleRole, "title"},
                    {CountTextRole, "countText"},
                    {SizeTextRole, "sizeText"},
                    {IsSelectedRole, "isSelected"},
                    {IsExpandedRole, "isExpanded"},
                    {DescriptionRole, "groupDescription"},
                    {PreviewImageNameRole, "previewImageName"},
                    {PreviewImagePathRole, "previewImagePath"},
                    {IsImageSetRole, "isImageSet"},
                    {FilesRole, "files"}},
                   parent)
{
}

QString DuplicateGroupListModel::countText(std::int64_t totalFiles)
{
    // The word stays " duplicates" for one copy as well, untranslated, as designed.
    return QString::number(totalFiles) + QStringLiteral(" duplicates");
}

QVariantMap DuplicateGroupListModel::fileRow(const DuplicateFileViewModel& file)
{
    // location puts the translated label before the folder, e.g. "Location: /x" for "/x/a.txt",
    // while path carries the full path string.
    return {
        {QStringLiteral("fileName"), file.fileName()},
        {QStringLiteral("location"), QCoreApplication::translate("CleanupReview", "Location: ") + file.folderPath()},
        {QStringLiteral("folderPath"), file.folderPath()},
        {QStringLiteral("accessibleName"), nameInPlace(file.fileName(), file.folderPath())},
        {QStringLiteral("path"), QString::fromStdString(file.path().path())},
        {QStringLiteral("formattedSize"), file.formattedSize()},
        {QStringLiteral("isRecommendedToKeep"), file.isRecommendedToKeep()},
        {QStringLiteral("isSelected"), file.isSelected()},
    };
}

QVariant DuplicateGroupListModel::roleData(const std::shared_ptr<DuplicateGroupViewModel>& group, int role) const
{
    switch (role) {
    case TitleRole: return group->title();
    case CountTextRole: return countText(group->totalFiles());
    case SizeTextRole: return formatByteCount(group->totalSizeBytes(), ByteCountStyle::file);
    case IsSelectedRole: return group->isSelected();
    case IsExpandedRole: return group->isExpanded();
    case DescriptionRole: return group->description();
    case PreviewImageNameRole: return group->previewImageName();
    // A set without a thumbnail gives an empty string rather than an invalid variant, so QML
    // always receives a string.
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

DuplicateGroupViewModel* DuplicateGroupListModel::groupAt(int row) const
{
    // A row out of range gives nullptr, so callers must check the result before use.
    if (row < 0 || row >= int(rows().size()))
        return nullptr;
    return rows()[std::size_t(row)].get();
}

void DuplicateGroupListModel::setGroups(DuplicateGroupList groups)
{
    // A set is the same row while it is the same object; its selection and
    // files change in place, so every row kept is told.
    if (replaceRowsByKey(std::move(groups), [](const auto& group) { return group.get(); }, Newcomers::reset))
        allRowsChanged();
}

void DuplicateGroupListModel::selectionChanged()
{
    // Only these two roles change with selection: the set's own box and the boxes in its file
    // rows.
    allRowsChanged({IsSelectedRole, FilesRole});
}

void DuplicateGroupListModel::rowChanged(const DuplicateGroupViewModel& group)
{
    // Linear search by address; a set that is not among the shown rows is ignored.
    const auto found = std::find_if(rows().begin(), rows().end(),
                                    [&](const auto& shown) { return shown.get() == &group; });
    if (found == rows().end())
        return;
    const int changed = int(found - rows().begin());
    // The whole row is refreshed, because a change of open state alters FilesRole as well as
    // IsExpandedRole.
    rowsChanged(changed, changed);
}
