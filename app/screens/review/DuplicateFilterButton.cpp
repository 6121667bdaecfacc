/*
 * Gives duplicate filter chips their text identity and builds the duplicates review's fixed chip
 * row. Each chip uses one asset name for both its plain and active icons, and that name with
 * "_selected" appended for its third icon. Its label is translated in the "CleanupReview" context,
 * and none starts clean.
 */
#include "DuplicateFilterButton.h"

#include <QCoreApplication>

QString DuplicateFilterButtonID::description() const
{
    if (isAll())
        return QStringLiteral("All");
    // The category's raw value is read as UTF-8 with its explicit length, so the text ends exactly
    // at its size.
    return QStringLiteral("Category(%1)").arg(QString::fromUtf8(rawValue(*category).data(), qsizetype(rawValue(*category).size())));
}

namespace {

DuplicateFilterButtonModel chip(DuplicateFilterButtonID id, const char* text, const QString& icon)
{
    return {id, icon, icon, icon + QStringLiteral("_selected"), QCoreApplication::translate("CleanupReview", text),
            false};
}

} // namespace

const std::vector<DuplicateFilterButtonModel>& DuplicateFilterButtonModel::defaultFilters()
{
    using Category = DuplicateFileCategory;
    // Built on the first call and returned unchanged afterwards, so the labels are translated only
    // once, at that first call.
    static const std::vector<DuplicateFilterButtonModel> filters{
        chip(DuplicateFilterButtonID::all(), "All", QStringLiteral("cleanup_duplicate_filter_all")),
        chip(DuplicateFilterButtonID::of(Category::video), "Video", QStringLiteral("cleanup_duplicate_filter_video")),
        chip(DuplicateFilterButtonID::of(Category::image), "Images", QStringLiteral("cleanup_duplicate_filter_image")),
        chip(DuplicateFilterButtonID::of(Category::document), "Documents",
             QStringLiteral("cleanup_duplicate_filter_document")),
        chip(DuplicateFilterButtonID::of(Category::audio), "Music", QStringLiteral("cleanup_duplicate_filter_music")),
        chip(DuplicateFilterButtonID::of(Category::other), "Other", QStringLiteral("cleanup_duplicate_filter_other")),
    };
    return filters;
}
