#pragma once

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Colours of a progress ring; two themes are equal when all fields are.
struct GradientProgressRingTheme {
    Q_GADGET
    QML_VALUE_TYPE(gradientProgressRingTheme)

    // Colour of the full-circle track.
    Q_PROPERTY(QColor trackColor MEMBER trackColor)
    // The arc's angular gradient as [{position, color}].
    Q_PROPERTY(QVariantList gradientStops READ gradientStopsVariant)
    // Colour of the glow arc.
    Q_PROPERTY(QColor glowColor MEMBER glowColor)
    // Opacity factor applied to the glow colour.
    Q_PROPERTY(double glowOpacity MEMBER glowOpacity)
    // Blur radius of the glow arc.
    Q_PROPERTY(double glowBlur MEMBER glowBlur)

public:
    QColor trackColor;
    QGradientStops gradientStops;
    QColor glowColor;
    double glowOpacity = 0;
    double glowBlur = 0;

    QVariantList gradientStopsVariant() const;
    bool operator==(const GradientProgressRingTheme&) const = default;
};
