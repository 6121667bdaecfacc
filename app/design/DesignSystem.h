#pragma once

class QQmlEngine;

// Makes the design system available to a QML engine: the module's import path
// (its files live under qrc:/qt/qml), Inter as the application's font, and
// one press for each key held down, however the platform marks its repeats
// (KeyHoldTracker), which the controls' keyboard rules stand on.
//
// A program links vuruvizid_design, calls prepareEngine() on its engine before
// loading anything, and imports Vuruvizid.Design in QML. Calling it is also what
// keeps the module's static plugin linked in.
class DesignSystem {
public:
    static void prepareEngine(QQmlEngine& engine);
    static void applyApplicationFont();
};
