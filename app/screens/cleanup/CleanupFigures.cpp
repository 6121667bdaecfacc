/*
 * Splits a formatted figure into its number and unit, returned as a QML map.
 */
#include "CleanupFigures.h"

#include "CleanupActionCardRules.h"

QVariantMap CleanupFigures::split(const QString& value) const
{
    const auto parts = CleanupActionCardRules::splitValueAndUnit(value);
    return {{QStringLiteral("number"), parts.number}, {QStringLiteral("unit"), parts.unit}};
}
