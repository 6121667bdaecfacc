#pragma once

#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A continuous-cornered rectangle's hairline stroked with a linear gradient (Qt's own
// Rectangle border takes only one colour). The stroke is centred on a path
// inset by half the line width, so it stays inside the item.
class GradientBorder : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // Corner radius of the rectangle, before the inset.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    // Stroke width.
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY appearanceChanged)
    // { stops: [{position, color}], start: point, end: point } in unit coordinates (see DSColor).
    Q_PROPERTY(QVariantMap gradient READ gradient WRITE setGradient NOTIFY appearanceChanged)

public:
    explicit GradientBorder(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double radius() const { return m_radius; }
    void setRadius(double radius);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    QVariantMap gradient() const { return m_gradient; }
    void setGradient(const QVariantMap& gradient);

signals:
    void appearanceChanged();

private:
    double m_radius = 16;
    double m_lineWidth = 1;
    QVariantMap m_gradient;
};
