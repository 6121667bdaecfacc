/*
 * Tests the duplicate review's per-group view model and the rows the list hands to the view. The
 * group tests cover the title, file totals, preview, default selection and removal of the selected
 * copies. Group lists built from snapshot groups get fresh file identities on each build. The
 * filter chip table and its identifiers, the count text, and the file row maps are checked as
 * well. In the entry helper, a true third argument marks the copy recommended to keep, as the row
 * test's isRecommendedToKeep shows.
 */
#include "ReviewTestSupport.h"

#include "screens/review/DuplicateFilterButton.h"
#include "screens/review/DuplicateGroupListModel.h"
#include "screens/review/DuplicateGroupViewModel.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Collects each file's selection flag in list order, so a whole group compares to one expected
// vector.
std::vector<bool> selections(const DuplicateGroupViewModel& group)
{
    std::vector<bool> flags;
    for (const auto& file : group.files())
        flags.push_back(file.isSelected());
    return flags;
}

} // namespace

// The title is the first file marked to keep, else the first file, else "Unnamed Group" for an
// empty list. With two kept files, the earlier one wins.
TEST(DuplicatesReviewModel, TitleIsTheKeptFileElseTheFirstElseUnnamed)
{
    struct Case {
        std::vector<DuplicateFileEntry> files;
        QString title;
    };
    const std::vector<Case> cases{
        {{}, QStringLiteral("Unnamed Group")},
        {{entry("/h/a.jpg", 1), entry("/h/b.jpg", 1)}, QStringLiteral("a.jpg")},
        {{entry("/h/a.jpg", 1), entry("/h/b.jpg", 1, true), entry("/h/c.jpg", 1)}, QStringLiteral("b.jpg")},
        {{entry("/h/a.jpg", 1, true), entry("/h/b.jpg", 1, true)}, QStringLiteral("a.jpg")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DuplicateGroupViewModel::title(c.files), c.title);
}

TEST(DuplicatesReviewModel, GroupTotalsPreviewAndDefaultSelection)
{
    struct Case {
        DuplicateFileCategory category;
        std::vector<DuplicateFileEntry> files;
        bool selectAllByDefault;
        bool hasPreview;
        std::int64_t totalBytes;
        bool isClean;
        std::vector<bool> selected;
        bool groupSelected;
    };
    // In these cases, only image and video groups with files have a preview, and a group is clean
    // exactly when its total size is zero: 3 × 5 gives 15. Selecting all by default selects every
    // file but the kept one, and the group flag takes the default's value even when no file ends
    // up selected.
    const std::vector<Case> cases{
        {DuplicateFileCategory::image, {}, false, false, 0, true, {}, false},
        {DuplicateFileCategory::video, {entry("/h/a.mov", 0), entry("/h/b.mov", 0)}, false, true, 0, true,
         {false, false}, false},
        {DuplicateFileCategory::image, {entry("/h/a.jpg", 5), entry("/h/b.jpg", 5, true), entry("/h/c.jpg", 5)}, true,
         true, 15, false, {true, false, true}, true},
        {DuplicateFileCategory::document, {entry("/h/a.pdf", 5)}, false, false, 5, false, {false}, false},
        {DuplicateFileCategory::audio, {entry("/h/a.mp3", 5)}, false, false, 5, false, {false}, false},
        {DuplicateFileCategory::other, {entry("/h/a.bin", 5, true)}, true, false, 5, false, {false}, true},
    };
    for (const Case& c : cases) {
        const DuplicateGroupViewModel group("id", c.category, DuplicateGroupViewModel::title(c.files), c.files,
                                            reviewInfo(c.category).description, c.selectAllByDefault);
        EXPECT_EQ(group.previewImagePath().has_value(), c.hasPreview) << rawValue(c.category);
        EXPECT_EQ(group.totalFiles(), std::int64_t(c.files.size()));
        EXPECT_EQ(group.totalSizeBytes(), c.totalBytes);
        EXPECT_EQ(group.isClean(), c.isClean);
        EXPECT_EQ(selections(group), c.selected);
        EXPECT_EQ(group.isSelected(), c.groupSelected);
        EXPECT_FALSE(group.isExpanded());
    }
}

TEST(DuplicatesReviewModel, RemovingTheSelectionKeepsTheKeptFileAndClearsTheGroupFlag)
{
    // Sizes 5, 0 and 5 with select-all: a.jpg and c.jpg start selected, so removal leaves only
    // b.jpg with zero bytes, which makes the group clean.
    DuplicateGroupViewModel group("id", DuplicateFileCategory::image, QStringLiteral("b.jpg"),
                                  {entry("/h/a.jpg", 5), entry("/h/b.jpg", 0, true), entry("/h/c.jpg", 5)},
                                  QString(), true);
    group.removeSelectedFiles();
    ASSERT_EQ(group.files().size(), 1u);
    EXPECT_EQ(group.files().front().fileName(), QStringLiteral("b.jpg"));
    EXPECT_EQ(group.totalFiles(), 1);
    EXPECT_TRUE(group.isClean());
    // Only the kept copy is left, unselected: the set's box follows it.
    EXPECT_FALSE(group.isSelected());
}

TEST(DuplicatesReviewModel, FileNamesFoldersAndFreshIdentities)
{
    // One video group with a nested copy and a copy at the root. It is built twice from the same
    // snapshot to compare identities.
    const std::vector<GroupedCleanupSnapshot::DuplicateGroup> snapshot{
        {"h1", DuplicateFileCategory::video, 3, 10, {entry("/home/me/Movies/trip.mov", 5), entry("/trip.mov", 5)}}};
    const DuplicateGroupList first = makeDuplicateGroupViewModels(snapshot, false);
    const DuplicateGroupList second = makeDuplicateGroupViewModels(snapshot, false);
    const auto& file = first.front()->files().front();
    EXPECT_EQ(file.fileName(), QStringLiteral("trip.mov"));
    EXPECT_EQ(file.folderPath(), QStringLiteral("/home/me/Movies"));
    // A file directly under the root reports "/" as its folder, not an empty string.
    EXPECT_EQ(first.front()->files().back().folderPath(), QStringLiteral("/"));
    std::set<std::uint64_t> ids;
    for (const auto& group : {first, second})
        for (const auto& shown : group.front()->files())
            ids.insert(shown.id());
    // Two builds of two files give four distinct ids, so every build assigns new identities rather
    // than reusing earlier ones.
    EXPECT_EQ(ids.size(), 4u);
}

TEST(DuplicatesReviewModel, FilterChipsAndIdentifiers)
{
    // Six chips in a fixed order. The active icon equals the plain icon, the clean icon adds
    // "_selected", and no chip starts clean.
    const auto& chips = DuplicateFilterButtonModel::defaultFilters();
    ASSERT_EQ(chips.size(), 6u);
    const std::vector<std::pair<QString, QString>> expected{
        {"All", "cleanup_duplicate_filter_all"},           {"Video", "cleanup_duplicate_filter_video"},
        {"Images", "cleanup_duplicate_filter_image"},      {"Documents", "cleanup_duplicate_filter_document"},
        {"Music", "cleanup_duplicate_filter_music"},       {"Other", "cleanup_duplicate_filter_other"},
    };
    for (std::size_t i = 0; i < chips.size(); ++i) {
        EXPECT_EQ(chips[i].text, expected[i].first);
        EXPECT_EQ(chips[i].icon, expected[i].second);
        EXPECT_EQ(chips[i].iconActive, expected[i].second);
        EXPECT_EQ(chips[i].iconClean, expected[i].second + QStringLiteral("_selected"));
        EXPECT_FALSE(chips[i].isClean);
    }
    EXPECT_EQ(DuplicateFilterButtonID::all().description(), QStringLiteral("All"));
    // A category id describes itself as "Category(<name>)". Ids of different categories, and "all"
    // against any category, compare unequal.
    EXPECT_EQ(DuplicateFilterButtonID::of(DuplicateFileCategory::video).description(), QStringLiteral("Category(video)"));
    EXPECT_NE(DuplicateFilterButtonID::of(DuplicateFileCategory::video),
              DuplicateFilterButtonID::of(DuplicateFileCategory::image));
    EXPECT_NE(DuplicateFilterButtonID::all(), DuplicateFilterButtonID::of(DuplicateFileCategory::other));
}

TEST(DuplicatesReviewModel, CountTextSaysDuplicatesForOneCopyToo)
{
    // The plural is kept even for a single copy.
    EXPECT_EQ(DuplicateGroupListModel::countText(2), QStringLiteral("2 duplicates"));
    EXPECT_EQ(DuplicateGroupListModel::countText(1), QStringLiteral("1 duplicates"));
}

// A file name is data, never markup: the row hands it over as it is.
TEST(DuplicatesReviewModel, FileRowCarriesNamesAndLocationsVerbatim)
{
    // The folder is everything before the last '/', so markup in either part stays as written, and
    // location is the folder with a "Location: " prefix.
    const DuplicateFileViewModel file(entry("/h/<b>x</b>/<img src=a>.zip", 3, true));
    const QVariantMap row = DuplicateGroupListModel::fileRow(file);
    EXPECT_EQ(row.value("fileName").toString(), QStringLiteral("<img src=a>.zip"));
    EXPECT_EQ(row.value("location").toString(), QStringLiteral("Location: /h/<b>x</b>"));
    EXPECT_EQ(row.value("folderPath").toString(), QStringLiteral("/h/<b>x</b>"));
    EXPECT_TRUE(row.value("isRecommendedToKeep").toBool());
}

// A screen reader names each copy's check box by the file and its folder:
// the copies of a set share their file name, and a name alone tells two
// boxes "holiday.jpg" apart by nothing.
TEST(DuplicatesReviewModel, EachCopyIsNamedByItsFileAndFolder)
{
    const struct {
        const char* path;
        const char* accessibleName;
    } cases[] = {
        {"/home/me/Pictures/holiday.jpg", "holiday.jpg in /home/me/Pictures"},
        {"/home/me/Backup/holiday.jpg", "holiday.jpg in /home/me/Backup"},
        {"/holiday.jpg", "holiday.jpg in /"},
        {"/home/me/%2 and %1/100%.jpg", "100%.jpg in /home/me/%2 and %1"},
    };
    QStringList names;
    for (const auto& test : cases) {
        const QVariantMap row = DuplicateGroupListModel::fileRow(DuplicateFileViewModel(entry(test.path, 3)));
        EXPECT_EQ(row.value("accessibleName").toString(), QString::fromUtf8(test.accessibleName)) << test.path;
        names.append(row.value("accessibleName").toString());
    }
    // Two copies of holiday.jpg differ only by folder, so their names must differ too.
    EXPECT_NE(names[0], names[1]) << "two copies of one file read the same";
}
