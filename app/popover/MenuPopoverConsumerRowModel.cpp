/*
 * Turns process readings into consumer rows and formats a row's percent as text and a colour role.
 */
#include "popover/MenuPopoverConsumerRowModel.h"

#include "popover/PopoverPercent.h"

QString MenuPopoverConsumerRowModel::percentText(double percent)
{
    // C-style formatting: 3.14159 becomes "3.14 %", "%%" giving the literal percent sign.
    return QString::asprintf("%.2f %%", percent);
}

DSColor::Text MenuPopoverConsumerRowModel::percentColorRole(double percent)
{
    return percent > 10 ? DSColor::Text::Warning : DSColor::Text::Text70;
}

std::vector<MenuPopoverConsumerRowModel> MenuPopoverConsumerRowModel::cpuRows(const std::vector<ProcessCPUInfo>& processes)
{
    std::vector<MenuPopoverConsumerRowModel> rows;
    rows.reserve(processes.size());
    for (const ProcessCPUInfo& process : processes)
        rows.push_back({QString::fromStdString(process.name), process.CPUUsage, process.pid, 0});
    return rows;
}

std::vector<MenuPopoverConsumerRowModel> MenuPopoverConsumerRowModel::memoryRows(
    const std::vector<ProcessMemoryInfo>& processes, std::optional<uint64_t> totalMemory)
{
    std::vector<MenuPopoverConsumerRowModel> rows;
    // An empty list returns before front() could be read.
    if (processes.empty())
        return rows;
    // Without a total, the first process listed is the reference, so each process is shown as a
    // share of that one's size.
    const double reference = double(totalMemory ? *totalMemory : processes.front().size);
    rows.reserve(processes.size());
    for (const ProcessMemoryInfo& process : processes)
        rows.push_back({QString::fromStdString(process.name), PopoverPercent::share(double(process.size), reference),
                        process.pid, 0});
    return rows;
}
