/*
 * Exposes the last scan's heavy processes to QML as list rows, each giving the pid, the process
 * name, a "High - " usage pill and one icon name. setProcesses hands the whole vector to the base
 * class, and roleData turns one stored process into the value a role asks for.
 */
#include "screens/performance/HeavyProcessListModel.h"

#include "screens/performance/PerformanceTexts.h"

HeavyProcessListModel::HeavyProcessListModel(QObject* parent)
    : RowListModel({{PidRole, "pid"}, {TitleRole, "title"}, {UsageRole, "usage"}, {IconNameRole, "iconName"}}, parent)
{
}

void HeavyProcessListModel::setProcesses(const std::vector<ProcessCPUInfo>& processes)
{
    // The key lambda makes the pid each row's identity when the base class compares the old rows
    // with the new ones.
    replaceRowsByKey(processes, [](const ProcessCPUInfo& process) { return process.pid; }, Newcomers::reset);
}

QString HeavyProcessListModel::usageText(double cpuUsage)
{
    // %.1f rounds to one fraction digit and %% prints a literal percent sign, so 12.34 gives
    // "12.3%" and 7 gives "7.0%".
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

QVariant HeavyProcessListModel::roleData(const ProcessCPUInfo& process, int role) const
{
    switch (role) {
    case PidRole: return process.pid;
    case TitleRole: return QString::fromStdString(process.name);
    case UsageRole: return usagePillText(process.CPUUsage);
    case IconNameRole: return iconName();
    default: return {};
    }
}
