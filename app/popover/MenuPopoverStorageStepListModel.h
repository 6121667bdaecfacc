#pragma once

#include "popover/MenuPopoverStorageModel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The steps of the storage page as the steps card draws them. A new model
// changes only the rows whose step changed.
class MenuPopoverStorageStepListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the storage page")

public:
    enum Role {
        StepRole = Qt::UserRole + 1, // raw value: "junkFiles", …
        TitleRole,
        IsTrashRole,
        IconRole,
        SpinningRole,
        DoneRole,
        HasSizeRole,
        SizeNumberRole,
        SizeUnitRole,
        StatusTextRole,
        StatusColorRole,
        StatusTrailingRole,
        LinkTitleRole,
        LockedRole,
        StateRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSteps(const std::vector<StorageStepModel>& steps, StorageModuleState::Value module);

private:
    std::vector<StorageStepModel> m_steps;
    StorageModuleState::Value m_module = StorageModuleState::Initial;
};
