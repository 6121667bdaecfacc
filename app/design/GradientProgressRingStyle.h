#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Geometry of a progress ring; two styles are equal when all fields are.
struct GradientProgressRingStyle {
    Q_GADGET
    QML_VALUE_TYPE(gradientProgressRingStyle)

    // Width and height of the ring's square frame.
    Q_PROPERTY(double size MEMBER size)
    // Stroke width of track, arc and glow.
    Q_PROPERTY(double lineWidth MEMBER lineWidth)
    // Where the arc starts, in degrees clockwise from 3 o'clock.
    Q_PROPERTY(double startAngle MEMBER startAngle)
    // Qt.FlatCap (butt), Qt.RoundCap or Qt.SquareCap.
    Q_PROPERTY(int lineCap MEMBER lineCap)
    // Qt.MiterJoin, Qt.RoundJoin or Qt.BevelJoin.
    Q_PROPERTY(int lineJoin MEMBER lineJoin)

public:
    double size = 100;
    double lineWidth = 5;
    double startAngle = -90;
    int lineCap = Qt::RoundCap;
    int lineJoin = Qt::RoundJoin;

    bool operator==(const GradientProgressRingStyle&) const = default;
};
