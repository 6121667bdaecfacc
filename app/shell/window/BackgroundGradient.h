#pragma once

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QStringView>

#include <vector>

// One of the main window's backgrounds: soft gradients over the whole window,
// the first opaque, each next one laid over those before it. Positions are in
// unit coordinates of the window ((0, 0) top left, (1, 1) bottom right), so a
// radial gradient stretches into an ellipse with the window, as it does in
// the designers' pictures (tests/shell/backgrounds/).
class BackgroundGradient {
public:
    // The background a route names ("background_dashboard" on the dashboard's
    // home, "background_action" elsewhere); the action one for an unknown name.
    static BackgroundGradient named(QStringView name);

    // The colour at `point` (unit coordinates), every layer composed; opaque
    // when the first layer is.
    QColor colorAt(QPointF point) const;

private:
    struct Layer {
        enum class Shape { linear, radial };
        Shape shape;
        // Linear: from the start point (position 0) to the end point (1).
        // Radial: from the centre (0) to `radius` away from it (1).
        QPointF start;
        QPointF end;
        double radius = 0;
        QGradientStops stops;

        double positionAt(QPointF point) const;
    };

    std::vector<Layer> m_layers;
};
