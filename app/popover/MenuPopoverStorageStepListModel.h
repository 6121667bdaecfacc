#pragma once

#include "popover/MenuPopoverStorageModel.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

// The steps of the storage page as the steps card draws them. A new model
// changes only the rows whose step changed.
class MenuPopoverStorageStepListModel : public ROW_LIST_MODEL(StorageStepModel) {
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

    explicit MenuPopoverStorageStepListModel(QObject* parent = nullptr);

    void setSteps(const std::vector<StorageStepModel>& steps, StorageModuleState::Value module);

private:
    QVariant roleData(const StorageStepModel& step, int role) const override;

    StorageModuleState::Value m_module = StorageModuleState::Initial;
};
