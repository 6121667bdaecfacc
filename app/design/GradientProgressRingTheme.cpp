/*
 * Turns the stop pairs into a list of {position, color} maps that QML can read, keeping the stops'
 * order.
 */
#include "design/GradientProgressRingTheme.h"

#include <QVariantMap>

QVariantList GradientProgressRingTheme::gradientStopsVariant() const
{
    QVariantList stops;
    for (const auto& [position, color] : gradientStops)
        stops.append(QVariantMap{{QStringLiteral("position"), position}, {QStringLiteral("color"), color}});
    return stops;
}
