#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The platform's font weights by name, for QML (DSFontWeight.Medium); the
// values are QFont's own, so a weight passes straight into a font.
class DSFontWeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DSFontWeight only names weights")

public:
    enum Value {
        Ultralight = QFont::Thin, Thin = QFont::ExtraLight, Light = QFont::Light,
        Regular = QFont::Normal, Medium = QFont::Medium, Semibold = QFont::DemiBold,
        Bold = QFont::Bold, Heavy = QFont::ExtraBold, Black = QFont::Black,
    };
    Q_ENUM(Value)
};
