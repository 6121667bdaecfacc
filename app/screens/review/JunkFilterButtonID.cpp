/*
 * Maps junk filter chip ids to and from the description strings that serve as the filter panel's
 * chip ids.
 */
#include "JunkFilterButtonID.h"

std::optional<JunkFilterButtonID> JunkFilterButtonID::fromDescription(const QString& text)
{
    if (text == all().description())
        return all();
    // Linear scan over every category; a text matching none gives nullopt.
    for (JunkFileCategory candidate : allCases<JunkFileCategory>()) {
        if (text == category(candidate).description())
            return category(candidate);
    }
    return std::nullopt;
}

QString JunkFilterButtonID::description() const
{
    if (!m_category)
        return QStringLiteral("All");
    return QStringLiteral("Category(") + QString::fromUtf8(rawValue(*m_category)) + QLatin1Char(')');
}
