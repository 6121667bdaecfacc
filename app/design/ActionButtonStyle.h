#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The nine size styles of the action button; the four ending in Shadow add a
// drop shadow and a green glow behind the panel.
class ActionButtonStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ActionButtonStyle only names styles")

public:
    enum Value { Cta, CtaShadow, Normal, NormalShadow, Compact, CompactShadow, Card, Feature, FeatureShadow };
    Q_ENUM(Value)
};
