/*
 * Google Benchmark timings of the duplicates and large-old review models over one provider of
 * 100,000 findings. Two benchmarks build a fresh model and apply a filter on each iteration. The
 * other two keep one model and toggle select-all again and again. quietLogs, called first in each
 * benchmark, silences logging and builds the shared provider so that neither is timed. A reporter
 * prints the usual console table, then a met or missed line for each benchmark that has a goal.
 */
#include "screens/review/CleanupDuplicatesDetailViewModel.h"
#include "screens/review/CleanupLargeOldDetailViewModel.h"

#include "shared/logging/LogOutput.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

// This gives 25,000 duplicate sets of four listed files, and five large-old groups of 20,000 files
// each.
constexpr int fileCount = 100'000;

// A provider holding `fileCount` findings, in both shapes.
class BenchProvider final : public CleanupDataProviding {
public:
    BenchProvider()
    {
        const DuplicateFileCategory kinds[] = {DuplicateFileCategory::video, DuplicateFileCategory::image,
                                               DuplicateFileCategory::document, DuplicateFileCategory::audio,
                                               DuplicateFileCategory::other};
        // Sets of four listed copies.
        for (int set = 0; set < fileCount / 4; ++set) {
            GroupedCleanupSnapshot::DuplicateGroup group;
            group.id = "set" + std::to_string(set);
            group.category = kinds[set % 5];
            group.count = 5;
            for (int copy = 0; copy < 4; ++copy)
                group.files.push_back({FileUrl::fromPath("/home/me/Pictures/" + std::to_string(copy) + "/photo-"
                                                         + std::to_string(set) + ".jpg"),
                                       250'000, copy == 1});
            duplicates.push_back(std::move(group));
        }
        const char* categories[] = {"video", "image", "document", "archive", "other"};
        for (const char* category : categories) {
            GroupedCleanupSnapshot::Group group{category, {}, 0, 0, std::nullopt};
            for (int file = 0; file < fileCount / 5; ++file)
                group.files.push_back({"/home/me/Files/" + std::string(category) + "/" + std::to_string(file) + ".bin",
                                       600'000'000, LargeOldFileType::large});
            largeOld.push_back(std::move(group));
        }
    }

    const std::vector<GroupedCleanupSnapshot::Group>& junkGroups() const override { return junk; }
    int junkVersion() const override { return 0; }
    // All three publishers share one value that nothing here changes, so the models see no version
    // updates.
    Publisher<int> junkVersionPublisher() const override { return m_version; }
    const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& duplicateGroups() const override { return duplicates; }
    int duplicateVersion() const override { return 0; }
    Publisher<int> duplicateVersionPublisher() const override { return m_version; }
    const std::vector<GroupedCleanupSnapshot::Group>& largeOldGroups() const override { return largeOld; }
    int largeOldVersion() const override { return 0; }
    Publisher<int> largeOldVersionPublisher() const override { return m_version; }

    std::vector<GroupedCleanupSnapshot::Group> junk;
    std::vector<GroupedCleanupSnapshot::DuplicateGroup> duplicates;
    std::vector<GroupedCleanupSnapshot::Group> largeOld;

private:
    PublishedValue<int> m_version{0};
};

// A function-local static, built on the first call and then shared by every benchmark.
const BenchProvider& provider()
{
    static const BenchProvider instance;
    return instance;
}

// The review's log lines (one per set for select-all) go nowhere here: the
// figure is the review's own work, not the journal's.
// The findings are built before the clock starts.
void quietLogs()
{
    LogOutput::setSink([](const LogRecord&) {});
    // Called for its side effect: building the provider here keeps that work outside the timed
    // loop.
    provider();
}

void duplicatesBuildAndFilter(benchmark::State& state)
{
    quietLogs();
    for (auto _ : state) {
        // The model is built inside the loop, so construction counts in every iteration.
        CleanupDuplicatesDetailViewModel review(provider(), false);
        review.selectFilter(DuplicateFilterButtonID::of(DuplicateFileCategory::image));
        benchmark::DoNotOptimize(review.filteredGroups().size());
    }
}
BENCHMARK(duplicatesBuildAndFilter)->Unit(benchmark::kMillisecond);

void duplicatesSelectAll(benchmark::State& state)
{
    quietLogs();
    // One model for all iterations, so they alternate between selecting every file and clearing
    // the selection.
    CleanupDuplicatesDetailViewModel review(provider(), false);
    for (auto _ : state) {
        review.toggleSelectAll();
        benchmark::DoNotOptimize(review.selectedCount());
    }
}
BENCHMARK(duplicatesSelectAll)->Unit(benchmark::kMillisecond);

void largeOldBuildAndFilter(benchmark::State& state)
{
    quietLogs();
    for (auto _ : state) {
        CleanupLargeOldDetailViewModel review(provider());
        review.selectFilter(LargeOldFilterButtonID::of(LargeAndOldFileCategory::video));
        benchmark::DoNotOptimize(review.filteredGroups().size());
    }
}
BENCHMARK(largeOldBuildAndFilter)->Unit(benchmark::kMillisecond);

void largeOldSelectAll(benchmark::State& state)
{
    quietLogs();
    CleanupLargeOldDetailViewModel review(provider());
    for (auto _ : state) {
        review.toggleSelectAll();
        benchmark::DoNotOptimize(review.selectedCount());
    }
}
BENCHMARK(largeOldSelectAll)->Unit(benchmark::kMillisecond);

// The console's table, with met or missed under each benchmark that has a
// goal (milliseconds per click).
class GoalReporter final : public benchmark::ConsoleReporter {
public:
    // After the normal table, looks each run up by function name and compares only runs reported
    // in milliseconds. The goal is met only when the adjusted real time per iteration is strictly
    // below it.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto goal = goalsInMilliseconds.find(run.run_name.function_name);
            if (goal == goalsInMilliseconds.end() || run.time_unit != benchmark::kMillisecond)
                continue;
            const double milliseconds = run.GetAdjustedRealTime();
            GetOutputStream() << "  " << run.benchmark_name() << ": " << milliseconds << " ms, goal < "
                              << goal->second << " ms: " << (milliseconds < goal->second ? "met" : "missed") << "\n";
        }
    }

private:
    // "Select All" over 100,000 files answers within a tenth of a second.
    const std::map<std::string, double> goalsInMilliseconds{{"largeOldSelectAll", 100.0}};
};

} // namespace

// Initialize takes the benchmark flags out of argv. The exit status is 0 whether or not goals are
// met.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
