#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The role of an alert's button, as the platform's alerts name them: a
// default action, the cancel action, or an action that destroys something.
class AlertButtonRole : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AlertButtonRole only names roles")

public:
    enum Value { Default, Cancel, Destructive };
    Q_ENUM(Value)
};
