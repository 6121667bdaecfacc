#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One stroked circle of a progress ring, trimmed from its start to `progress`
// of the way round, clockwise from `startAngle`. With gradient stops it is
// stroked with an angular gradient that turns with the arc (stop 0 at the
// start, spanning the whole circle); otherwise with `color`.
class RingArc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // Fraction of the circle drawn, 0 to 1.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY appearanceChanged)
    // Stroke width; the circle sits inside the item by half of it.
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY appearanceChanged)
    // Degrees clockwise from 3 o'clock where the arc starts.
    Q_PROPERTY(double startAngle READ startAngle WRITE setStartAngle NOTIFY appearanceChanged)
    // Qt.FlatCap, Qt.RoundCap or Qt.SquareCap.
    Q_PROPERTY(int lineCap READ lineCap WRITE setLineCap NOTIFY appearanceChanged)
    // Qt.MiterJoin, Qt.RoundJoin or Qt.BevelJoin.
    Q_PROPERTY(int lineJoin READ lineJoin WRITE setLineJoin NOTIFY appearanceChanged)
    // Solid stroke colour, used when there are no gradient stops.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    // Angular gradient as [{position, color}]; empty for a solid stroke.
    Q_PROPERTY(QVariantList gradientStops READ gradientStops WRITE setGradientStops NOTIFY appearanceChanged)
    // Room left around the circle, so that a blur of the stroke is not cut off.
    Q_PROPERTY(double padding READ padding WRITE setPadding NOTIFY appearanceChanged)

public:
    explicit RingArc(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double progress() const { return m_progress; }
    void setProgress(double progress);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    double startAngle() const { return m_startAngle; }
    void setStartAngle(double angle);
    int lineCap() const { return m_lineCap; }
    void setLineCap(int cap);
    int lineJoin() const { return m_lineJoin; }
    void setLineJoin(int join);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QVariantList gradientStops() const { return m_gradientStops; }
    void setGradientStops(const QVariantList& stops);
    double padding() const { return m_padding; }
    void setPadding(double padding);

signals:
    void appearanceChanged();

private:
    template<typename T>
    void assign(T& field, const T& value);
    QBrush strokeBrush(const QPointF& centre) const;

    double m_progress = 1;
    double m_lineWidth = 5;
    double m_startAngle = -90;
    int m_lineCap = Qt::RoundCap;
    int m_lineJoin = Qt::RoundJoin;
    QColor m_color = Qt::white;
    QVariantList m_gradientStops;
    double m_padding = 0;
};
