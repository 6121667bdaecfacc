/*
 * The standard theme and each preset are built once, on first use, and returned by reference; the
 * QML singleton's properties and invokables wrap these static rules. clampedProgress reads no
 * value as a full circle and pulls the rest into 0 to 1; spinPeriod keeps a turn from lasting
 * under minimumSpinPeriod.
 */
#include "design/GradientProgressRingPresets.h"

#include "design/DSColor.h"

#include <algorithm>
#include <cmath>

namespace {

GradientProgressRingPresets::Preset makePreset(double size, double lineWidth)
{
    // Each preset starts at -90 degrees (12 o'clock), with round cap and join, and shares the
    // standard theme.
    return {GradientProgressRingStyle{size, lineWidth, -90, Qt::RoundCap, Qt::RoundJoin},
            GradientProgressRingPresets::standard()};
}

} // namespace

GradientProgressRingPresets::GradientProgressRingPresets(QObject* parent)
    : QObject(parent)
{
}

const GradientProgressRingTheme& GradientProgressRingPresets::standard()
{
    static const GradientProgressRingTheme theme{
        DSColor::fromHex("#004D45"),
        {{0.0, DSColor::fromHex("#00F6FF")}, {1.0, DSColor::fromHex("#00FFBC")}},
        DSColor::fromHex("#00FFBC"),
        0.55,
        2.5,
    };
    return theme;
}

const GradientProgressRingPresets::Preset& GradientProgressRingPresets::ring100()
{
    static const Preset preset = makePreset(100, 5);
    return preset;
}

const GradientProgressRingPresets::Preset& GradientProgressRingPresets::ring156()
{
    static const Preset preset = makePreset(156, 5);
    return preset;
}

const GradientProgressRingPresets::Preset& GradientProgressRingPresets::ring235()
{
    static const Preset preset = makePreset(235, 4);
    return preset;
}

double GradientProgressRingPresets::clampedProgress(std::optional<double> progress)
{
    if (!progress)
        return 1;
    // NaN, and anything at or below 0, draws no arc; 1.5 becomes 1.
    if (std::isnan(*progress) || *progress <= 0)
        return 0;
    return std::min(*progress, 1.0);
}

double GradientProgressRingPresets::spinPeriod(double requested)
{
    // NaN gives the minimum too; 0 or -2 becomes 0.1 seconds.
    return std::isnan(requested) ? minimumSpinPeriod : std::max(requested, minimumSpinPeriod);
}

GradientProgressRingStyle GradientProgressRingPresets::style(double size, double lineWidth, double startAngle,
                                                             int lineCap, int lineJoin) const
{
    return {size, lineWidth, startAngle, lineCap, lineJoin};
}

double GradientProgressRingPresets::clamp(const QVariant& progress) const
{
    // An undefined or null value from QML is the absent case, a full circle; a string that is not
    // a number converts to 0.
    if (!progress.isValid() || progress.isNull())
        return clampedProgress(std::nullopt);
    return clampedProgress(progress.toDouble());
}
