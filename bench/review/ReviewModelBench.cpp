#include "screens/review/CleanupDuplicatesDetailViewModel.h"
#include "screens/review/CleanupJunkDetailViewModel.h"

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/logging/LogOutput.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int itemCount = 100'000;
constexpr int rounds = 5;
constexpr double buildGoalMs = 100;
// The Select All's log lines (one per set) cost at most what the selection
// itself does: with them written, at most twice the run whose lines are dropped.
constexpr double selectAllWrittenGoal = 2.0;

// The junk findings of a very large scan: 100,000 folder tallies spread over
// the ten folder kinds and five categories.
class LargeProvider final : public CleanupDataProviding {
public:
    LargeProvider()
    {
        std::vector<GroupedCleanupSnapshot::Group> groups;
        for (JunkFileCategory category : allCases<JunkFileCategory>()) {
            GroupedCleanupSnapshot::Group group;
            group.id = std::string(rawValue(category));
            group.subgroups.emplace();
            groups.push_back(group);
        }
        const auto kinds = allCases<JunkFileGroup>();
        for (int item = 0; item < itemCount; ++item) {
            const JunkFileGroup kind = kinds[std::size_t(item) % kinds.size()];
            auto& group = groups[std::size_t(category(kind))];
            group.subgroups->push_back({std::string(rawValue(kind)), item % 40 + 1, std::int64_t(item) * 4096 + 1});
        }
        m_junk = std::move(groups);
        // The same number of files as duplicates: sets of four listed copies.
        for (int set = 0; set < itemCount / 4; ++set) {
            GroupedCleanupSnapshot::DuplicateGroup group;
            group.id = "set" + std::to_string(set);
            group.category = DuplicateFileCategory::image;
            group.count = 5;
            for (int copy = 0; copy < 4; ++copy)
                group.files.push_back({FileUrl::fromPath("/home/me/Pictures/" + std::to_string(copy) + "/photo-"
                                                         + std::to_string(set) + ".jpg"),
                                       250'000, copy == 1});
            m_duplicates.push_back(std::move(group));
        }
    }
    const std::vector<GroupedCleanupSnapshot::Group>& junkGroups() const override { return m_junk; }
    int junkVersion() const override { return 0; }
    Publisher<int> junkVersionPublisher() const override { return m_version; }
    const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& duplicateGroups() const override { return m_duplicates; }
    int duplicateVersion() const override { return 0; }
    Publisher<int> duplicateVersionPublisher() const override { return m_version; }
    const std::vector<GroupedCleanupSnapshot::Group>& largeOldGroups() const override { return m_empty; }
    int largeOldVersion() const override { return 0; }
    Publisher<int> largeOldVersionPublisher() const override { return m_version; }

private:
    std::vector<GroupedCleanupSnapshot::Group> m_junk;
    std::vector<GroupedCleanupSnapshot::Group> m_empty;
    std::vector<GroupedCleanupSnapshot::DuplicateGroup> m_duplicates;
    PublishedValue<int> m_version{0};
};

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The slowest of `rounds` runs of `work`, after one untimed: wall and processor
// milliseconds (the processor's is the fairer figure on a shared, loaded machine).
struct Worst {
    double wallMs = 0;
    double cpuMs = 0;
};

Worst worst(const std::function<void()>& work)
{
    Worst result;
    work();  // a first round that warms the allocator and the caches, not timed
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        result.wallMs = std::max(result.wallMs, took.count());
        result.cpuMs = std::max(result.cpuMs, threadCpuMs() - cpuStart);
    }
    return result;
}

const char* verdict(bool met)
{
    return met ? "met" : "missed";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const LargeProvider provider;
    // The models' own lines are dropped unless a figure says otherwise.
    LogOutput::setSink([](const LogRecord&) {});

    std::unique_ptr<CleanupJunkDetailViewModel> review;
    const Worst build = worst([&] {
        review = std::make_unique<CleanupJunkDetailViewModel>(provider, JunkFilterButtonID::all());
    });
    const Worst filter = worst([&] {
        review->selectFilter(JunkFilterButtonID::category(JunkFileCategory::application));
        review->selectFilter(JunkFilterButtonID::all());
    });
    const Worst selectAll = worst([&] { review->toggleSelectAll(); });

    // Select All over 25,000 sets: its lines dropped at the sink (built, not
    // written), then written where the application writes them (the journal,
    // or standard error where there is none; sent to /dev/null here).
    CleanupDuplicatesDetailViewModel duplicates(provider, false);
    const Worst dropped = worst([&] { duplicates.toggleSelectAll(); });
    const int savedError = ::dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    LogOutput::setSink({});
    const Worst written = worst([&] { duplicates.toggleSelectAll(); });
    LogOutput::setSink([](const LogRecord&) {});
    ::dup2(savedError, STDERR_FILENO);
    ::close(devNull);
    ::close(savedError);

    std::printf("junk review of %d items, worst of %d rounds, wall / processor:\n", itemCount, rounds);
    std::printf("  build (reload with select-all)  %8.1f / %8.1f ms   goal < %.0f ms (processor): %s\n", build.wallMs,
                build.cpuMs, buildGoalMs, verdict(build.cpuMs < buildGoalMs));
    std::printf("  filter (category and back)      %8.1f / %8.1f ms\n", filter.wallMs, filter.cpuMs);
    std::printf("  toggle select-all               %8.1f / %8.1f ms\n", selectAll.wallMs, selectAll.cpuMs);
    const double ratio = written.cpuMs / dropped.cpuMs;
    std::printf("duplicates review of %d sets, Select All, worst of %d rounds, wall / processor:\n", itemCount / 4,
                rounds);
    std::printf("  lines dropped at the sink       %8.1f / %8.1f ms\n", dropped.wallMs, dropped.cpuMs);
    std::printf("  lines written                   %8.1f / %8.1f ms   %.2f x dropped, goal <= %.1f x (processor): %s\n",
                written.wallMs, written.cpuMs, ratio, selectAllWrittenGoal, verdict(ratio <= selectAllWrittenGoal));
    return 0;
}
