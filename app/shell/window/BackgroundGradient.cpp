#include "shell/window/BackgroundGradient.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A colour with its components multiplied by its alpha, in floating point, so
// that stops and layers mix as the painter mixes them.
struct Premultiplied {
    std::array<double, 4> rgba{};

    static Premultiplied of(const QColor& color)
    {
        const double alpha = color.alphaF();
        return {{color.redF() * alpha, color.greenF() * alpha, color.blueF() * alpha, alpha}};
    }
    Premultiplied mixedWith(const Premultiplied& other, double share) const
    {
        Premultiplied result;
        for (size_t i = 0; i < rgba.size(); ++i)
            result.rgba[i] = rgba[i] + (other.rgba[i] - rgba[i]) * share;
        return result;
    }
    // This colour laid over `below` ("source over").
    Premultiplied over(const Premultiplied& below) const
    {
        Premultiplied result;
        for (size_t i = 0; i < rgba.size(); ++i)
            result.rgba[i] = rgba[i] + below.rgba[i] * (1 - rgba[3]);
        return result;
    }
    QColor toColor() const
    {
        const double alpha = rgba[3];
        if (alpha <= 0)
            return QColor::fromRgbF(0, 0, 0, 0);
        return QColor::fromRgbF(float(rgba[0] / alpha), float(rgba[1] / alpha), float(rgba[2] / alpha), float(alpha));
    }
};

// The colour of `stops` at `position`, padded with the end stops beyond them.
Premultiplied colorOf(const QGradientStops& stops, double position)
{
    if (stops.isEmpty())
        return {};
    if (position <= stops.first().first)
        return Premultiplied::of(stops.first().second);
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const auto& [end, endColor] = stops[i];
        if (position > end)
            continue;
        const auto& [start, startColor] = stops[i - 1];
        const double share = end > start ? (position - start) / (end - start) : 1;
        return Premultiplied::of(startColor).mixedWith(Premultiplied::of(endColor), share);
    }
    return Premultiplied::of(stops.last().second);
}

QColor withAlpha(const char* name, double alpha)
{
    QColor color(name);
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

BackgroundGradient BackgroundGradient::named(QStringView name)
{
    using Shape = Layer::Shape;
    BackgroundGradient background;
    if (name == u"background_dashboard") {
        // A teal glow above and right of the middle, darkening to the edges,
        // and a green one rising from the bottom left corner.
        background.m_layers = {
            {Shape::radial, {0.62, 0.38}, {}, 0.7,
             {{0, QColor("#0E4B52")}, {0.55, QColor("#082A33")}, {1, QColor("#050F16")}}},
            {Shape::radial, {0.15, 0.95}, {}, 0.5,
             {{0, withAlpha("#0B5C4A", 0.55)}, {1, withAlpha("#0B5C4A", 0)}}},
        };
        return background;
    }
    // Dark blue-green from the top left to the bottom right, lit at the top right.
    background.m_layers = {
        {Shape::linear, {0, 0}, {1, 1}, 0, {{0, QColor("#07202A")}, {1, QColor("#040B11")}}},
        {Shape::radial, {0.75, 0.2}, {}, 0.6, {{0, withAlpha("#0C3E47", 0.8)}, {1, withAlpha("#0C3E47", 0)}}},
    };
    return background;
}

double BackgroundGradient::Layer::positionAt(QPointF point) const
{
    if (shape == Shape::radial)
        return std::hypot(point.x() - start.x(), point.y() - start.y()) / radius;
    const QPointF along = end - start;
    const double length = QPointF::dotProduct(along, along);
    return length > 0 ? QPointF::dotProduct(point - start, along) / length : 0;
}

QColor BackgroundGradient::colorAt(QPointF point) const
{
    Premultiplied result;
    for (const Layer& layer : m_layers)
        result = colorOf(layer.stops, layer.positionAt(point)).over(result);
    return result.toColor();
}
