/*
 * Turns the stored points into an SVG path string: each point becomes a box coordinate from its
 * age and percent, then each consecutive pair is joined by a cubic Bézier segment whose control
 * points come from the neighbouring samples.
 */
#include "popover/CPUHistoryStore.h"

#include <QPointF>

#include <vector>

namespace {

// Two fixed decimals keep each coordinate short and unaffected by the user's locale.
QString number(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QString CPUHistoryStore::chartPath(Series series, double width, double height) const
{
    if (m_points.empty() || width <= 0 || height <= 0)
        return {};
    const auto now = m_now();
    const double windowSeconds = std::chrono::duration<double>(m_window).count();
    std::vector<QPointF> samples;
    samples.reserve(m_points.size());
    for (const CPUPoint& point : m_points) {
        const double age = std::chrono::duration<double>(now - point.time).count();
        const int value = series == SystemSeries ? point.system : point.user;
        // With a 60 s window and a width of 300, a point 15 s old lands at x 225; 40 % in a height
        // of 100 lands at y 60, because y grows downwards.
        samples.emplace_back(width * (1.0 - age / windowSeconds), height * (1.0 - value / 100.0));
    }
    QString path = QStringLiteral("M %1 %2").arg(number(samples[0].x()), number(samples[0].y()));
    // A Catmull-Rom curve with tension 0.5 as cubic segments: it passes through
    // every sample, and the end points repeat themselves as neighbours.
    for (size_t index = 0; index + 1 < samples.size(); ++index) {
        const QPointF p0 = samples[index == 0 ? 0 : index - 1];
        const QPointF p1 = samples[index];
        const QPointF p2 = samples[index + 1];
        const QPointF p3 = samples[std::min(index + 2, samples.size() - 1)];
        // Each tangent is (next − previous) / 2, and a Bézier control point sits a third of it
        // away, hence / 6; in the first segment p0 is p1 itself.
        const QPointF c1 = p1 + (p2 - p0) / 6.0;
        const QPointF c2 = p2 - (p3 - p1) / 6.0;
        path += QStringLiteral(" C %1 %2 %3 %4 %5 %6")
                    .arg(number(c1.x()), number(c1.y()), number(c2.x()), number(c2.y()), number(p2.x()), number(p2.y()));
    }
    return path;
}
