#include "CardFront.h"

namespace dashboardcards {

ValueAndUnit splitValueAndUnit(const QString& value)
{
    // At most one split, empty pieces dropped: "1.2  GB" has an empty middle piece.
    const qsizetype space = value.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {value, {}};
    const QString head = value.left(space);
    const QString tail = value.mid(space + 1);
    if (head.isEmpty() || tail.isEmpty())
        return {value, {}};
    return {head, tail};
}

bool showsValueLine(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty();
}

} // namespace dashboardcards
