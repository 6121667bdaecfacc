/*
 * Drives CleanupDuplicatesDetailViewModel against a FakeReviewProvider whose duplicate sets each
 * test fills before opening a model. A model reloads once while it is constructed and once more on
 * the next turn of the event loop, so the fixture's open() runs that turn before a test looks at
 * it. The tests cover several areas: selection through single files, whole sets, select-all and
 * filters, and the keep rule for entries built with entry's third argument set to true. They also
 * cover deletion and its log lines, the list model's row signals, the check that names sets whose
 * every copy the selection would delete, and the hand-off of selected files to the host's clean.
 */
#include "ReviewTestSupport.h"

#include "screens/review/CleanupDuplicatesDetailViewModel.h"
#include "screens/review/DuplicateGroupListModel.h"

#include "shared/formatting/Formatting.h"
#include "shared/logging/LogCapture.h"
#include "support/QtTestLoop.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using DuplicateSet = GroupedCleanupSnapshot::DuplicateGroup;

// Three sets as the scanner lists them: the first copy of each is not listed.
std::vector<DuplicateSet> threeSets()
{
    // Each set is id, category, the scan's copy count, a zero field and its listed entries. Every
    // count is one more than the listed entries (3 for 2, 3 for 2, 2 for 1), which leaves room for
    // the unlisted first copy. Only b.mov is built as the kept copy, so select-all picks four of
    // the five listed files.
    return {
        {"v1", DuplicateFileCategory::video, 3, 0, {entry("/h/a.mov", 100), entry("/h/b.mov", 100, true)}},
        {"i1", DuplicateFileCategory::image, 3, 0, {entry("/h/a.jpg", 10), entry("/h/b.jpg", 10)}},
        {"d1", DuplicateFileCategory::document, 2, 0, {entry("/h/a.pdf", 1000)}},
    };
}

class DuplicatesReviewViewModelTest : public testing::Test {
protected:
    // Runs one loop turn after construction so the queued second reload has already replaced the
    // first reload's sets. A test that keeps a reference to a set must take it after this call, or
    // it would point at a set that has been rebuilt.
    std::unique_ptr<CleanupDuplicatesDetailViewModel> open(bool selectAllByDefault = false)
    {
        auto model = std::make_unique<CleanupDuplicatesDetailViewModel>(provider, selectAllByDefault);
        nextTurn();
        return model;
    }

    // Every model a test opens reads this provider's duplicates when it loads, so tests fill it
    // before calling open().
    FakeReviewProvider provider;
};

} // namespace

TEST_F(DuplicatesReviewViewModelTest, ReloadsAtOnceAndOnceMoreOnTheNextTurn)
{
    provider.duplicates = threeSets();
    LogCapture capture;
    // Built without open() so the synchronous first reload can be told apart from the queued one.
    // The first reload gives one summary line and a group pointer now, and the queued one gives a
    // second line and a new pointer after nextTurn.
    auto model = std::make_unique<CleanupDuplicatesDetailViewModel>(provider, false);
    const DuplicateGroupViewModel* built = model->groups().front().get();
    EXPECT_EQ(reviewLines(capture).filter("📊 Duplicates summary").size(), 1);
    nextTurn();
    EXPECT_NE(model->groups().front().get(), built) << "the second reload rebuilds the sets";
    EXPECT_EQ(reviewLines(capture).filter("📊 Duplicates summary").size(), 2);

    // An equal version changes nothing; a new one reloads once more.
    const DuplicateGroupViewModel* second = model->groups().front().get();
    // Version 0 matches what the model already loaded, so the following turn keeps the same set
    // objects. Version 1 differs, and the turn after it rebuilds them.
    provider.setDuplicateVersion(0);
    nextTurn();
    EXPECT_EQ(model->groups().front().get(), second);
    provider.setDuplicateVersion(1);
    nextTurn();
    EXPECT_NE(model->groups().front().get(), second);

    // Gone before its queued reload: nothing runs.
    auto gone = std::make_unique<CleanupDuplicatesDetailViewModel>(provider, false);
    // The model is destroyed before the loop turns, so its queued reload finds nothing to run on.
    // Clearing the capture drops the open model's earlier lines from the final count.
    gone.reset();
    capture.clear();
    nextTurn();
    // A new version reaches only the one open model, which logs one summary. A second line would
    // mean the destroyed model still reacted.
    provider.setDuplicateVersion(2);
    nextTurn();
    EXPECT_EQ(reviewLines(capture).filter("📊 Duplicates summary").size(), 1) << "only the open model";
}

TEST_F(DuplicatesReviewViewModelTest, EmptyProviderShowsEveryChipCleanAndTheEmptyState)
{
    auto model = open();
    EXPECT_TRUE(model->groups().empty());
    EXPECT_TRUE(model->showsEmptyState());
    EXPECT_EQ(model->selectedCount(), 0);
    // Even with nothing selected, the size is the formatted zero byte count rather than an empty
    // string.
    EXPECT_EQ(model->selectedSize(), formatByteCount(0, ByteCountStyle::file));
    EXPECT_FALSE(model->isAllSelected());
    // With no sets at all, each chip the model reports, the all chip included, counts as clean.
    for (const auto& chip : model->filters())
        EXPECT_TRUE(chip.isClean) << chip.id.description().toStdString();
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("No duplicate files found"));
    EXPECT_EQ(model->emptyImageName(), QStringLiteral("cleanup_duplicate_empty_all"));
}

TEST_F(DuplicatesReviewViewModelTest, EmptyStateNamesTheFilter)
{
    provider.duplicates = threeSets();
    auto model = open();
    // Each tuple holds a category, its expected title, its expected image, and whether the empty
    // state shows. threeSets holds only video, image and document sets, so only audio and other
    // show the empty state, yet every filter still supplies its own title and image.
    const std::vector<std::tuple<DuplicateFileCategory, QString, QString, bool>> cases{
        {DuplicateFileCategory::video, "No Video duplicates found", "cleanup_duplicate_empty_video", false},
        {DuplicateFileCategory::image, "No Images duplicates found", "cleanup_duplicate_empty_images", false},
        {DuplicateFileCategory::document, "No Documents duplicates found", "cleanup_duplicate_empty_documents", false},
        {DuplicateFileCategory::audio, "No Music duplicates found", "cleanup_duplicate_empty_music", true},
        {DuplicateFileCategory::other, "No Other duplicates found", "cleanup_duplicate_empty_other", true},
    };
    for (const auto& [category, title, image, empty] : cases) {
        // The filters are picked in turn on one model, so each case reads the texts of the filter
        // it has just selected.
        model->selectFilter(DuplicateFilterButtonID::of(category));
        EXPECT_EQ(model->emptyTitle(), title);
        EXPECT_EQ(model->emptyImageName(), image);
        EXPECT_EQ(model->showsEmptyState(), empty) << rawValue(category);
    }
}

// The copy recommended to keep is never selected by select-all, a set's box
// or selectAllByDefault, and a hand-picked kept copy stays picked when its set
// is cleared.
TEST_F(DuplicatesReviewViewModelTest, KeepRuleUnderEverySelection)
{
    provider.duplicates = threeSets();
    auto model = open(true);
    // selectAllByDefault picks every listed file except b.mov, the entry built as kept: four of
    // five, in set order.
    EXPECT_EQ(paths(model->selectedFileURLs()), (std::vector<std::string>{"/h/a.mov", "/h/a.jpg", "/h/b.jpg", "/h/a.pdf"}));

    auto fresh = open(false);
    EXPECT_TRUE(fresh->selectedFileURLs().empty());
    // Select-all from an empty selection reaches the same four files as selectAllByDefault.
    fresh->toggleSelectAll();
    EXPECT_EQ(paths(fresh->selectedFileURLs()), (std::vector<std::string>{"/h/a.mov", "/h/a.jpg", "/h/b.jpg", "/h/a.pdf"}));
    EXPECT_TRUE(fresh->isAllSelected());

    DuplicateGroupViewModel& video = *fresh->groups().front();
    // Index 1 of the video set is b.mov, so picking it by hand adds a fifth selected file: 4 + 1 =
    // 5.
    fresh->toggleFile(video, 1); // the kept copy, by hand
    EXPECT_EQ(fresh->selectedCount(), 5);
    // The set's box was on, so toggling clears it. a.mov leaves, the hand-picked b.mov stays, and
    // the set reads unselected because its only selectable file is off.
    fresh->toggleGroup(video);
    EXPECT_FALSE(video.isSelected());
    EXPECT_EQ(paths(fresh->selectedFileURLs()), (std::vector<std::string>{"/h/b.mov", "/h/a.jpg", "/h/b.jpg", "/h/a.pdf"}));
    // With the video set cleared, not everything is selected, so the first toggle selects all and
    // the count is 5 again, since b.mov is still picked. The second toggle then clears every
    // selectable file and leaves b.mov alone, giving 1.
    fresh->toggleSelectAll();
    fresh->toggleSelectAll();
    EXPECT_EQ(fresh->selectedCount(), 1) << "clearing everything leaves the hand-picked kept copy";
}

TEST_F(DuplicatesReviewViewModelTest, FileToggleSetsTheGroupFlagFromSelectableFilesOnly)
{
    // One set of three listed files in which /h/k, at index 1, is the kept copy, so the set's flag
    // follows a and c only.
    provider.duplicates = {{"g", DuplicateFileCategory::other, 4, 0,
                            {entry("/h/a", 1), entry("/h/k", 1, true), entry("/h/c", 1)}}};
    auto model = open();
    DuplicateGroupViewModel& group = *model->groups().front();
    struct Step {
        std::size_t file;
        bool groupSelected;
    };
    // Trace of the steps: a on gives false because c is still off, and c on gives true. Toggling k
    // twice leaves true because k never counts. a off gives false, and a on gives true again.
    const std::vector<Step> steps{{0, false}, {2, true}, {1, true}, {1, true}, {0, false}, {0, true}};
    for (const Step& step : steps) {
        model->toggleFile(group, step.file);
        EXPECT_EQ(group.isSelected(), step.groupSelected) << "after toggling file " << step.file;
    }
}

TEST_F(DuplicatesReviewViewModelTest, VisibleGroupsFallBackToEverySetWhenTheFilterHasNone)
{
    provider.duplicates = threeSets();
    auto model = open();
    // The audio filter matches no set, so filteredGroups is empty while visibleGroups falls back
    // to all three. Select-all then acts on those three and picks 4 files.
    model->selectFilter(DuplicateFilterButtonID::of(DuplicateFileCategory::audio));
    EXPECT_TRUE(model->filteredGroups().empty());
    EXPECT_EQ(model->visibleGroups().size(), 3u);
    model->toggleSelectAll();
    EXPECT_EQ(model->selectedCount(), 4);
    EXPECT_TRUE(model->isAllSelected());

    model->selectFilter(DuplicateFilterButtonID::of(DuplicateFileCategory::image));
    EXPECT_EQ(model->visibleGroups().size(), 1u);
    // Under the image filter, select-all sees only i1, which is already fully selected, so it
    // clears that set's two files: 4 - 2 = 2.
    model->toggleSelectAll();
    EXPECT_EQ(model->selectedCount(), 2) << "the image set is cleared, the others stay selected";
    EXPECT_EQ(paths(model->selectedFileURLs()), (std::vector<std::string>{"/h/a.mov", "/h/a.pdf"}));
}

TEST_F(DuplicatesReviewViewModelTest, SelectAllLogLines)
{
    // An empty review still logs a summary before its toggle line, and with zero visible groups
    // the toggle line carries the white marker rather than the green one.
    auto empty = open();
    LogCapture capture;
    empty->toggleSelectAll();
    EXPECT_EQ(reviewLines(capture),
              (QStringList{"📊 Duplicates summary: 0 selected — " + formatByteCount(0, ByteCountStyle::file)
                               + ", visibleGroups=0, isAllSelected=false",
                           "⚪️ Select All toggled for 0 visible groups"}));

    // With a single video set, select-all logs one line per set it selects, then the summary
    // (a.mov, 100 bytes), then the toggle line.
    provider.duplicates = {threeSets().front()};
    auto model = open();
    capture.clear();
    model->toggleSelectAll();
    EXPECT_EQ(reviewLines(capture),
              (QStringList{"✅ Select All → Group v1",
                           "📊 Duplicates summary: 1 selected — " + formatByteCount(100, ByteCountStyle::file)
                               + ", visibleGroups=1, isAllSelected=true",
                           "🟢 Select All toggled for 1 visible groups"}));
    capture.clear();
    // Clearing the set by its box first logs a deselect line that carries the set id v1 and the
    // file name b.mov.
    model->toggleGroup(*model->groups().front());
    EXPECT_EQ(reviewLines(capture).front(), QStringLiteral("📭 Deselect group v1 — b.mov"));
}

TEST_F(DuplicatesReviewViewModelTest, DeletionDropsEmptiedSetsOnlyAndKeepsSelectionsOfOtherFilters)
{
    provider.duplicates = threeSets();
    auto model = open();
    // groups()[1] is i1, and both of its copies are selectable, so its box picks every listed file
    // and deletion leaves the set empty.
    model->toggleGroup(*model->groups()[1]); // both image copies: the set empties
    model->selectFilter(DuplicateFilterButtonID::of(DuplicateFileCategory::video));
    // groups() lists every set whatever the filter, and switching filters keeps the image picks
    // made earlier.
    model->toggleGroup(*model->groups()[0]); // a.mov; b.mov is the kept copy
    model->selectFilter(DuplicateFilterButtonID::of(DuplicateFileCategory::document));
    EXPECT_EQ(paths(model->selectedFileURLs()), (std::vector<std::string>{"/h/a.mov", "/h/a.jpg", "/h/b.jpg"}));

    LogCapture capture;
    // logDeletionPlan lists the selected files by name and size. applyDeletion then drops those
    // files, removes only the sets left with no file, and logs the remaining count.
    model->logDeletionPlan();
    model->applyDeletion();
    const QStringList lines = reviewLines(capture);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"🧹 Preparing to delete 3 duplicate files:",
                                            "   • a.mov (" + formatByteCount(100, ByteCountStyle::file) + ")",
                                            "   • a.jpg (" + formatByteCount(10, ByteCountStyle::file) + ")",
                                            "   • b.jpg (" + formatByteCount(10, ByteCountStyle::file) + ")",
                                            "🗑 Starting deletion of selected duplicate files…",
                                            "🧹 Removed 1 empty duplicate groups"}));
    EXPECT_EQ(lines.back(), QStringLiteral("🗑 Deletion completed. Remaining groups: 2"));
    // i1 is gone, while v1 remains with b.mov and d1 with its untouched a.pdf.
    ASSERT_EQ(model->groups().size(), 2u);
    EXPECT_EQ(model->groups()[0]->id(), "v1");
    EXPECT_EQ(model->groups()[0]->files().size(), 1u) << "a set left with its kept copy stays";
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_FALSE(model->filters()[1].isClean) << "the kept copy keeps the video chip from being clean";
    EXPECT_TRUE(model->filters()[2].isClean);
    EXPECT_EQ(model->groupList()->rowCount(), 1) << "the document filter still shows its set";
}

// After a clean, a set left with its kept copy holds no selected file: its
// box and "Select All" are off beside "Remove Selected (0)".
TEST_F(DuplicatesReviewViewModelTest, CheckBoxesFollowTheSelectionAfterADeletion)
{
    provider.duplicates = threeSets();
    auto model = open();
    // Under the video filter, select-all picks only a.mov, so isAllSelected and the row's
    // IsSelectedRole both read true before the deletion.
    model->selectFilter(DuplicateFilterButtonID::of(DuplicateFileCategory::video));
    model->toggleSelectAll();
    ASSERT_TRUE(model->isAllSelected());
    DuplicateGroupListModel& list = *model->groupList();
    ASSERT_EQ(list.rowCount(), 1);
    ASSERT_TRUE(list.data(list.index(0), DuplicateGroupListModel::IsSelectedRole).toBool());

    // Only a.mov goes, and v1 keeps b.mov, which select-all never picked. The set's box, the row's
    // role and isAllSelected must therefore all turn off and not keep their earlier true.
    model->applyDeletion();
    ASSERT_EQ(list.rowCount(), 1) << "the set keeps its kept copy";
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_FALSE(model->groups()[0]->isSelected());
    EXPECT_FALSE(list.data(list.index(0), DuplicateGroupListModel::IsSelectedRole).toBool());
    EXPECT_FALSE(model->isAllSelected());
}

TEST_F(DuplicatesReviewViewModelTest, NothingSelectedLogsThePlanAndChangesNothing)
{
    provider.duplicates = threeSets();
    auto model = open();
    LogCapture capture;
    // With nothing selected, the plan logs a single notice first, applyDeletion removes no set,
    // and the closing line still counts all three sets.
    model->logDeletionPlan();
    model->applyDeletion();
    const QStringList lines = reviewLines(capture);
    EXPECT_EQ(lines.front(), QStringLiteral("🟡 No duplicate files selected for deletion"));
    EXPECT_EQ(lines.filter("🧹 Removed").size(), 0);
    EXPECT_EQ(lines.back(), QStringLiteral("🗑 Deletion completed. Remaining groups: 3"));
    EXPECT_EQ(model->groups().size(), 3u);
}

TEST_F(DuplicatesReviewViewModelTest, ListRowsLeaveWithoutAResetAfterADeletion)
{
    provider.duplicates = threeSets();
    auto model = open();
    DuplicateGroupListModel& list = *model->groupList();
    // The spies are attached before any change so they catch every signal the deletion sends. A
    // reset would rebuild the whole list, so rows must leave through rowsRemoved instead.
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    // Emptying i1 removes exactly one of three rows: one rowsRemoved signal, no modelReset and two
    // rows left.
    model->toggleGroup(*model->groups()[1]);
    model->applyDeletion();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(list.rowCount(), 2);
}

// Deleting every copy of a set loses the file for good: the review names such
// sets so the screen can ask about them before anything happens. The copies
// are counted on disk when asked: one deleted since the scan (the unlisted
// first copy in the large-and-old review) keeps nothing.
TEST_F(DuplicatesReviewViewModelTest, NamesTheSetsWhoseEveryCopyTheSelectionDeletes)
{
    enum class First { unnamed, onDisk, gone };
    struct Case {
        const char* name;
        std::int64_t count; // copies the scan found, the unlisted first copy included
        First first;
        // Which listed entries to toggle: index 0 is one.jpg, and index 1 is two.jpg, the entry
        // built as kept.
        std::vector<bool> pick;
        bool secondGone;
        bool losesEveryCopy;
    };
    // A count of 0, like a count of 2, leaves no room for an unlisted copy, so picking both listed
    // copies loses the file.
    const std::vector<Case> cases{
        {"an unlisted copy stays", 3, First::unnamed, {true, true}, false, false},
        {"every copy listed and picked", 2, First::unnamed, {true, true}, false, true},
        {"one listed copy left", 2, First::unnamed, {true, false}, false, false},
        {"the listed copy left is gone", 2, First::unnamed, {true, false}, true, true},
        {"a count missing from the payload", 0, First::unnamed, {true, true}, false, true},
        {"nothing picked", 2, First::unnamed, {false, false}, false, false},
        {"the first copy on disk", 3, First::onDisk, {true, true}, false, false},
        {"the first copy deleted since the scan", 3, First::gone, {true, true}, false, true},
    };
    // One folder serves every case, and each pass recreates the three files first, so a file
    // removed in one case exists again in the next.
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    for (const Case& c : cases) {
        // Opening a QFile for writing creates the empty file, and the temporary closes it at once.
        for (const char* name : {"/first.jpg", "/one.jpg", "/two.jpg"})
            QFile(QString::fromStdString(root + name)).open(QIODevice::WriteOnly);
        if (c.first == First::gone)
            QFile::remove(QString::fromStdString(root + "/first.jpg"));
        if (c.secondGone)
            QFile::remove(QString::fromStdString(root + "/two.jpg"));
        DuplicateSet set{"s", DuplicateFileCategory::image, c.count, 0,
                  {entry(root + "/one.jpg", 5), entry(root + "/two.jpg", 5, true)}};
        // Only the onDisk and gone cases name a first copy. Unnamed cases are judged from the
        // count and the listed copies alone.
        if (c.first != First::unnamed)
            set.firstCopy = entry(root + "/first.jpg", 5);
        provider.duplicates = {set};
        auto model = open();
        DuplicateGroupViewModel& group = *model->groups().front();
        for (std::size_t i = 0; i < c.pick.size(); ++i)
            if (c.pick[i])
                model->toggleFile(group, i);
        // A set that loses every copy is reported by the file name of its entry built as kept,
        // here two.jpg.
        const QStringList expected = c.losesEveryCopy ? QStringList{QStringLiteral("two.jpg")} : QStringList{};
        EXPECT_EQ(model->setsLosingEveryCopy(), expected) << c.name;
    }
}

// A copy that stays is looked for as the deletion reaches files, never through
// a link: the first copy's folder replaced by a link to the selected copies'
// folder shows a selected copy under the first copy's name, which keeps nothing.
TEST_F(DuplicatesReviewViewModelTest, AFirstCopyReachedThroughAFolderLinkKeepsNothing)
{
    struct Case {
        const char* name;
        bool firstFolderIsLink;
        bool losesEveryCopy;
    };
    const std::vector<Case> cases{
        {"the first copy's folder is a link to the selected copies' folder", true, true},
        {"the first copy in a folder of its own", false, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        // The real files always live in B. A is either a symbolic link to B or a real folder
        // holding its own first.jpg.
        QDir().mkpath(QString::fromStdString(root + "/B"));
        for (const char* name : {"/B/first.jpg", "/B/one.jpg", "/B/two.jpg"})
            QFile(QString::fromStdString(root + name)).open(QIODevice::WriteOnly);
        if (c.firstFolderIsLink) {
            ASSERT_TRUE(QFile::link(QString::fromStdString(root + "/B"), QString::fromStdString(root + "/A")));
        } else {
            QDir().mkpath(QString::fromStdString(root + "/A"));
            QFile(QString::fromStdString(root + "/A/first.jpg")).open(QIODevice::WriteOnly);
        }
        DuplicateSet set{"s", DuplicateFileCategory::image, 3, 0,
                         {entry(root + "/B/one.jpg", 5), entry(root + "/B/first.jpg", 5, true)}};
        // The first copy is named under A, so when A links to B its path reaches B/first.jpg,
        // which is the listed entry at index 1.
        set.firstCopy = entry(root + "/A/first.jpg", 5);
        provider.duplicates = {set};
        auto model = open();
        DuplicateGroupViewModel& group = *model->groups().front();
        // Both listed entries are picked, so only the first copy under A could keep the file, and
        // it does so only when A/first.jpg is a separate file.
        model->toggleFile(group, 0);
        model->toggleFile(group, 1);
        const QStringList expected = c.losesEveryCopy ? QStringList{QStringLiteral("first.jpg")} : QStringList{};
        EXPECT_EQ(model->setsLosingEveryCopy(), expected) << c.name;
    }
}

// Only the sets the confirmation named are handed over as losing every copy:
// the deletion keeps the last copy of any other.
TEST_F(DuplicatesReviewViewModelTest, HandsOverTheSetsTheConfirmationNamed)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    for (const char* name : {"/one.jpg", "/two.jpg", "/three.pdf", "/four.pdf"})
        QFile(QString::fromStdString(root + name)).open(QIODevice::WriteOnly);
    // The first set's first copy is gone; the second's was never named (it stays).
    DuplicateSet lost{"lost", DuplicateFileCategory::image, 3, 0, {entry(root + "/one.jpg", 5), entry(root + "/two.jpg", 5)}};
    // first.jpg is never created, so this named first copy is missing on disk. The kept set, whose
    // count is 3, still has an unlisted copy beyond its two listed pdfs.
    lost.firstCopy = entry(root + "/first.jpg", 5);
    provider.duplicates = {lost, {"kept", DuplicateFileCategory::document, 3, 0,
                                  {entry(root + "/three.pdf", 5), entry(root + "/four.pdf", 5)}}};
    FakeReviewHost host(provider);
    // open(true) selects all four listed files, since none of them is built as kept.
    auto model = open(true);
    model->setHost(&host);

    // The message is asked for before confirming, and the confirmation then hands over lost as the
    // only set losing every copy, together with all four files.
    EXPECT_FALSE(model->lastCopyMessage().isEmpty());
    ASSERT_TRUE(model->confirmDeletion());
    ASSERT_EQ(host.duplicateSetsLosingEveryCopy.size(), 1u);
    EXPECT_EQ(host.duplicateSetsLosingEveryCopy.back(), std::vector<std::string>{"lost"});
    EXPECT_EQ(host.duplicateHandOffs.back().size(), 4u);

    // A confirmation that named no set hands over none.
    host.finish(ActionStatus::fixFailed);
    model = open(true);
    model->setHost(&host);
    // This model is confirmed without lastCopyMessage being asked first, and the host records an
    // empty list of sets for it.
    ASSERT_TRUE(model->confirmDeletion());
    EXPECT_EQ(host.duplicateSetsLosingEveryCopy.back(), std::vector<std::string>{});
}

// The review drops the files only when the provider really starts the fix,
// and goes back to the provider's lists after a fix that failed or was cancelled.
TEST_F(DuplicatesReviewViewModelTest, HandOffFollowsTheProvidersAnswer)
{
    provider.duplicates = threeSets();
    auto model = open();
    model->toggleGroup(*model->groups()[1]);
    std::vector<std::string> handed;
    // handOff passes the selected URLs to the callback and returns its answer. Returning false
    // keeps every row and the two image picks.
    const bool refused = model->handOff([&](std::vector<FileUrl> urls) {
        handed = paths(urls);
        return false;
    });
    EXPECT_FALSE(refused);
    EXPECT_EQ(handed, (std::vector<std::string>{"/h/a.jpg", "/h/b.jpg"}));
    EXPECT_EQ(model->groups().size(), 3u) << "a refused fix removes no row";
    EXPECT_EQ(model->selectedCount(), 2);

    // The same model sees a failed end and then a completed one. After the failure the provider's
    // image set is back, so the set is selected again if needed before each hand-off.
    for (const bool succeeded : {false, true}) {
        DuplicateGroupViewModel& images = *model->groups()[1];
        ASSERT_EQ(images.id(), "i1");
        if (!images.isSelected())
            model->toggleGroup(images);
        EXPECT_TRUE(model->handOff([](std::vector<FileUrl>) { return true; }));
        EXPECT_EQ(model->groups().size(), 2u) << "the started fix's files leave the list";
        // fixEnded(false) restores the provider's three sets, and fixEnded(true) keeps the two
        // that are left. The repeated call comes after the review's own clean has ended and leaves
        // the list as it is.
        model->fixEnded(succeeded);
        const std::size_t expected = succeeded ? 2u : 3u;
        EXPECT_EQ(model->groups().size(), expected) << (succeeded ? "completed" : "failed or cancelled");
        model->fixEnded(false);
        EXPECT_EQ(model->groups().size(), expected) << "only the fix this review started counts";
    }
}

// Every chip tapped on the panel, as the page does: each selection rebuilds
// the chips, which the tap must not be reading still (the sanitizer build
// stops on such a read).
TEST_F(DuplicatesReviewViewModelTest, EveryChipTappedOnThePanelSelectsItsFilter)
{
    provider.duplicates = threeSets();
    auto model = open();
    std::vector<QString> ids;
    // Each id is copied into ids, rather than tapping while iterating chips(), so the loop never
    // walks the list that each tap replaces.
    for (const FilterChip& chip : model->filterPanel()->chips())
        ids.push_back(chip.id);
    ASSERT_GE(ids.size(), 4u);
    for (const QString& id : ids) {
        model->filterPanel()->tap(id);
        EXPECT_EQ(model->activeFilter().description(), id);
        EXPECT_EQ(model->filterPanel()->activeId(), id);
    }
    model->filterPanel()->tap(QStringLiteral("no such chip"));
    EXPECT_EQ(model->activeFilter().description(), ids.back()) << "an unknown id changes nothing";
}
