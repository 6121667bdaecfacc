/*
 * Produces the junk review's count and size texts, and the empty-state title and picture for the
 * active filter.
 */
#include "JunkReviewTexts.h"

#include "shared/formatting/Formatting.h"

#include <QCoreApplication>

QString JunkReviewTexts::filesText(std::int64_t count)
{
    // The suffix is appended to the number whatever the count, so 1 gives "1 files" with the
    // untranslated text.
    return QString::number(count) + QCoreApplication::translate("JunkReview", " files");
}

QString JunkReviewTexts::sizeText(std::int64_t bytes)
{
    return formatByteCount(bytes, ByteCountStyle::file);
}

QString CleanupJunkEmptyCategoryViewModel::title() const
{
    const std::optional<JunkFileCategory> category = activeFilter.junkCategory();
    if (!category)
        return QCoreApplication::translate("CleanupJunkEmptyCategoryView", "No Junk Files found");
    // The leading :: selects the free title function for the category; an unqualified call would
    // find this member function first.
    return QCoreApplication::translate("CleanupJunkEmptyCategoryView", "No %1 Files found").arg(::title(*category));
}

QString CleanupJunkEmptyCategoryViewModel::picture() const
{
    const std::optional<JunkFileCategory> category = activeFilter.junkCategory();
    if (!category)
        return QStringLiteral("junk_empty_category_all");
    switch (*category) {
    case JunkFileCategory::system: return QStringLiteral("junk_empty_category_system");
    case JunkFileCategory::application: return QStringLiteral("junk_empty_category_applications");
    case JunkFileCategory::logAndReports: return QStringLiteral("junk_empty_category_logs");
    case JunkFileCategory::trash: return QStringLiteral("junk_empty_category_trash");
    case JunkFileCategory::development: return QStringLiteral("junk_empty_category_development");
    }
    // Reached only for a category value outside the listed cases, and gives an empty asset name.
    return {};
}
