#include "shared/model/CleanupScanData.h"
#include "shared/model/JsonCoding.h"
#include "shared/model/ScanResult.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Group = GroupedCleanupSnapshot::Group;
using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

// Half of the duplicates are also large and old files, so the path maps see overlap.
void makeFindings(int files, std::vector<Group>& largeOld, std::vector<DuplicateGroup>& duplicates)
{
    Group group{"video", {}, 0, 0, std::nullopt};
    for (int i = 0; i < files; ++i) {
        group.files.push_back({"/home/user/Videos/clip-" + std::to_string(i) + ".mov", 1000 + i, LargeOldFileType::large});
        ++group.count;
    }
    largeOld = {group};
    duplicates.clear();
    for (int i = 0; i < files; i += 2) {
        DuplicateGroup set{"hash" + std::to_string(i), DuplicateFileCategory::video, 2, 0, {}};
        set.files.push_back({FileUrl::fromPath("/home/user/Videos/./clip-" + std::to_string(i) + ".mov"), 1000 + i, false});
        duplicates.push_back(std::move(set));
    }
}

void cleanupSummary(benchmark::State& state)
{
    std::vector<Group> largeOld;
    std::vector<DuplicateGroup> duplicates;
    makeFindings(static_cast<int>(state.range(0)), largeOld, duplicates);
    for (auto _ : state)
        benchmark::DoNotOptimize(CleanupScanData::fromGroups({}, largeOld, duplicates));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3 / 2);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(cleanupSummary)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

ScanResult historyWithStartupItems(int items)
{
    PerformanceScanData performance = PerformanceScanData::empty();
    for (int i = 0; i < items; ++i) {
        StartupEntry entry;
        entry.id = Uuid::random();
        entry.name = "item" + std::to_string(i);
        entry.path = "/home/user/.config/autostart/item" + std::to_string(i) + ".desktop";
        entry.firstSeen = entry.lastSeen = Date(787000000.5 + i);
        performance.startupItems.push_back(entry);
    }
    return ScanResult{Date(787000000),
                      {StepResult{DashboardMainStep::cleanup, StepState::completed, CleanupScanData{}},
                       StepResult{DashboardMainStep::performance, StepState::completed, performance},
                       StepResult{DashboardMainStep::security, StepState::completed, SecurityScanData{}}}};
}

void historyRoundTrip(benchmark::State& state)
{
    const auto result = historyWithStartupItems(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto text = encodeJsonText(result);
        bytes += text.size();
        benchmark::DoNotOptimize(decodeJsonText<ScanResult>(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(historyRoundTrip)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
