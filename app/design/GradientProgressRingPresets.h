#pragma once

#include "design/GradientProgressRingStyle.h"
#include "design/GradientProgressRingTheme.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The standard ring theme, the three ready-made rings and the ring's rules.
class GradientProgressRingPresets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Track #004D45, gradient #00F6FF to #00FFBC, glow #00FFBC at 0.55, blur 2.5.
    Q_PROPERTY(GradientProgressRingTheme standardTheme READ standardTheme CONSTANT)
    // 100 points, line 5: the account screens.
    Q_PROPERTY(GradientProgressRingStyle preset100 READ preset100 CONSTANT)
    // 156 points, line 5: the cleanup and performance pages.
    Q_PROPERTY(GradientProgressRingStyle preset156 READ preset156 CONSTANT)
    // 235 points, line 4: the dashboard.
    Q_PROPERTY(GradientProgressRingStyle preset235 READ preset235 CONSTANT)

public:
    struct Preset {
        GradientProgressRingStyle style;
        GradientProgressRingTheme theme;
    };

    static constexpr double minimumSpinPeriod = 0.1;

    explicit GradientProgressRingPresets(QObject* parent = nullptr);

    static const GradientProgressRingTheme& standard();
    static const Preset& ring100();
    static const Preset& ring156();
    static const Preset& ring235();
    // Absent means the full circle; anything outside 0...1 is pulled in.
    static double clampedProgress(std::optional<double> progress);
    // Seconds per turn; never below the minimum, so 0 or less still turns.
    static double spinPeriod(double requested);

    GradientProgressRingTheme standardTheme() const { return standard(); }
    GradientProgressRingStyle preset100() const { return ring100().style; }
    GradientProgressRingStyle preset156() const { return ring156().style; }
    GradientProgressRingStyle preset235() const { return ring235().style; }

    Q_INVOKABLE GradientProgressRingStyle style(double size, double lineWidth, double startAngle = -90,
                                                int lineCap = Qt::RoundCap, int lineJoin = Qt::RoundJoin) const;
    Q_INVOKABLE double clamp(const QVariant& progress) const;
    Q_INVOKABLE double spinPeriodFor(double requested) const { return spinPeriod(requested); }
};
