#pragma once

#include <QObject>

#include <unordered_map>

class QKeyEvent;

// Tells a held key's auto-repeats from a person's presses for the whole
// application, however the platform marked them, so that one hold is one
// press to whatever skips repeats (KeyboardPress, a page's own Keys handler
// such as the terms sheet's Return) while a text field still types each
// repeat.
//
// An X server sends each auto-repeat as a release and a press of the key
// carrying one timestamp; Qt's X11 plugin marks the two as auto-repeated only
// when the press is already queued as it reads the release, and on a busy
// machine it often is not, so the pair arrives as a person's release and
// press. With XKB's detectable auto-repeat the server sends the presses alone.
// The tracker watches every key event the windows receive and takes a press
// of a key for a repeat when the key is still down (no release since its
// press), or when it follows the key's release with the same timestamp. Such
// a press, unmarked, is handed to its window again marked as auto-repeated,
// and the unmarked one goes no further.
//
// What it cannot know is the first release of an unmarked pair: when it comes
// the press is not yet there, so it reaches the window as a release. A
// control that acts on a key's release may act on it; the presses after it
// are repeats, which press nothing, and so the hold acts at most once. On
// X11 the application asks the server for detectable auto-repeat, which
// sends no release until the key comes up (see requestDetectableAutoRepeat).
//
// A key is known by its scan code; an event without one (typed by a test or
// an assistive tool) names no physical key and is passed on as it is. The
// keys down are forgotten when the keyboard moves to another window: a key
// released there is never seen here, and its next press must count.
class KeyHoldTracker : public QObject {
    Q_OBJECT

public:
    // Watches the keys of every window of the application; once however
    // often it is called. Asks for detectable auto-repeat on X11.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyHoldTracker(QObject* parent);

    // Whether `press` repeats a key held down, and notes the key as down.
    bool pressRepeatsAHeldKey(const QKeyEvent& press);
    void noteRelease(const QKeyEvent& release);
    // Hands `press` to `window` again, marked as an auto-repeat; answers
    // whether the window took it.
    static bool redeliverAsRepeat(QObject* window, const QKeyEvent& press);
    void forgetKeysDown();

    // Asks the X server, where the application runs on one, to send a held
    // key's repeats as presses alone; answers whether it agreed.
    static bool requestDetectableAutoRepeat();

    struct KeyState {
        bool down = false;
        // When the key last came up, while it is up.
        quint64 releasedAt = 0;
    };
    std::unordered_map<quint32, KeyState> m_keys;
};
