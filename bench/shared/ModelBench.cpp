/*
 * Google Benchmark cases for the shared model: building a cleanup summary from grouped large, old
 * and duplicate findings, a JSON encode and decode round trip of a scan history, and parsing that
 * history with the depth limit applied two ways. Each case builds its input once, outside the
 * timed loop, and reports items or bytes per iteration. The size-ranged cases also fit a
 * complexity curve. Inputs come from makeFindings and historyWithStartupItems, which use fixed
 * paths and times so that runs can be compared.
 */
#include "shared/model/CleanupScanData.h"
#include "shared/model/JsonCoding.h"
#include "shared/model/ScanResult.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

using Group = GroupedCleanupSnapshot::Group;
using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

// Half of the duplicates are also large and old files, so the path maps see overlap.
void makeFindings(int files, std::vector<Group>& largeOld, std::vector<DuplicateGroup>& duplicates)
{
    // One group holds every file, each of type large, with size 1000 + i, so no two sizes are
    // equal.
    Group group{"video", {}, 0, 0, std::nullopt};
    for (int i = 0; i < files; ++i) {
        group.files.push_back({"/home/user/Videos/clip-" + std::to_string(i) + ".mov", 1000 + i, LargeOldFileType::large});
        ++group.count;
    }
    largeOld = {group};
    duplicates.clear();
    for (int i = 0; i < files; i += 2) {
        DuplicateGroup set{"hash" + std::to_string(i), DuplicateFileCategory::video, 2, 0, {}};
        // The path differs from the matching large-file path only by a "/./" segment.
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
    // Items are the large files plus one duplicate per even index. For 1000 files that is 1000 +
    // 500 = 1500 per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3 / 2);
    state.SetComplexityN(state.range(0));
}
// Runs 1000, 10000 and 100000 files and fits the timings to linear growth.
BENCHMARK(cleanupSummary)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

ScanResult historyWithStartupItems(int items)
{
    PerformanceScanData performance = PerformanceScanData::empty();
    for (int i = 0; i < items; ++i) {
        StartupEntry entry;
        entry.id = Uuid::random();
        entry.name = "item" + std::to_string(i);
        entry.path = "/home/user/.config/autostart/item" + std::to_string(i) + ".desktop";
        // Each entry is half a second past a distinct whole second, so the encoded history carries
        // fractional dates.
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
        // Only the encoded text is counted, once per iteration, although each iteration both
        // encodes and decodes it.
        bytes += text.size();
        benchmark::DoNotOptimize(decodeJsonText<ScanResult>(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(historyRoundTrip)->Arg(10)->Arg(1000);

// Parsing a large history: the depth rule as a byte pass before a plain parse
// (what parseText() does) against the same rule as a parser callback, which
// switches the parser into its slow callback mode.
std::string largeHistoryText(int items)
{
    return encodeJsonText(historyWithStartupItems(items));
}

void historyParse(benchmark::State& state)
{
    const std::string text = largeHistoryText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(jsoncoding::parseText(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // Complexity is measured against the length of the text, not the item count.
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}
// A multiplier of 4 gives 1000, 4000, 16000 and 64000 startup items.
BENCHMARK(historyParse)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void historyParseWithDepthCallback(benchmark::State& state)
{
    const std::string text = largeHistoryText(static_cast<int>(state.range(0)));
    // Throwing on a depth beyond the limit aborts the parse. Returning true keeps every value, so
    // the result matches a plain parse.
    const auto limitDepth = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > jsoncoding::maximumNestingDepth)
            throw std::runtime_error("too deep");
        return true;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text, limitDepth));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}
// Complexity() with no argument lets the library pick the best-fitting curve, unlike the fixed
// linear fit of historyParse.
BENCHMARK(historyParseWithDepthCallback)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
