#pragma once

#include "support/QtTestLoop.h"

#include <QTest>
#include <QWindow>

#include <chrono>

namespace testsupport {

// A key held down on `window` as the X server delivers it: the press, a pause
// as long as the keyboard's repeat delay, then `repeats` auto-repeats (each a
// release and a press, both marked auto-repeated), then the real release. The
// pause lets what the first press opened (an alert) show and take the focus
// before the repeats come, as it does for a person holding the key.
inline void holdKey(QWindow& window, Qt::Key key, int repeats = 12,
                    std::chrono::milliseconds repeatDelay = std::chrono::milliseconds(600))
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ")
                         : key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
                                                                          : QString();
    QTest::simulateEvent(&window, true, key, Qt::NoModifier, text, false);
    processEventsFor(repeatDelay);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        QTest::simulateEvent(&window, false, key, Qt::NoModifier, text, true);
        QTest::simulateEvent(&window, true, key, Qt::NoModifier, text, true);
        processEventsFor(std::chrono::milliseconds(40));
    }
    QTest::simulateEvent(&window, false, key, Qt::NoModifier, text, false);
    processEventsFor(std::chrono::milliseconds(50));
}

} // namespace testsupport
