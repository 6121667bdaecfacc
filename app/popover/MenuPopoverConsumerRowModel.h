#pragma once

#include "design/DSColor.h"
#include "performance/ProcessMemoryInfo.h"
#include "shared/model/ProcessCPUInfo.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One row of the heaviest processes: the name, the figure and the process the
// Quit button ends. `startTime` pins the process that was listed, so a Quit
// never reaches a later process that took the same id.
struct MenuPopoverConsumerRowModel {
    QString name;
    double percent = 0.0;
    int32_t pid = 0;
    uint64_t startTime = 0;

    bool operator==(const MenuPopoverConsumerRowModel&) const = default;

    // "12.34 %": two decimals, a blank and a percent sign, not localised.
    static QString percentText(double percent);
    // Above 10 % the figure warns; 10 itself does not.
    static DSColor::Text percentColorRole(double percent);

    // The CPU page's rows: every process, in the given order.
    static std::vector<MenuPopoverConsumerRowModel> cpuRows(const std::vector<ProcessCPUInfo>& processes);
    // The memory page's rows: each process's share of `totalMemory`, or of the
    // largest listed process when there is no memory reading. A reference of
    // 0 (the largest is a zombie with no resident pages) gives 0 %.
    static std::vector<MenuPopoverConsumerRowModel> memoryRows(const std::vector<ProcessMemoryInfo>& processes,
                                                               std::optional<uint64_t> totalMemory);
};
