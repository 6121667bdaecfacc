#pragma once

class QQmlEngine;

// Makes the design system available to a QML engine: the module's import path
// (its files live under qrc:/qt/qml) and Inter as the application's font.
class DesignSystem {
public:
    static void prepareEngine(QQmlEngine& engine);
    static void applyApplicationFont();
};
