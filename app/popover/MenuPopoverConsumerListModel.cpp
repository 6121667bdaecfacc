/*
 * A list model over consumer rows that turns each row into its four roles on demand. The percent's
 * text and colour are derived from the stored number at each read, and count is announced only
 * when the number of rows moves.
 */
#include "popover/MenuPopoverConsumerListModel.h"

MenuPopoverConsumerListModel::MenuPopoverConsumerListModel(QObject* parent)
    : RowListModel({{NameRole, "name"}, {PercentTextRole, "percentText"}, {PercentColorRole, "percentColor"}, {PidRole, "pid"}},
                   parent)
{
}

QVariant MenuPopoverConsumerListModel::roleData(const MenuPopoverConsumerRowModel& row, int role) const
{
    switch (role) {
    case NameRole:
        return row.name;
    case PercentTextRole:
        return MenuPopoverConsumerRowModel::percentText(row.percent);
    case PercentColorRole:
        // The colour goes to QML as the int value of the DSColor::Text role.
        return int(MenuPopoverConsumerRowModel::percentColorRole(row.percent));
    case PidRole:
        return row.pid;
    default:
        return {};
    }
}

void MenuPopoverConsumerListModel::setRows(std::vector<MenuPopoverConsumerRowModel> rows)
{
    // replaceRowsInPlace may keep the length and change only contents, so count is compared before
    // and after.
    const int before = count();
    replaceRowsInPlace(std::move(rows));
    if (count() != before)
        Q_EMIT countChanged();
}

void MenuPopoverConsumerListModel::removeProcess(int32_t pid)
{
    // Walks from the end, so removing a row never shifts a row still to be checked.
    for (int index = count() - 1; index >= 0; --index) {
        if (rows()[size_t(index)].pid != pid)
            continue;
        removeRowAt(index);
        Q_EMIT countChanged();
    }
}

const MenuPopoverConsumerRowModel* MenuPopoverConsumerListModel::rowOf(int32_t pid) const
{
    // Returns the first matching row; null when no row has this pid.
    for (const auto& row : rows()) {
        if (row.pid == pid)
            return &row;
    }
    return nullptr;
}
