#pragma once

#include "JunkGroupRow.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

class JunkGroupViewModel;

// The junk review's five category rows of the All view. The review model
// hands it the groups after each change; only the rows whose figures or
// selection changed are told.
class JunkGroupListModel : public ROW_LIST_MODEL(JunkGroupRow) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The junk review owns its rows")

public:
    enum Role { GroupIdRole = Qt::UserRole + 1, TitleRole, IconRole, IsSelectedRole, FilesTextRole, SizeTextRole };
    Q_ENUM(Role)

    using Row = JunkGroupRow;

    explicit JunkGroupListModel(QObject* parent = nullptr);

    void show(const std::vector<JunkGroupViewModel>& groups);

private:
    QVariant roleData(const Row& row, int role) const override;
};
