#pragma once

#include "CardFront.h"
#include "PerformanceCardModel.h"
#include "ResultCardDestination.h"
#include "SubstepRowModel.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dashboardcards {

// The memory optimiser as the memory row sees it at one moment: the
// optimiser's own flag, and the shared view model's mirrors of its figures.
struct MemoryRowState {
    // The optimiser's own flag: it decides the row's status.
    bool optimizerIsPurging = false;
    // The shared view model's published mirrors: they decide text and link.
    bool mirroredIsPurging = false;
    std::optional<std::uint64_t> mirroredReclaimed;
    // The optimiser's figure that decides the status after a purge.
    std::optional<std::uint64_t> optimizerReclaimed;
};

namespace performancecard {

// The amount a purge from the card asks for; the optimiser bounds it.
inline constexpr std::uint64_t kPurgeRequestBytes = 3'221'225'472;

QString title();
std::optional<CardFront> front(const PerformanceCardModel& model);

// The memory row's three stages: before a purge a warning with "Optimize",
// during one a neutral row "Optimizing...", after it a good row "Reclaimed …".
DashboardComponentStatus::Value memoryRowStatus(const MemoryRowState& memory);
std::optional<StyledText> memoryRowText(const MemoryRowState& memory);
std::optional<StyledText> memoryRowAction(const MemoryRowState& memory);

// The battery row's back: capacity, temperature and cycle columns.
std::vector<BatteryColumn> batteryColumns(const BatteryHealthReport& battery);
// The battery row's popover: the texts of its worst reading.
RowDetails batteryDetails(const BatteryHealthReport& battery);

// The five rows in order cpu, startupItems, ram, diskHealth, battery; none
// without data. `onMemoryTap` runs when the memory row is tapped while its
// status is warning.
std::vector<SubstepRowModel> rows(const PerformanceCardModel& model, ActionStatus scanStatus,
                                  const MemoryRowState& memory, Date now, std::function<void()> onMemoryTap);

// Rows whose tap navigates instead of running the row's own action.
std::optional<ResultCardDestination::Value> destination(const QString& rowId);

} // namespace performancecard

} // namespace dashboardcards
