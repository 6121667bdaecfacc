#include "support/DisplayKeyboard.h"

#include "support/QtTestLoop.h"

#include <QElapsedTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

namespace {

// What X11 says of a key: its key code (evdev's, as Xvfb and Xorg number
// them), its symbol, and the Qt key, modifiers and text it stands for.
struct KeyOnDisplay {
    quint32 keyCode = 0;
    quint32 keySym = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

KeyOnDisplay onDisplay(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return: return {36, 0xff0d, Qt::NoModifier, QStringLiteral("\r")};
    case Qt::Key_Enter: return {104, 0xff8d, Qt::KeypadModifier, QStringLiteral("\r")};
    case Qt::Key_Space: return {65, 0x20, Qt::NoModifier, QStringLiteral(" ")};
    case Qt::Key_Escape: return {9, 0xff1b, Qt::NoModifier, QStringLiteral("\x1b")};
    case Qt::Key_Tab: return {23, 0xff09, Qt::NoModifier, QStringLiteral("\t")};
    default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // The letters' key codes, row by row of a QWERTY keyboard.
        static const quint32 codes[26] = {38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                          57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
        const char letter = char('a' + (key - Qt::Key_A));
        return {codes[key - Qt::Key_A], quint32(letter), Qt::NoModifier, QString(QChar::fromLatin1(letter))};
    }
    ADD_FAILURE() << "the display keyboard has no key " << key;
    return {};
}

// The display's clock, in milliseconds, as X11 timestamps its events.
unsigned long displayClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return 1'000'000 + static_cast<unsigned long>(clock.elapsed());
}

} // namespace

DisplayKeyboard::DisplayKeyboard(QWindow& window)
    : m_window(&window)
{
}

unsigned long DisplayKeyboard::now()
{
    // Two events of a person's hand are never in the same millisecond.
    m_lastTimestamp = std::max(m_lastTimestamp + 1, displayClock());
    return m_lastTimestamp;
}

void DisplayKeyboard::deliver(bool press, Qt::Key key, unsigned long timestamp)
{
    if (!m_window)
        return;
    const KeyOnDisplay display = onDisplay(key);
    QWindowSystemInterface::handleExtendedKeyEvent(m_window, timestamp, press ? QEvent::KeyPress : QEvent::KeyRelease,
                                                   key, display.modifiers, display.keyCode, display.keySym,
                                                   /*nativeModifiers*/ 0, display.text);
    QWindowSystemInterface::flushWindowSystemEvents();
}

void DisplayKeyboard::press(Qt::Key key)
{
    deliver(true, key, now());
    processEventsFor(std::chrono::milliseconds(20));
}

void DisplayKeyboard::release(Qt::Key key)
{
    deliver(false, key, now());
    processEventsFor(std::chrono::milliseconds(20));
}

void DisplayKeyboard::click(Qt::Key key)
{
    press(key);
    release(key);
}

void DisplayKeyboard::repeat(Qt::Key key, RepeatShape shape)
{
    const unsigned long timestamp = now();
    if (shape == RepeatShape::UnmarkedPairs) {
        deliver(false, key, timestamp);
        // The press is not yet in the queue: what the release set off (an
        // alert opening and taking the focus) happens first.
        processEventsFor(std::chrono::milliseconds(15));
    }
    deliver(true, key, timestamp);
    processEventsFor(std::chrono::milliseconds(25));
}

void DisplayKeyboard::hold(Qt::Key key, RepeatShape shape, int repeats, std::chrono::milliseconds repeatDelay)
{
    deliver(true, key, now());
    processEventsFor(repeatDelay);
    for (int count = 0; count < repeats; ++count)
        repeat(key, shape);
    release(key);
    processEventsFor(std::chrono::milliseconds(30));
}

void DisplayKeyboard::loseFocusToAnotherProgram()
{
    QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
    QWindowSystemInterface::flushWindowSystemEvents();
    processEventsFor(std::chrono::milliseconds(20));
}

void DisplayKeyboard::regainFocus()
{
    if (!m_window)
        return;
    QWindowSystemInterface::handleWindowActivated(m_window, Qt::ActiveWindowFocusReason);
    QWindowSystemInterface::flushWindowSystemEvents();
    processEventsFor(std::chrono::milliseconds(20));
}

} // namespace testsupport
