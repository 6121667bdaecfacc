/*
 * Gives LargeAndOldFileCategory its JSON coding through the shared raw-value macro, and each kind
 * of file a display title translated under the "LargeAndOldFileCategory" context; the titles are
 * plural except Video and Other.
 */
#include "shared/model/LargeAndOldFileCategory.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(LargeAndOldFileCategory)

#include <QCoreApplication>

QString title(LargeAndOldFileCategory category)
{
    switch (category) {
    case LargeAndOldFileCategory::video: return QCoreApplication::translate("LargeAndOldFileCategory", "Video");
    case LargeAndOldFileCategory::image: return QCoreApplication::translate("LargeAndOldFileCategory", "Images");
    case LargeAndOldFileCategory::document: return QCoreApplication::translate("LargeAndOldFileCategory", "Documents");
    case LargeAndOldFileCategory::archive: return QCoreApplication::translate("LargeAndOldFileCategory", "Archives");
    case LargeAndOldFileCategory::other: return QCoreApplication::translate("LargeAndOldFileCategory", "Other");
    }
    // Reached only by a value outside the five enumerators, which gets an empty title.
    return {};
}
