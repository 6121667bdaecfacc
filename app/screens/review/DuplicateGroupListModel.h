#pragma once

#include "DuplicateGroupViewModel.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

// The duplicate sets a review list shows, one row per set. A change of
// selection or of an open set is a dataChanged of the rows concerned; sets
// that leave the list after a deletion are removed rows, so a long list keeps
// its place. Main thread.
class DuplicateGroupListModel : public ROW_LIST_MODEL(std::shared_ptr<DuplicateGroupViewModel>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the duplicates review")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        CountTextRole,
        SizeTextRole,
        IsSelectedRole,
        IsExpandedRole,
        DescriptionRole,
        PreviewImageNameRole,
        PreviewImagePathRole,
        IsImageSetRole,
        FilesRole,
    };
    Q_ENUM(Role)

    explicit DuplicateGroupListModel(QObject* parent = nullptr);

    // The number followed by " duplicates", one copy or many.
    static QString countText(std::int64_t totalFiles);
    // One row of a set's file list: {fileName, location, folderPath, formattedSize,
    // isRecommendedToKeep, isSelected}.
    static QVariantMap fileRow(const DuplicateFileViewModel& file);

    const DuplicateGroupList& groups() const { return rows(); }
    DuplicateGroupViewModel* groupAt(int row) const;
    // Shows `groups`: rows that left are removed when the rest kept its order,
    // otherwise the list starts over.
    void setGroups(DuplicateGroupList groups);
    // The selection of every row may have changed.
    void selectionChanged();
    // One set's selection or open state changed.
    void rowChanged(const DuplicateGroupViewModel& group);

private:
    QVariant roleData(const std::shared_ptr<DuplicateGroupViewModel>& group, int role) const override;
};
