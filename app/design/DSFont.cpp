/*
 * Resolves the font, line spacing and truncation mode of a text. The static methods hold the
 * rules, and the Q_INVOKABLE wrappers convert QML's loosely typed arguments through
 * optionalNumber, which treats undefined, null, non-numeric and NaN values as absent options.
 */
#include "design/DSFont.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

std::optional<double> optionalNumber(const QVariant& value)
{
    // Undefined and null both count as absent, while a present 0 stays a real value.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Strings that do not parse as numbers and NaN are treated as absent too, so a bad option
    // falls back to its default rather than producing a zero.
    if (!ok || std::isnan(number))
        return std::nullopt;
    return number;
}

} // namespace

DSFont::DSFont(QObject* parent)
    : QObject(parent)
{
}

QString DSFont::family()
{
    return QStringLiteral("Inter");
}

QFont DSFont::systemFont(double pixelSize, QFont::Weight weight)
{
    QFont font(family());
    // The size is rounded to a whole pixel (13.5 gives 14) and raised to at least 1, so a size of
    // zero or below still yields a usable 1-pixel font.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont DSFont::headingFont(Heading heading)
{
    switch (heading) {
    case Heading::XxLarge: return systemFont(34, QFont::Bold);
    case Heading::XLarge: return systemFont(30, QFont::Bold);
    case Heading::Large: return systemFont(24, QFont::Bold);
    case Heading::Medium: return systemFont(20, QFont::DemiBold);
    case Heading::Small: return systemFont(17, QFont::DemiBold);
    case Heading::XSmall: return systemFont(14, QFont::Medium);
    case Heading::XxSmall: break;
    }
    // XxSmall and any out-of-range heading both land on the body font: 13 pixels, regular.
    return systemFont(13, QFont::Normal);
}

QFont DSFont::resolvedFont(std::optional<double> fontSize, std::optional<Heading> style,
                           std::optional<QFont::Weight> weight)
{
    // With an explicit size the style is dropped entirely, and the weight defaults to regular
    // rather than the heading's weight.
    if (fontSize)
        return systemFont(*fontSize, weight.value_or(QFont::Normal));
    if (style) {
        QFont font = headingFont(*style);
        if (weight)
            font.setWeight(*weight);
        return font;
    }
    return systemFont(bodySize);
}

double DSFont::lineSpacing(std::optional<double> lineHeight, std::optional<double> fontSize,
                           std::optional<double> explicitSpacing)
{
    if (lineHeight && fontSize) {
        // A line height of 20 at size 13 adds 7 pixels between lines; a line height of 10 at size
        // 13 adds 0. The NaN check covers infinite inputs, whose difference is NaN.
        const double spacing = *lineHeight - *fontSize;
        return std::isnan(spacing) || spacing < 0 ? 0 : spacing;
    }
    return explicitSpacing.value_or(0);
}

DSFont::Truncation DSFont::truncation(Truncation requested, std::optional<double> middleIfWiderThan,
                                      double containerWidth)
{
    if (middleIfWiderThan && containerWidth > *middleIfWiderThan)
        return Truncation::Middle;
    return requested;
}

double DSFont::lineHeightFor(const QFont& font, double spacing)
{
    // A negative spacing is clamped to zero here, so a line is never shorter than the font's own
    // line height.
    return QFontMetricsF(font).height() + std::max(0.0, spacing);
}

QFont DSFont::resolve(const QVariant& fontSize, const QVariant& style, const QVariant& weight) const
{
    std::optional<Heading> heading;
    if (const auto number = optionalNumber(style))
        heading = Heading(int(*number));
    std::optional<QFont::Weight> fontWeight;
    if (const auto number = optionalNumber(weight))
        fontWeight = QFont::Weight(int(*number));
    return resolvedFont(optionalNumber(fontSize), heading, fontWeight);
}

double DSFont::spacing(const QVariant& lineHeight, const QVariant& fontSize, const QVariant& explicitSpacing) const
{
    return lineSpacing(optionalNumber(lineHeight), optionalNumber(fontSize), optionalNumber(explicitSpacing));
}

int DSFont::truncationFor(int requested, const QVariant& middleIfWiderThan, double containerWidth) const
{
    return int(truncation(Truncation(requested), optionalNumber(middleIfWiderThan), containerWidth));
}
