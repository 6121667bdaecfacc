#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the action button's owner is doing; only Normal accepts clicks, hover and press.
class ActionButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ActionButtonState only names states")

public:
    enum Value { Disabled, Normal, InProgress };
    Q_ENUM(Value)
};
