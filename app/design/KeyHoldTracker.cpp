/*
 * Every key event a window of the application receives passes through the filter, which keeps, per
 * scan code, whether the key is down and when it last came up. Releases are only recorded and
 * passed on. A press judged a repeat but not marked as one is stopped and a marked copy is sent to
 * the same window. The table is emptied whenever the focus window changes.
 */
#include "design/KeyHoldTracker.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

void KeyHoldTracker::install()
{
    // One per application object: a test program may make a new one.
    static QPointer<KeyHoldTracker> installed;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // `installed` is a QPointer, so it reads null once the tracker has died with its application
    // object, and a later application gets its own; with no QGuiApplication nothing is installed.
    if (installed || !application)
        return;
    installed = new KeyHoldTracker(application);
    application->installEventFilter(installed);
    connect(application, &QGuiApplication::focusWindowChanged, installed, &KeyHoldTracker::forgetKeysDown);
    // The answer is not needed: without the flag the timestamp rule still catches each release and
    // press pair.
    requestDetectableAutoRepeat();
}

KeyHoldTracker::KeyHoldTracker(QObject* parent)
    : QObject(parent)
{
}

bool KeyHoldTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // A window's key event is what the platform delivered; the same event
    // then goes on to the window's items, already judged.
    if (!watched->isWindowType())
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.nativeScanCode() == 0)
        return false;
    if (event->type() == QEvent::KeyRelease) {
        noteRelease(key);
        return false;
    }
    // pressRepeatsAHeldKey runs before isAutoRepeat so that every press, marked or not, notes its
    // key as down.
    if (!pressRepeatsAHeldKey(key) || key.isAutoRepeat())
        return false;
    // The marked copy passes this filter again: it finds its key down but is marked, so it goes
    // on; the unmarked press then reports whatever the window did with the copy.
    event->setAccepted(redeliverAsRepeat(watched, key));
    return true;
}

bool KeyHoldTracker::pressRepeatsAHeldKey(const QKeyEvent& press)
{
    KeyState& state = m_keys[press.nativeScanCode()];
    // With a release at 5000 and a press at 5000 the press repeats; a press at 5020 does not. A
    // releasedAt of 0 means no release is recorded.
    const bool repeats = state.down || (state.releasedAt != 0 && state.releasedAt == press.timestamp());
    // Clearing releasedAt lets only the release just before a press match its timestamp.
    state = KeyState{true, 0};
    return repeats;
}

void KeyHoldTracker::noteRelease(const QKeyEvent& release)
{
    m_keys[release.nativeScanCode()] = KeyState{false, release.timestamp()};
}

bool KeyHoldTracker::redeliverAsRepeat(QObject* window, const QKeyEvent& press)
{
    QKeyEvent repeat(press.type(), press.key(), press.modifiers(), press.nativeScanCode(), press.nativeVirtualKey(),
                     press.nativeModifiers(), press.text(), /*autorep*/ true, static_cast<quint16>(press.count()),
                     press.device());
    // The copy keeps the press's time rather than one of its own.
    repeat.setTimestamp(press.timestamp());
    QCoreApplication::sendEvent(window, &repeat);
    return repeat.isAccepted();
}

void KeyHoldTracker::forgetKeysDown()
{
    m_keys.clear();
}
