#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The popover's own pictures, one SVG per asset name in assets/.
class PopoverAssets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QUrl image(const QString& name)
    {
        return QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Popover/assets/") + name + QStringLiteral(".svg"));
    }
};
