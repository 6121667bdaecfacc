#include "screens/performance/StartupItemListModel.h"

#include "screens/performance/RowSync.h"

#include <QFileInfo>

QString StartupItemListModel::loginItemTitle(const StartupEntry& entry)
{
    if (!entry.name.empty())
        return QString::fromStdString(entry.name);
    return entry.loginItem ? QFileInfo(QString::fromStdString(entry.loginItem->url.path())).fileName() : QString();
}

void StartupItemListModel::setLoginItems(const std::vector<StartupEntry>& entries)
{
    std::vector<Row> rows;
    for (const StartupEntry& entry : entries) {
        if (entry.loginItem)
            rows.push_back({QString::fromStdString(entry.loginItem->id.toString()), loginItemTitle(entry), false,
                            QStringLiteral("performance_login_item")});
    }
    setRows(rows);
}

void StartupItemListModel::setLaunchAgents(const std::vector<LaunchAgent>& agents)
{
    std::vector<Row> rows;
    for (const LaunchAgent& agent : agents)
        rows.push_back({QString::fromStdString(agent.id.toString()), QString::fromStdString(agent.label),
                        agent.runAtLoad, QStringLiteral("performance_launch_agent")});
    setRows(rows);
}

void StartupItemListModel::setRows(const std::vector<Row>& rows)
{
    syncRows(
        m_rows, rows, [](const Row& row) { return row.key; },
        [this](int row, auto erase) {
            beginRemoveRows({}, row, row);
            erase();
            endRemoveRows();
        },
        [this](auto replace) {
            beginResetModel();
            replace();
            endResetModel();
        },
        [this](int row) { emit dataChanged(index(row), index(row)); });
}

void StartupItemListModel::showPending(int row, bool isOn)
{
    settle(row, isOn);
}

void StartupItemListModel::settle(int row, bool stored)
{
    if (row < 0 || row >= rowCount() || m_rows[std::size_t(row)].isOn == stored)
        return;
    m_rows[std::size_t(row)].isOn = stored;
    emit dataChanged(index(row), index(row), {IsOnRole});
}

int StartupItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StartupItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case TitleRole: return row.title;
    case IsOnRole: return row.isOn;
    case IconNameRole: return row.iconName;
    default: return {};
    }
}

QHash<int, QByteArray> StartupItemListModel::roleNames() const
{
    return {{TitleRole, "title"}, {IsOnRole, "isOn"}, {IconNameRole, "iconName"}};
}
