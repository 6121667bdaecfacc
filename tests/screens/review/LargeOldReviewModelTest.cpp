/*
 * Checks the value types behind the large-and-old review without a provider or event loop. It
 * covers the clean and selected flags a group derives from its files, and the name, folder and
 * identity of a file's view model. It also covers the row fields and count text of the group list
 * model, and the default filter chips, category titles and filter identifiers.
 */
#include "screens/review/LargeOldFilterButton.h"
#include "screens/review/LargeOldGroupListModel.h"
#include "screens/review/LargeOldGroupViewModel.h"

#include <gtest/gtest.h>

TEST(LargeOldReviewModel, GroupFlagsFollowTheFiles)
{
    struct Case {
        const char* name;
        std::vector<FileEntry> files;
        bool isClean;
    };
    // A group is clean when none of its files holds bytes: zero-byte files leave it clean whatever
    // their type, and one ten-byte file makes it unclean.
    const std::vector<Case> cases{
        {"no files", {}, true},
        {"only empty files", {{"/h/a", 0, LargeOldFileType::old}, {"/h/b", 0, std::nullopt}}, true},
        {"files with bytes", {{"/h/a", 10, LargeOldFileType::large}}, false},
    };
    for (const Case& c : cases) {
        const LargeOldGroupViewModel group("video", QStringLiteral("Videos"), LargeAndOldFileCategory::video, c.files);
        // A group built from files starts unselected in every case.
        EXPECT_FALSE(group.isSelected()) << c.name;
        EXPECT_EQ(group.isClean(), c.isClean) << c.name;
    }
}

TEST(LargeOldReviewModel, FileNamesFoldersBadgesAndIdentities)
{
    const LargeOldFileViewModel trip("/home/me/Movies/trip.mov", 5, LargeOldFileType::large);
    EXPECT_EQ(trip.fileName(), QStringLiteral("trip.mov"));
    EXPECT_EQ(trip.folder(), QStringLiteral("/home/me/Movies"));
    const LargeOldFileViewModel again("/home/me/Movies/trip.mov", 5, LargeOldFileType::large);
    // Identity is per instance: two view models of the same path, size and type get different ids.
    EXPECT_NE(trip.id(), again.id());

    const std::vector<std::pair<std::optional<LargeOldFileType>, QString>> badges{
        {LargeOldFileType::large, "Large"}, {LargeOldFileType::old, "Old"}, {std::nullopt, ""}};
    for (const auto& [type, badge] : badges)
        EXPECT_EQ(LargeOldGroupListModel::fileRow(LargeOldFileViewModel("/h/<b>a</b>", 1, type)).value("badge").toString(),
                  badge);
    // The path with markup-like text comes back in the row's "path" exactly as given.
    EXPECT_EQ(LargeOldGroupListModel::fileRow(LargeOldFileViewModel("/h/<b>a</b>", 1, std::nullopt)).value("path"),
              QStringLiteral("/h/<b>a</b>"));
    // The count text adds no singular form, so one file reads "1 files".
    EXPECT_EQ(LargeOldGroupListModel::countText(1), QStringLiteral("1 files"));
}

TEST(LargeOldReviewModel, ChipsCategoriesAndIdentifiers)
{
    const auto& chips = LargeOldFilterButtonModel::defaultFilters();
    const std::vector<std::pair<QString, QString>> expected{
        {"All", "cleanup_largeold_filter_all"},         {"Video", "cleanup_largeold_filter_video"},
        {"Images", "cleanup_largeold_filter_image"},    {"Documents", "cleanup_largeold_filter_document"},
        {"Archives", "cleanup_largeold_filter_archive"}, {"Other", "cleanup_largeold_filter_other"},
    };
    // Six chips: "All" first, then one per category in the order video, image, document, archive,
    // other.
    ASSERT_EQ(chips.size(), expected.size());
    for (std::size_t i = 0; i < chips.size(); ++i) {
        EXPECT_EQ(chips[i].text, expected[i].first);
        EXPECT_EQ(chips[i].iconActive, expected[i].second);
        // Each chip's clean icon is its active icon name with "_selected" appended.
        EXPECT_EQ(chips[i].iconClean, expected[i].second + QStringLiteral("_selected"));
    }
    const std::vector<std::pair<LargeAndOldFileCategory, QString>> titles{
        {LargeAndOldFileCategory::video, "Videos"},      {LargeAndOldFileCategory::image, "Images"},
        {LargeAndOldFileCategory::document, "Documents"}, {LargeAndOldFileCategory::archive, "Archives"},
        {LargeAndOldFileCategory::other, "Other"}};
    for (const auto& [category, title] : titles)
        EXPECT_EQ(displayInfo(category).title, title);
    // The category's display icon is a separate name from its chip icon.
    EXPECT_EQ(displayInfo(LargeAndOldFileCategory::archive).icon, QStringLiteral("cleanup_largeold_archives"));
    using ID = LargeOldFilterButtonID;
    EXPECT_NE(ID::of(LargeAndOldFileCategory::video), ID::of(LargeAndOldFileCategory::image));
    EXPECT_NE(ID::all(), ID::of(LargeAndOldFileCategory::video));
    // A category filter describes itself as "Category(" plus the category name plus ")".
    EXPECT_EQ(ID::of(LargeAndOldFileCategory::archive).description(), QStringLiteral("Category(archive)"));
}
