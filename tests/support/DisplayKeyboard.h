#pragma once

#include <QPointer>
#include <QString>
#include <QWindow>

#include <chrono>

namespace testsupport {

// How a display delivers the auto-repeats of a key held down.
enum class RepeatShape {
    // Each repeat a release and a press that carry one timestamp, neither
    // marked auto-repeated, the release handled before the press arrives:
    // what Qt's X11 plugin passes on when the press is not yet queued as it
    // reads the release, which on a busy machine is most of the time.
    UnmarkedPairs,
    // Presses alone, none marked, and one release at the end: the X server
    // with XKB's detectable auto-repeat asked for.
    PressesOnly,
};

// The keyboard of a display, typing into `window` as the platform plugin
// does: every key goes through Qt's window-system queue with the display's
// timestamp and the key's X key code and symbol, and is handled from there
// as the plugin's events are. Unlike QTest's keys, which name no physical
// key and carry whatever timestamp the moment gives, these say which key
// was pressed and when, as the events an application gets from X11 do.
//
// Keys known: Return, keypad Enter (Qt::Key_Enter), Space, Escape, Tab and
// the letters A to Z (typed in lower case).
class DisplayKeyboard {
public:
    explicit DisplayKeyboard(QWindow& window);

    // A person's press or release of `key`, at the display's time now.
    void press(Qt::Key key);
    void release(Qt::Key key);
    // A press and a release.
    void click(Qt::Key key);

    // `key` held down: the press, a pause as long as the keyboard's repeat
    // delay (what the press opened shows and takes the focus meanwhile),
    // `repeats` auto-repeats delivered in `shape`, then the release.
    void hold(Qt::Key key, RepeatShape shape, int repeats = 12,
              std::chrono::milliseconds repeatDelay = std::chrono::milliseconds(600));

    // One auto-repeat of `key`, which is down, in `shape`.
    void repeat(Qt::Key key, RepeatShape shape);

    // Tells Qt that the application lost the keyboard to another program's
    // window, as the platform does on a focus change, or that `window` has it
    // back. Keys pressed or released meanwhile reach another program.
    void loseFocusToAnotherProgram();
    void regainFocus();

private:
    void deliver(bool press, Qt::Key key, unsigned long timestamp);
    unsigned long now();

    QPointer<QWindow> m_window;
    unsigned long m_lastTimestamp = 0;
};

} // namespace testsupport
