/*
 * Defines the large-and-old review's chips, their description ids, the title, description and icon
 * of each category, and the category order. The chip list and the category list are function-local
 * statics built once. Display info and descriptions are computed on each call, with texts
 * translated in the CleanupReview context.
 */
#include "LargeOldFilterButton.h"

#include <QCoreApplication>

namespace {

QString reviewText(const char* text)
{
    // Every review text goes through this one translation context, so translations are looked up
    // under CleanupReview.
    return QCoreApplication::translate("CleanupReview", text);
}

LargeOldFilterButtonModel chip(LargeOldFilterButtonID id, const char* text, const QString& icon)
{
    // The icon and the active icon are the same asset, and only the clean icon adds _selected. For
    // example, cleanup_largeold_filter_video becomes cleanup_largeold_filter_video_selected.
    return {id, icon, icon, icon + QStringLiteral("_selected"), reviewText(text), false};
}

} // namespace

QString LargeOldFilterButtonID::description() const
{
    if (isAll())
        return QStringLiteral("All");
    // rawValue yields a string_view, so its size is passed to fromUtf8 explicitly because the view
    // need not end in a null.
    const std::string_view raw = rawValue(*category);
    return QStringLiteral("Category(%1)").arg(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
}

const std::vector<LargeOldFilterButtonModel>& LargeOldFilterButtonModel::defaultFilters()
{
    using Category = LargeAndOldFileCategory;
    using ID = LargeOldFilterButtonID;
    static const std::vector<LargeOldFilterButtonModel> filters{
        chip(ID::all(), "All", QStringLiteral("cleanup_largeold_filter_all")),
        chip(ID::of(Category::video), "Video", QStringLiteral("cleanup_largeold_filter_video")),
        chip(ID::of(Category::image), "Images", QStringLiteral("cleanup_largeold_filter_image")),
        chip(ID::of(Category::document), "Documents", QStringLiteral("cleanup_largeold_filter_document")),
        chip(ID::of(Category::archive), "Archives", QStringLiteral("cleanup_largeold_filter_archive")),
        chip(ID::of(Category::other), "Other", QStringLiteral("cleanup_largeold_filter_other")),
    };
    return filters;
}

LargeOldCategoryDisplayInfo displayInfo(LargeAndOldFileCategory category)
{
    switch (category) {
    case LargeAndOldFileCategory::video:
        return {reviewText("Videos"), reviewText("Large video files can take significant space on your disk."),
                QStringLiteral("cleanup_largeold_video")};
    case LargeAndOldFileCategory::image:
        return {reviewText("Images"), reviewText("Big and unused images are safe to remove and free up storage."),
                QStringLiteral("cleanup_largeold_images")};
    case LargeAndOldFileCategory::document:
        return {reviewText("Documents"), reviewText("Old and large documents often accumulate over time."),
                QStringLiteral("cleanup_largeold_documents")};
    case LargeAndOldFileCategory::archive:
        return {reviewText("Archives"), reviewText("Archives such as ZIP and DMG files frequently take extra space."),
                QStringLiteral("cleanup_largeold_archives")};
    // other falls out of the switch to the return below, which also covers any value outside the
    // listed cases.
    case LargeAndOldFileCategory::other: break;
    }
    return {reviewText("Other"), reviewText("Other large or old files that may be safe to delete."),
            QStringLiteral("cleanup_largeold_other")};
}

const std::vector<LargeAndOldFileCategory>& largeAndOldCategories()
{
    // Same order as the category chips in defaultFilters, after All.
    static const std::vector<LargeAndOldFileCategory> categories{
        LargeAndOldFileCategory::video, LargeAndOldFileCategory::image, LargeAndOldFileCategory::document,
        LargeAndOldFileCategory::archive, LargeAndOldFileCategory::other};
    return categories;
}
