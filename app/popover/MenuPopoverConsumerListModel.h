#pragma once

#include "popover/MenuPopoverConsumerRowModel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The rows of the "Top Consumers" card. A refresh changes only the rows whose
// figures changed, and inserts or removes rows at the end, so the list does
// not rebuild every second.
class MenuPopoverConsumerListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard view model")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, PercentTextRole, PercentColorRole, PidRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const std::vector<MenuPopoverConsumerRowModel>& rows() const { return m_rows; }
    void setRows(std::vector<MenuPopoverConsumerRowModel> rows);
    // Removes every row of the process, keeping the order of the others.
    void removeProcess(int32_t pid);
    const MenuPopoverConsumerRowModel* rowOf(int32_t pid) const;

Q_SIGNALS:
    void countChanged();

private:
    std::vector<MenuPopoverConsumerRowModel> m_rows;
};
