#include "screens/review/CleanupJunkDetailViewModel.h"

#include "engine/contracts/CleanupDataProviding.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int itemCount = 100'000;
constexpr int rounds = 5;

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

// The slowest of `rounds` runs of `work`, in milliseconds.
double worstMs(const std::function<void()>& work)
{
    double worst = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const LargeProvider provider;
    // Logging goes nowhere: the figures are the model's own work.
    qputenv("QT_LOGGING_RULES", "*.info=false");

    std::unique_ptr<CleanupJunkDetailViewModel> review;
    const double build = worstMs([&] {
        review = std::make_unique<CleanupJunkDetailViewModel>(provider, JunkFilterButtonID::all());
    });
    const double filter = worstMs([&] {
        review->selectFilter(JunkFilterButtonID::category(JunkFileCategory::application));
        review->selectFilter(JunkFilterButtonID::all());
    });
    const double selectAll = worstMs([&] { review->toggleSelectAll(); });

    std::printf("junk review of %d items, worst of %d rounds:\n", itemCount, rounds);
    std::printf("  build (reload with select-all)  %8.1f ms\n", build);
    std::printf("  filter (category and back)      %8.1f ms\n", filter);
    std::printf("  toggle select-all               %8.1f ms\n", selectAll);
    return 0;
}
