/*
 * Drives the large-and-old review's detail view model over a fake review provider. It checks how
 * provider groups become five fixed category groups, and how select-all, file and group toggles,
 * filters, deletion, reloads and hand-off change the selection, the empty state and the review
 * log. Each test sets provider.largeOld, then opens the model and lets one event-loop turn pass so
 * the model has loaded those groups before it acts. Log lines are read through LogCapture and
 * reviewLines, compared whole or by containment.
 */
#include "ReviewTestSupport.h"

#include "screens/review/CleanupLargeOldDetailViewModel.h"
#include "screens/review/LargeOldGroupListModel.h"

#include "shared/formatting/Formatting.h"
#include "shared/logging/LogCapture.h"
#include "support/QtTestLoop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {


// Builds one provider group with the given id and files, leaving its other three fields at zero
// and empty.
GroupedCleanupSnapshot::Group group(const std::string& id, std::vector<FileEntry> files)
{
    return {id, std::move(files), 0, 0, std::nullopt};
}

// Returns `count` large video files /h/v1.mov, /h/v2.mov and so on, of 100 bytes each; zero or
// less gives none.
std::vector<FileEntry> videos(int count)
{
    std::vector<FileEntry> files;
    for (int i = 1; i <= count; ++i)
        files.push_back({"/h/v" + std::to_string(i) + ".mov", 100, LargeOldFileType::large});
    return files;
}

class LargeOldReviewViewModelTest : public testing::Test {
protected:
    std::unique_ptr<CleanupLargeOldDetailViewModel> open()
    {
        auto model = std::make_unique<CleanupLargeOldDetailViewModel>(provider);
        // One turn lets the reload that follows construction run, so tests act on the provider's
        // groups; FilterSurvivesAReload shows the group objects are replaced at that turn.
        nextTurn();
        return model;
    }

    FakeReviewProvider provider;
};

} // namespace

TEST_F(LargeOldReviewViewModelTest, FiveGroupsInCategoryOrderFirstMatchingIdWins)
{
    // Provider order is ignored; the second "video" group (five files) loses to the first (two
    // files), and the "unknown" group is not shown.
    provider.largeOld = {group("other", {{"/h/o", 1, std::nullopt}}), group("video", videos(2)),
                         group("video", videos(5)), group("unknown", videos(1))};
    auto model = open();
    std::vector<std::string> ids;
    for (const auto& shown : model->groups())
        ids.push_back(shown->id());
    // All five categories are listed in fixed order even when the provider sends none of them.
    EXPECT_EQ(ids, (std::vector<std::string>{"video", "image", "document", "archive", "other"}));
    EXPECT_EQ(model->groups()[0]->files().size(), 2u);
    EXPECT_EQ(model->groups()[4]->files().size(), 1u);
    EXPECT_EQ(model->groups()[0]->title(), QStringLiteral("Videos"));
    // The selected size is formatted from zero bytes, computed at load rather than left as the
    // model's starting text.
    EXPECT_EQ(model->selectedSize(), formatByteCount(0, ByteCountStyle::file)) << "not the initial \"0 B\"";
}

TEST_F(LargeOldReviewViewModelTest, NoFilesAtAll)
{
    auto model = open();
    LogCapture capture;
    // With no files, select-all logs a skip and selects nothing.
    model->toggleSelectAll();
    EXPECT_EQ(reviewLines(capture), QStringList{"🔘 Select All skipped: no selectable groups"});
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_FALSE(model->isAllSelected());
    for (const auto& chip : model->filters())
        EXPECT_TRUE(chip.isClean);
    // Under "All" the five empty groups count as something to list, so no empty state; a category
    // filter whose only group is empty shows one.
    EXPECT_FALSE(model->showsEmptyState()) << "the five empty groups are listed";
    model->selectFilter(LargeOldFilterButtonID::of(LargeAndOldFileCategory::video));
    EXPECT_TRUE(model->showsEmptyState());
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("No Video Files Found"));
    EXPECT_EQ(model->emptyImageName(), QStringLiteral("largeold_empty_video"));
}

TEST_F(LargeOldReviewViewModelTest, EmptyStateTable)
{
    auto model = open();
    using Category = LargeAndOldFileCategory;
    // Expected title and image per filter; "All" reuses the document image.
    const std::vector<std::tuple<LargeOldFilterButtonID, QString, QString>> cases{
        {LargeOldFilterButtonID::all(), "No Large or Old Files Found", "largeold_empty_document"},
        {LargeOldFilterButtonID::of(Category::image), "No Images Files Found", "largeold_empty_image"},
        {LargeOldFilterButtonID::of(Category::document), "No Documents Files Found", "largeold_empty_document"},
        {LargeOldFilterButtonID::of(Category::archive), "No Archives Files Found", "largeold_empty_archive"},
        {LargeOldFilterButtonID::of(Category::other), "No Other Files Found", "largeold_empty_other"},
    };
    for (const auto& [filter, title, image] : cases) {
        model->selectFilter(filter);
        EXPECT_EQ(model->emptyTitle(), title);
        EXPECT_EQ(model->emptyImageName(), image);
    }
}

TEST_F(LargeOldReviewViewModelTest, SelectAllActsOnVisibleGroupsWithFiles)
{
    provider.largeOld = {group("video", videos(2)), group("image", {{"/h/i.png", 10, LargeOldFileType::old}})};
    auto model = open();
    model->selectFilter(LargeOldFilterButtonID::of(LargeAndOldFileCategory::image));
    model->toggleSelectAll();
    // Select-all acts only on the groups the image filter shows.
    EXPECT_EQ(paths(model->selectedFileURLs()), std::vector<std::string>{"/h/i.png"});
    model->selectFilter(LargeOldFilterButtonID::all());
    // Back under "All", the video group is still unselected, so not everything is selected.
    EXPECT_FALSE(model->isAllSelected());

    LogCapture capture;
    model->toggleSelectAll();
    EXPECT_TRUE(reviewLines(capture).contains("🟢 ON Select All → 2 groups"));
    EXPECT_TRUE(model->isAllSelected());
    // Two video files plus one image file make three.
    EXPECT_EQ(model->selectedCount(), 3);
    EXPECT_FALSE(model->groups()[2]->isSelected()) << "an empty group is never selected by select-all";
    capture.clear();
    model->toggleSelectAll();
    EXPECT_TRUE(reviewLines(capture).contains("⚪️ OFF Select All → 2 groups"));
    EXPECT_EQ(model->selectedCount(), 0);
}

TEST_F(LargeOldReviewViewModelTest, FileTogglesSetTheGroupFlag)
{
    provider.largeOld = {group("video", videos(2))};
    auto model = open();
    LargeOldGroupViewModel& videoGroup = *model->groups()[0];
    LogCapture capture;
    model->toggleFile(0, videoGroup);
    EXPECT_FALSE(videoGroup.isSelected());
    // The group flag turns on only when both of its files are selected, and off again when one is
    // cleared.
    model->toggleFile(1, videoGroup);
    EXPECT_TRUE(videoGroup.isSelected());
    model->toggleFile(0, videoGroup);
    EXPECT_FALSE(videoGroup.isSelected());
    EXPECT_EQ(reviewLines(capture),
              (QStringList{"✅ Toggled file: v1.mov in group video", "✅ Toggled file: v2.mov in group video",
                           "❌ Toggled file: v1.mov in group video"}));
    capture.clear();
    // Toggling the empty document group still logs a group selection.
    model->toggleGroup(*model->groups()[2]);
    EXPECT_EQ(reviewLines(capture), QStringList{"🟢 Select group: document"});
}

TEST_F(LargeOldReviewViewModelTest, DeletionLogsEveryGroupAndKeepsThem)
{
    provider.largeOld = {group("video", videos(5))};
    auto model = open();
    // Indices 1 and 3 pick /h/v2.mov and /h/v4.mov.
    model->toggleFile(1, *model->groups()[0]);
    model->toggleFile(3, *model->groups()[0]);
    model->selectFilter(LargeOldFilterButtonID::of(LargeAndOldFileCategory::other));
    // Switching to the "other" filter keeps the selection, and the selected URLs still come from
    // every group, not only the visible ones.
    EXPECT_EQ(paths(model->selectedFileURLs()), (std::vector<std::string>{"/h/v2.mov", "/h/v4.mov"}));
    LogCapture capture;
    model->logDeletionPlan();
    model->applyDeletion();
    const QString size = formatByteCount(100, ByteCountStyle::file);
    // The plan lists each selected file with its formatted size; deletion then logs one line per
    // group in category order, zero-count groups included.
    EXPECT_EQ(reviewLines(capture),
              (QStringList{"🧹 Preparing to delete 2 large/old files:", "   • v2.mov (" + size + ")",
                           "   • v4.mov (" + size + ")", "🗑 Group video: deleted 2 files",
                           "🗑 Group image: deleted 0 files", "🗑 Group document: deleted 0 files",
                           "🗑 Group archive: deleted 0 files", "🗑 Group other: deleted 0 files",
                           "🧹 Large/Old deletion finished — groups preserved, clean flags updated"}));
    ASSERT_EQ(model->groups().size(), 5u);
    std::vector<std::string> left;
    for (const auto& file : model->groups()[0]->files())
        left.push_back(file.path());
    // Only the deleted rows leave the video group; the rest keep their order.
    EXPECT_EQ(left, (std::vector<std::string>{"/h/v1.mov", "/h/v3.mov", "/h/v5.mov"}));
    EXPECT_EQ(model->selectedCount(), 0);

    capture.clear();
    model->applyDeletion();
    // A second deletion with nothing left selected only logs that there is nothing to delete.
    EXPECT_EQ(reviewLines(capture), QStringList{"🟡 Nothing to delete — no selected large/old files"});
}

TEST_F(LargeOldReviewViewModelTest, EmptyingTheChosenCategoryShowsItsEmptyState)
{
    provider.largeOld = {group("video", videos(1))};
    auto model = open();
    model->selectFilter(LargeOldFilterButtonID::of(LargeAndOldFileCategory::video));
    model->toggleSelectAll();
    model->applyDeletion();
    // Emptying the chosen category keeps its filter rather than falling back to "All".
    EXPECT_EQ(model->activeFilter(), LargeOldFilterButtonID::of(LargeAndOldFileCategory::video));
    EXPECT_TRUE(model->showsEmptyState());
    EXPECT_TRUE(model->groups()[0]->isClean());
    // filters()[1] is the video chip, after "All"; it turns clean along with its group.
    EXPECT_TRUE(model->filters()[1].isClean);
    EXPECT_FALSE(model->groups()[0]->isSelected());
}

TEST_F(LargeOldReviewViewModelTest, FilterSurvivesAReloadAndTheReloadHappensOnceMore)
{
    provider.largeOld = {group("image", {{"/h/i.png", 10, LargeOldFileType::old}})};
    // Built without open(), so the selection below is made before the load turn runs.
    auto model = std::make_unique<CleanupLargeOldDetailViewModel>(provider);
    model->selectFilter(LargeOldFilterButtonID::of(LargeAndOldFileCategory::image));
    model->toggleSelectAll();
    const LargeOldGroupViewModel* before = model->groups()[1].get();
    nextTurn();
    // The reload builds new group objects, so the old pointer no longer matches.
    EXPECT_NE(model->groups()[1].get(), before);
    EXPECT_EQ(model->activeFilter(), LargeOldFilterButtonID::of(LargeAndOldFileCategory::image));
    ASSERT_EQ(model->filteredGroups().size(), 1u);
    // The filtered list points at the reloaded group, not the one from before.
    EXPECT_EQ(model->filteredGroups()[0].get(), model->groups()[1].get());
    EXPECT_EQ(model->selectedCount(), 0) << "a reload drops the selection";

    const LargeOldGroupViewModel* second = model->groups()[1].get();
    provider.setLargeOldVersion(0);
    nextTurn();
    // Setting a version equal to the loaded one causes no reload, so the group object stays the
    // same.
    EXPECT_EQ(model->groups()[1].get(), second) << "an equal version changes nothing";
}

TEST_F(LargeOldReviewViewModelTest, HandOffFollowsTheProvidersAnswer)
{
    provider.largeOld = {group("video", videos(3))};
    auto model = open();
    model->toggleFile(0, *model->groups()[0]);
    // A hand-off whose callback answers false returns false and leaves rows and selection as they
    // were.
    EXPECT_FALSE(model->handOff([](std::vector<FileUrl>) { return false; }));
    EXPECT_EQ(model->groups()[0]->files().size(), 3u) << "a refused fix removes no row";
    EXPECT_EQ(model->selectedCount(), 1);

    std::vector<std::string> handed;
    EXPECT_TRUE(model->handOff([&](std::vector<FileUrl> urls) {
        handed = paths(urls);
        return true;
    }));
    // An accepted hand-off passes the selected URLs to the callback and removes their rows at
    // once.
    EXPECT_EQ(handed, std::vector<std::string>{"/h/v1.mov"});
    EXPECT_EQ(model->groups()[0]->files().size(), 2u);
        // Reporting a failed fix restores the rows the accepted hand-off removed.
        model->fixEnded(false);
    EXPECT_EQ(model->groups()[0]->files().size(), 3u) << "a failed fix shows the provider's files again";
}

// One "Select All" counts the selection once, however many groups it
// selects: each count walks every file, and a click over five groups of
// 20,000 files counted six times.
TEST_F(LargeOldReviewViewModelTest, SelectAllCountsTheSelectionOnce)
{
    provider.largeOld = {group("video", videos(3)), group("image", {{"/h/i.png", 10, LargeOldFileType::old}}),
                         group("other", {{"/h/o", 1, std::nullopt}})};
    auto model = open();
    QSignalSpy summaries(model.get(), &ReviewDetailViewModel::selectionChanged);
    model->toggleSelectAll();
    EXPECT_EQ(summaries.count(), 1);
    // Three 100-byte videos, a 10-byte image and a 1-byte other file give five files and 311
    // bytes, all from a single summary signal.
    EXPECT_EQ(model->selectedCount(), 5);
    EXPECT_EQ(model->selectedSize(), formatByteCount(311, ByteCountStyle::file));
    model->toggleSelectAll();
    EXPECT_EQ(summaries.count(), 2);
    EXPECT_EQ(model->selectedCount(), 0);
}

// Every chip tapped on the panel, as the page does: each selection rebuilds
// the chips, which the tap must not be reading still (the sanitizer build
// stops on such a read).
TEST_F(LargeOldReviewViewModelTest, EveryChipTappedOnThePanelSelectsItsFilter)
{
    provider.largeOld = {group("video", videos(2)), group("image", {{"/h/i.png", 10, LargeOldFileType::old}})};
    auto model = open();
    std::vector<QString> ids;
    for (const FilterChip& chip : model->filterPanel()->chips())
        ids.push_back(chip.id);
    // "All" plus the five categories.
    ASSERT_EQ(ids.size(), 6u);
    for (const QString& id : ids) {
        model->filterPanel()->tap(id);
        // A chip's id is its filter's description, so tapping it selects that filter and the panel
        // reports it active.
        EXPECT_EQ(model->activeFilter().description(), id);
        EXPECT_EQ(model->filterPanel()->activeId(), id);
    }
    model->filterPanel()->tap(QStringLiteral("no such chip"));
    EXPECT_EQ(model->activeFilter().description(), ids.back()) << "an unknown id changes nothing";
}
