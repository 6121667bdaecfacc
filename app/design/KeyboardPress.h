#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// How every control a person presses answers the keyboard: it takes its turn
// in the Tab chain while `enabled`, and Space, Return or Enter press it, as
// `activated`. A key acts on its release, and only when its press began on
// this control while it held the focus: a key held down on one button (its
// press opening an alert whose button takes the focus) never presses what the
// focus moved to, and the key's auto-repeats press nothing at all (the
// application's KeyHoldTracker marks every repeat as one, however the
// platform delivered it, so a hold begins one press at most). The keys
// are taken by the control whether or not it acts, so they never reach a
// default action of the page behind it.
//
//     Rectangle {
//         KeyboardPress.enabled: root.isEnabled
//         KeyboardPress.onActivated: root.clicked()
//     }
//
// While the control holds the focus, leaving the Tab chain waits for the focus
// to move on (Qt refuses it before, with a warning): a button pressed from the
// keyboard that turns disabled keeps the focus, and leaves the chain as the
// focus leaves it.
class KeyboardPress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(KeyboardPress)
    QML_UNCREATABLE("KeyboardPress is an attached property")

    // Whether the control is in the Tab chain and its keys press it.
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit KeyboardPress(QObject* parent = nullptr);

    static KeyboardPress* qmlAttachedProperties(QObject* object);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Whether `key` presses a control: Space, Return or Enter.
    static bool isPressingKey(int key);

signals:
    void enabledChanged();
    // A key pressed and released on the control while it was enabled.
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(const QKeyEvent& event);
    void updateTabStop();

    QPointer<QQuickItem> m_item;
    bool m_enabled = true;
    // The key whose press began on the control while it held the focus.
    int m_heldKey = 0;
};
