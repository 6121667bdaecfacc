#include "screens/performance/HeavyProcessListModel.h"

#include "screens/performance/PerformanceTexts.h"
#include "screens/performance/RowSync.h"

void HeavyProcessListModel::setProcesses(const std::vector<ProcessCPUInfo>& processes)
{
    syncRows(
        m_rows, processes, [](const ProcessCPUInfo& process) { return process.pid; },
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

QString HeavyProcessListModel::usageText(double cpuUsage)
{
    return QString::asprintf("%.1f%%", cpuUsage);
}

QString HeavyProcessListModel::usagePillText(double cpuUsage)
{
    return PerformanceTexts::text("High - %1").arg(usageText(cpuUsage));
}

QString HeavyProcessListModel::iconName()
{
    return QStringLiteral("archivebox.circle.fill");
}

int HeavyProcessListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HeavyProcessListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ProcessCPUInfo& process = m_rows[std::size_t(index.row())];
    switch (role) {
    case PidRole: return process.pid;
    case TitleRole: return QString::fromStdString(process.name);
    case UsageRole: return usagePillText(process.CPUUsage);
    case IconNameRole: return iconName();
    default: return {};
    }
}

QHash<int, QByteArray> HeavyProcessListModel::roleNames() const
{
    return {{PidRole, "pid"}, {TitleRole, "title"}, {UsageRole, "usage"}, {IconNameRole, "iconName"}};
}
