#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The split of a formatted figure into number and unit, for the views that
// draw the two in different sizes.
class CleanupFigures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // {number, unit} of splitValueAndUnit().
    Q_INVOKABLE QVariantMap split(const QString& value) const;
};
