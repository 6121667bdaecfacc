/*
 * Gives JunkFileCategory its JSON coding through the shared raw-value macro, and each category a
 * display title translated under the "JunkFileCategory" context.
 */
#include "shared/model/JunkFileCategory.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(JunkFileCategory)

#include <QCoreApplication>

QString title(JunkFileCategory category)
{
    switch (category) {
    case JunkFileCategory::system: return QCoreApplication::translate("JunkFileCategory", "System");
    case JunkFileCategory::application: return QCoreApplication::translate("JunkFileCategory", "Applications");
    case JunkFileCategory::logAndReports: return QCoreApplication::translate("JunkFileCategory", "Logs & Reports");
    case JunkFileCategory::trash: return QCoreApplication::translate("JunkFileCategory", "Trash");
    case JunkFileCategory::development: return QCoreApplication::translate("JunkFileCategory", "Development");
    }
    // Reached only by a value outside the five enumerators, which gets an empty title.
    return {};
}
