/*
 * Tests CleanupJunkDetailViewModel and its texts. It covers building the five fixed junk groups
 * from a provider's groups, selection by everything, group, subgroup and category, and removal
 * handed to a FakeReviewHost. It also checks what a failed, cancelled or refused clean leaves
 * behind. A review takes the provider, a starting filter and the host, selects every subgroup when
 * it loads and again on a second reload one loop turn later, and ignores later changes to the
 * provider. Removal hands the host the selected subgroup kinds, then empties those subgroups in
 * the view while keeping all five groups.
 */
#include "ReviewTestSupport.h"

#include "screens/review/CleanupJunkDetailViewModel.h"
#include "screens/review/JunkReviewTexts.h"

#include "shared/formatting/Formatting.h"
#include "shared/logging/LogCapture.h"
#include "support/QtTestLoop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Group = GroupedCleanupSnapshot::Group;
using Subgroup = GroupedCleanupSnapshot::Group::Subgroup;

// count and totalSizeBytes are set to values the review must ignore, since it sums files and bytes
// from the subgroups instead.
Group junkGroup(const std::string& id, std::optional<std::vector<Subgroup>> subgroups, std::int64_t count = 99)
{
    Group group;
    group.id = id;
    group.count = count;
    group.totalSizeBytes = 99'999;
    group.subgroups = std::move(subgroups);
    return group;
}

// A scan's junk: two system folders, Chrome's cache, crash reports and the Trash.
std::vector<Group> scannedJunk()
{
    // Five subgroups over four groups: 3 + 5 + 2 + 1 + 4 = 15 files and 3,000 + 5,000 + 40,000 +
    // 700 + 1,200 = 49,900 bytes. development is absent but still appears as an empty fifth group.
    return {junkGroup("system", std::vector<Subgroup>{{"systemCaches", 3, 3'000}, {"systemLogs", 5, 5'000}}),
            junkGroup("application", std::vector<Subgroup>{{"applicationChrome", 2, 40'000}}),
            junkGroup("logAndReports", std::vector<Subgroup>{{"userCrashReports", 1, 700}}),
            junkGroup("trash", std::vector<Subgroup>{{"trash", 4, 1'200}})};
}

std::vector<std::string> subgroupIds(const JunkGroupViewModel& group)
{
    std::vector<std::string> ids;
    for (const auto& subgroup : group.subgroups())
        ids.push_back(subgroup.id());
    return ids;
}

class JunkReview : public testing::Test {
protected:
    std::unique_ptr<CleanupJunkDetailViewModel> open(JunkFilterButtonID filter = JunkFilterButtonID::all())
    {
        // Every review in a test shares this fixture's host, so records such as junkHandOffs build
        // up across the reviews one test opens.
        return std::make_unique<CleanupJunkDetailViewModel>(provider, filter, &host);
    }

    FakeReviewProvider provider;
    FakeReviewHost host{provider};
};

TEST(JunkReviewGroups, AlwaysFiveGroupsSummedFromTheirFolders)
{
    // Nothing found: five empty, clean, unselected groups.
    const auto empty = CleanupJunkDetailViewModel::makeGroups({});
    ASSERT_EQ(empty.size(), 5u);
    const char* order[] = {"system", "application", "logAndReports", "trash", "development"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(empty[i].id(), order[i]);
        EXPECT_TRUE(empty[i].subgroups().empty());
        EXPECT_EQ(empty[i].totalFiles(), 0);
        EXPECT_TRUE(empty[i].isClean());
        EXPECT_FALSE(empty[i].isSelected());
    }

    // The input order differs from the fixed one. The result is system, application,
    // logAndReports, trash and development, with application empty because no group names it.
    const auto groups = CleanupJunkDetailViewModel::makeGroups({
        junkGroup("development", std::nullopt),  // subgroups absent, not empty
        junkGroup("system", std::vector<Subgroup>{{"systemCaches", 3, 10}, {"systemLogs", 4, 10}}, 500),
        junkGroup("system", std::vector<Subgroup>{{"systemLogs", 9, 9}}),  // a second "system": ignored
        junkGroup("logAndReports", std::vector<Subgroup>{{"userLogs", 12, 0}, {"userCrashReports", 3, 0}}),
        junkGroup("trash", std::vector<Subgroup>{{"trash", 0, 4096}}),
    });
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].totalFiles(), 7);  // the engine's own count (500) is never shown
    // The 20 bytes are 10 + 10 from the two system subgroups, and the 99,999 set by junkGroup is
    // ignored as well.
    EXPECT_EQ(groups[0].totalSizeBytes(), 20);
    EXPECT_EQ(subgroupIds(groups[0]), (std::vector<std::string>{"systemCaches", "systemLogs"}));
    EXPECT_FALSE(groups[0].isClean());
    EXPECT_EQ(groups[0].title(), QStringLiteral("System Junk"));
    EXPECT_EQ(groups[0].subgroups()[1].title(), QStringLiteral("System Logs"));
    // Files of 0 bytes, and 0 files of 4096 bytes: clean, and a group of such folders too.
    EXPECT_TRUE(groups[2].subgroups()[0].isClean());
    EXPECT_TRUE(groups[2].isClean());
    // The 15 files are 12 + 3 in folders of 0 bytes, so the count shows even though the group is
    // clean.
    EXPECT_EQ(groups[2].totalFiles(), 15);
    EXPECT_TRUE(groups[3].subgroups()[0].isClean());
    EXPECT_TRUE(groups[3].isClean());
    EXPECT_TRUE(groups[4].subgroups().empty());
    EXPECT_EQ(groups[4].title(), QStringLiteral("Development Junk"));
}

TEST(JunkReviewGroups, AFolderKindNoCleanCanNameIsNeitherOfferedNorCounted)
{
    FakeReviewProvider provider;
    // mailDownloads is a kind the review does not offer, so its 50 files and 900,000 bytes are
    // dropped. Only the Trash's 4 files and 1,200 bytes are selected.
    provider.junk = {junkGroup("trash", std::vector<Subgroup>{{"trash", 4, 1'200}, {"mailDownloads", 50, 900'000}})};
    FakeReviewHost host(provider);
    CleanupJunkDetailViewModel review(provider, JunkFilterButtonID::all(), &host);

    const JunkGroupViewModel& trash = review.groups()[3];
    EXPECT_EQ(subgroupIds(trash), std::vector<std::string>{"trash"});
    EXPECT_EQ(trash.totalFiles(), 4);
    EXPECT_EQ(review.selectedCount(), 4);
    EXPECT_EQ(review.selectedSize(), formatByteCount(1'200, ByteCountStyle::file));
    EXPECT_EQ(review.selectedSubgroupIDs(), std::set<JunkFileGroup>{JunkFileGroup::trash});
}

TEST_F(JunkReview, EachOfItsTwoReloadsSelectsEverything)
{
    provider.junk = scannedJunk();
    LogCapture logs;
    auto review = open();
    EXPECT_TRUE(review->isAllSelected());
    EXPECT_EQ(review->selectedCount(), 3 + 5 + 2 + 1 + 4);
    EXPECT_EQ(review->selectedSize(), formatByteCount(3'000 + 5'000 + 40'000 + 700 + 1'200, ByteCountStyle::file));
    EXPECT_EQ(review->selectedSubgroupIDs().size(), 5u);

    // The user unselects the Trash; the second reload (the provider's version
    // on the next turn of the loop) selects it again.
    review->toggleSubgroup("trash");
    EXPECT_FALSE(review->isAllSelected());
    EXPECT_TRUE(testsupport::waitUntil([&] { return review->isAllSelected(); }));
    const auto lines = reviewLines(logs);
    EXPECT_EQ(lines.count(QStringLiteral("🟢 Force-selected all subgroups (5)")), 2);

    // The provider's later changes do not reach an open review.
    provider.junk.clear();
    testsupport::processEventsFor(20ms);
    EXPECT_EQ(review->groups()[3].subgroups().size(), 1u);
}

TEST_F(JunkReview, TheTrashRouteOpensOnTheTrashAndStillSelectsEverything)
{
    provider.junk = scannedJunk();
    // Opening on the Trash filter narrows the shown groups and the subgroups model to the Trash,
    // yet the selection still covers all five subgroups.
    auto review = open(JunkFilterButtonID::category(JunkFileCategory::trash));
    const auto shown = review->filteredGroups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->id(), "trash");
    EXPECT_EQ(review->filterPanel()->activeId(), QStringLiteral("Category(trash)"));
    EXPECT_EQ(review->selectedSubgroupIDs().size(), 5u);
    EXPECT_EQ(review->subgroupsModel()->rowCount(), 1);
    EXPECT_EQ(open()->filteredGroups().size(), 5u);
}

TEST_F(JunkReview, SelectAllGroupsAndFoldersWithTheirLogLines)
{
    provider.junk = scannedJunk();
    auto review = open();
    LogCapture logs;

    // Everything starts selected, so the first toggle clears the selection and the second selects
    // it again.
    review->toggleSelectAll();
    EXPECT_FALSE(review->isAllSelected());
    EXPECT_TRUE(review->selectedSubgroupIDs().empty());
    EXPECT_EQ(review->selectedCount(), 0);
    // A category without folders counts as unselected once everything is off.
    EXPECT_FALSE(CleanupJunkDetailViewModel::isGroupFullySelected(review->groups()[4]));

    review->toggleSelectAll();
    EXPECT_TRUE(review->isAllSelected());

    // toggleGroup(0) clears both system subgroups. Picking them back one at a time turns the group
    // on only after the second, which brings the count back to 15.
    review->toggleGroup(0);
    review->toggleSubgroup("systemLogs");
    EXPECT_FALSE(review->groups()[0].isSelected());
    review->toggleSubgroup("systemCaches");
    EXPECT_TRUE(review->groups()[0].isSelected());
    EXPECT_TRUE(review->isAllSelected());
    EXPECT_EQ(review->selectedCount(), 15);

    EXPECT_EQ(reviewLines(logs),
              (QStringList{"⚪️ Select All toggled (OFF) — 0 selected",
                           "🟢 Select All toggled (ON) — 5 selected",
                           "❌ Toggled group: system",
                           "✅ Selected subgroup: systemLogs",
                           "✅ Selected subgroup: systemCaches"}));
}

TEST_F(JunkReview, ACategorysSelectAllChangesThatCategoryOnly)
{
    provider.junk = scannedJunk();
    auto review = open();
    review->selectFilter(JunkFilterButtonID::category(JunkFileCategory::system));
    EXPECT_EQ(review->selectedCount(), 15);  // a filter changes no selection
    // This clears only the active category, system, and drops its 3 + 5 files, so 15 - 8 = 7
    // remain. application and the other groups stay selected.
    review->setActiveGroupSelection(false);
    EXPECT_FALSE(review->activeGroupFullySelected());
    EXPECT_FALSE(review->isAllSelected());
    EXPECT_EQ(review->selectedCount(), 7);
    EXPECT_EQ(review->subgroupsModel()->rowCount(), 2);
    EXPECT_FALSE(review->subgroupsModel()->rows()[0].isSelected);
    EXPECT_TRUE(review->groups()[1].isSelected());
}

TEST_F(JunkReview, RemovalHandsOverInJunkFileGroupOrderAndKeepsTheFiveGroups)
{
    provider.junk = scannedJunk();
    auto review = open();
    // Everything is switched off first, so only the three subgroups picked below are handed over.
    review->toggleSelectAll();
    // Picked in the reverse of the enumeration's order.
    review->toggleSubgroup("trash");
    review->toggleSubgroup("userCrashReports");
    review->toggleSubgroup("systemCaches");
    LogCapture logs;
    QSignalSpy removed(review->groupsModel(), &QAbstractItemModel::rowsRemoved);

    review->removeSelected();

    ASSERT_EQ(host.junkHandOffs.size(), 1u);
    // The host receives the kinds sorted by JunkFileGroup order, not by the order in which they
    // were picked.
    EXPECT_EQ(host.junkHandOffs[0], (std::vector<JunkFileGroup>{JunkFileGroup::systemCaches,
                                                                JunkFileGroup::userCrashReports, JunkFileGroup::trash}));
    ASSERT_EQ(review->groups().size(), 5u);
    EXPECT_EQ(subgroupIds(review->groups()[0]), std::vector<std::string>{"systemLogs"});
    EXPECT_TRUE(review->groups()[3].subgroups().empty());
    EXPECT_TRUE(review->groups()[3].isClean());
    EXPECT_EQ(review->groups()[3].totalFiles(), 0);
    EXPECT_TRUE(review->selectedSubgroupIDs().empty());
    EXPECT_FALSE(review->isAllSelected());
    EXPECT_EQ(removed.count(), 0);  // the category rows all stay
    EXPECT_TRUE(review->filters()[4].isClean);   // Trash
    EXPECT_FALSE(review->filters()[0].isClean);  // All: other junk is left
    EXPECT_EQ(reviewLines(logs),
              (QStringList{"🧹 Preparing to delete 3 subgroups:", "   • systemCaches",
                           "   • userCrashReports", "   • trash",
                           "🗑️ Deleted selected subgroups → updated totals and clean flags (UI only, no group removal)"}));
}

TEST_F(JunkReview, RowsStayWhenTheHostDoesNotStartTheClean)
{
    provider.junk = scannedJunk();
    auto review = open();
    // The host records the hand-off but starts nothing, so the review keeps every row and all 15
    // selected files.
    host.startsFixes = false;
    review->removeSelected();
    ASSERT_EQ(host.junkHandOffs.size(), 1u);
    EXPECT_EQ(review->groups()[3].subgroups().size(), 1u);
    EXPECT_EQ(review->selectedSubgroupIDs().size(), 5u);
    EXPECT_EQ(review->selectedCount(), 15);
}

TEST_F(JunkReview, AFailedOrCancelledCleanBringsTheProvidersFindingsBack)
{
    struct Case {
        ActionStatus end;
        std::size_t trashRowsAfter;
    };
    for (const Case& c : {Case{ActionStatus::fixFailed, 1}, Case{ActionStatus::fixCanceled, 1},
                          Case{ActionStatus::fixCompleted, 0}}) {
        provider.junk = scannedJunk();
        auto review = open();
        // Turns the loop so the review's second reload has run before the removal.
        testsupport::processEventsFor(10ms);
        review->removeSelected();
        EXPECT_TRUE(review->groups()[3].subgroups().empty());
        // A failed or cancelled end brings the provider's Trash row back, while a completed end
        // leaves it removed.
        host.finish(c.end);
        EXPECT_EQ(review->groups()[3].subgroups().size(), c.trashRowsAfter) << int(c.end);
    }
}

TEST_F(JunkReview, NothingSelectedStartsNothing)
{
    provider.junk = scannedJunk();
    auto review = open();
    review->toggleSelectAll();
    LogCapture logs;
    // Each call logs its own notice, and the host receives no hand-off.
    review->removeSelected();
    review->applyDeletion();
    EXPECT_TRUE(host.junkHandOffs.empty());
    EXPECT_EQ(reviewLines(logs), (QStringList{"🟡 No subgroups selected for deletion",
                                                       "🟡 Nothing to delete — no selected subgroups"}));
}

TEST(JunkReviewTexts, ChipsEmptyStatesAndFileCounts)
{
    // Index 5 is the development chip and index 1 the system chip, and each chip carries a label
    // and an active icon name.
    EXPECT_EQ(JunkFilterButtonModel::defaultFilters()[5].text, QStringLiteral("Dev's Junk"));
    EXPECT_EQ(JunkFilterButtonModel::defaultFilters()[5].iconActive,
              QStringLiteral("cleanup_junk_filter_development_selected"));
    EXPECT_EQ(JunkFilterButtonModel::defaultFilters()[1].iconActive, QStringLiteral("cleanup_junk_filter_system"));
    EXPECT_EQ(JunkFilterButtonID::category(JunkFileCategory::system).description(), QStringLiteral("Category(system)"));
    EXPECT_FALSE(JunkFilterButtonID::category(JunkFileCategory::system) == JunkFilterButtonID::all());

    struct Case {
        JunkFilterButtonID filter;
        const char* title;
        const char* picture;
    };
    using ID = JunkFilterButtonID;
    const Case cases[] = {
        {ID::all(), "No Junk Files found", "junk_empty_category_all"},
        {ID::category(JunkFileCategory::trash), "No Trash Files found", "junk_empty_category_trash"},
        {ID::category(JunkFileCategory::development), "No Development Files found", "junk_empty_category_development"},
        {ID::category(JunkFileCategory::application), "No Applications Files found", "junk_empty_category_applications"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanupJunkEmptyCategoryViewModel{c.filter}.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(CleanupJunkEmptyCategoryViewModel{c.filter}.picture(), QString::fromUtf8(c.picture));
    }
    // filesText has no singular form, so a count of 1 still reads as files.
    EXPECT_EQ(JunkReviewTexts::filesText(1), QStringLiteral("1 files"));
    EXPECT_EQ(JunkReviewTexts::filesText(0), QStringLiteral("0 files"));
}

} // namespace
