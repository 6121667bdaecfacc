#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A filled rectangle with continuous corners (see ContinuousCorners), with an
// optional hairline border inside its edge.
class ContinuousRectangle : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // Fill colour; transparent for none.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    // Corner radius.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    // Border colour; transparent for none.
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY appearanceChanged)
    // Border width, drawn inside the edge.
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY appearanceChanged)

public:
    explicit ContinuousRectangle(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);

signals:
    void appearanceChanged();

private:
    template<typename T>
    void assign(T& field, const T& value);

    QColor m_color = Qt::white;
    double m_radius = 0;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 1;
};
