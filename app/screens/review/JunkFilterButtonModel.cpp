/*
 * Builds the fixed list of junk review chips once, with icon names derived from a base name. It
 * also converts a chip into the panel's FilterChip, using its id's description as the chip id.
 */
#include "JunkFilterButtonModel.h"

#include <QCoreApplication>

namespace {

JunkFilterButtonModel chipOf(JunkFilterButtonID id, const QString& name, const char* text, bool activeIsSelected)
{
    const QString icon = QStringLiteral("cleanup_junk_filter_") + name;
    const QString selected = icon + QStringLiteral("_selected");
    // For example, name "trash" with activeIsSelected gives icon cleanup_junk_filter_trash, and
    // both iconActive and iconClean become cleanup_junk_filter_trash_selected. Without the flag,
    // iconActive stays the plain icon.
    return {id, icon, activeIsSelected ? selected : icon, selected,
            QCoreApplication::translate("JunkFilterButtonModel", text), false};
}

} // namespace

const std::vector<JunkFilterButtonModel>& JunkFilterButtonModel::defaultFilters()
{
    using ID = JunkFilterButtonID;
    // Function-local static, built on the first call and shared by every later caller.
    static const std::vector<JunkFilterButtonModel> filters{
        chipOf(ID::all(), QStringLiteral("all"), "All", false),
        chipOf(ID::category(JunkFileCategory::system), QStringLiteral("system"), "System", false),
        chipOf(ID::category(JunkFileCategory::application), QStringLiteral("application"), "Applications", false),
        chipOf(ID::category(JunkFileCategory::logAndReports), QStringLiteral("logAndReports"), "Logs & Reports", false),
        chipOf(ID::category(JunkFileCategory::trash), QStringLiteral("trash"), "Trash", true),
        chipOf(ID::category(JunkFileCategory::development), QStringLiteral("development"), "Dev's Junk", true),
    };
    return filters;
}

FilterChip JunkFilterButtonModel::chip() const
{
    return {id.description(), text, icon, iconActive, iconClean, isClean};
}
