#pragma once

#include "JunkSubgroupRow.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

class JunkSubgroupViewModel;

// The folder rows of the category the junk review shows. Removing cleaned
// folders removes their rows; a changed selection is told row by row.
class JunkSubgroupListModel : public ROW_LIST_MODEL(JunkSubgroupRow) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The junk review owns its rows")

public:
    enum Role {
        SubgroupIdRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        IconRole,
        IsSelectedRole,
        FilesTextRole,
        SizeTextRole
    };
    Q_ENUM(Role)

    using Row = JunkSubgroupRow;

    explicit JunkSubgroupListModel(QObject* parent = nullptr);

    void show(const std::vector<JunkSubgroupViewModel>& subgroups);

private:
    QVariant roleData(const Row& row, int role) const override;
};
