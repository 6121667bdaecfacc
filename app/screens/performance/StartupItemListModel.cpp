/*
 * Builds the startup manager's rows from scan results and keeps each row's switch in step with
 * changes that are pending or have settled. The two setters turn login items or launch agents into
 * rows keyed by the item's id and hand them to replaceRowsByKey. showPending and settle both go
 * through settle, which rewrites only one row's isOn value. roleData maps each role to a row field
 * for QML.
 */
#include "screens/performance/StartupItemListModel.h"

#include <QFileInfo>

StartupItemListModel::StartupItemListModel(QObject* parent)
    : RowListModel({{TitleRole, "title"}, {IsOnRole, "isOn"}, {IconNameRole, "iconName"}}, parent)
{
}

QString StartupItemListModel::loginItemTitle(const StartupEntry& entry)
{
    if (!entry.name.empty())
        return QString::fromStdString(entry.name);
    // With no name and no login item the title is empty; otherwise a path such as
    // "/a/b/app.desktop" gives "app.desktop".
    return entry.loginItem ? QFileInfo(QString::fromStdString(entry.loginItem->url.path())).fileName() : QString();
}

void StartupItemListModel::setLoginItems(const std::vector<StartupEntry>& entries)
{
    std::vector<StartupItemRow> rows;
    for (const StartupEntry& entry : entries) {
        // Entries without a login item are skipped, so there can be fewer rows than entries.
        if (entry.loginItem)
            rows.push_back({QString::fromStdString(entry.loginItem->id.toString()), loginItemTitle(entry), false,
                            QStringLiteral("performance_login_item")});
    }
    replaceRowsByKey(std::move(rows), &StartupItemRow::key, Newcomers::reset);
}

void StartupItemListModel::setLaunchAgents(const std::vector<LaunchAgent>& agents)
{
    std::vector<StartupItemRow> rows;
    for (const LaunchAgent& agent : agents)
        rows.push_back({QString::fromStdString(agent.id.toString()), QString::fromStdString(agent.label),
                        agent.runAtLoad, QStringLiteral("performance_launch_agent")});
    replaceRowsByKey(std::move(rows), &StartupItemRow::key, Newcomers::reset);
}

void StartupItemListModel::showPending(int row, bool isOn)
{
    // A pending flip and a settled value both change only isOn, so the two share one path.
    settle(row, isOn);
}

void StartupItemListModel::settle(int row, bool stored)
{
    // Out-of-range rows are ignored, and so is a value equal to the one shown, so no change is
    // signalled in either case.
    if (row < 0 || row >= rowCount() || rows()[std::size_t(row)].isOn == stored)
        return;
    StartupItemRow settled = rows()[std::size_t(row)];
    settled.isOn = stored;
    // Only IsOnRole is reported as changed; title and icon stay as they are.
    setRow(row, std::move(settled), {IsOnRole});
}

QVariant StartupItemListModel::roleData(const StartupItemRow& row, int role) const
{
    switch (role) {
    case TitleRole: return row.title;
    case IsOnRole: return row.isOn;
    case IconNameRole: return row.iconName;
    default: return {};
    }
}
