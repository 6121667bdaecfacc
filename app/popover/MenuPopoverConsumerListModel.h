#pragma once

#include "popover/MenuPopoverConsumerRowModel.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

// The rows of the "Top Consumers" card. A refresh changes only the rows whose
// figures changed, and inserts or removes rows at the end, so the list does
// not rebuild every second.
class MenuPopoverConsumerListModel : public ROW_LIST_MODEL(MenuPopoverConsumerRowModel) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard view model")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, PercentTextRole, PercentColorRole, PidRole };

    explicit MenuPopoverConsumerListModel(QObject* parent = nullptr);

    int count() const { return int(rows().size()); }
    void setRows(std::vector<MenuPopoverConsumerRowModel> rows);
    // Removes every row of the process, keeping the order of the others.
    void removeProcess(int32_t pid);
    const MenuPopoverConsumerRowModel* rowOf(int32_t pid) const;

Q_SIGNALS:
    void countChanged();

private:
    QVariant roleData(const MenuPopoverConsumerRowModel& row, int role) const override;
};
