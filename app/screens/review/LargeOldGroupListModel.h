#pragma once

#include "LargeOldGroupViewModel.h"

#include "engine/viewmodel/RowListModel.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The groups a large-and-old review list shows, one row per category. A
// selection change is a dataChanged of the rows; the files of a group are
// listed only while the groups are open. Main thread.
class LargeOldGroupListModel : public ROW_LIST_MODEL(std::shared_ptr<LargeOldGroupViewModel>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the large-and-old review")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        CountTextRole,
        SizeTextRole,
        IconRole,
        DescriptionRole,
        IsSelectedRole,
        HasFilesRole,
        FilesRole,
    };
    Q_ENUM(Role)

    explicit LargeOldGroupListModel(QObject* parent = nullptr);

    // The number followed by " files", one file or many.
    static QString countText(std::size_t files);
    // {path, fileName, badge ("Large", "Old" or empty), formattedSize, isSelected}.
    static QVariantMap fileRow(const LargeOldFileViewModel& file);

    LargeOldGroupViewModel* groupAt(int row) const;
    void setGroups(LargeOldGroupList groups, bool open);
    void groupsChanged();

private:
    QVariant roleData(const std::shared_ptr<LargeOldGroupViewModel>& group, int role) const override;

    bool m_open = false;
};
