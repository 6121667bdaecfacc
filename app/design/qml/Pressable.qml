import QtQuick
import Vuruvizid.Design

// The base of every control a person presses: it takes its turn in the Tab
// chain, presses on Space, Return and Enter (KeyboardPress: on the key's
// release, never on an auto-repeat), and draws the focus ring while focused.
// Controls set `pressable` (a disabled control is skipped by Tab) and answer
// `keyboardPressed` as they answer a click.
Item {
    id: root

    property bool pressable: true
    property real focusRingRadius: 6

    signal keyboardPressed()

    KeyboardPress.enabled: root.pressable
    KeyboardPress.onActivated: root.keyboardPressed()

    FocusRing {
        control: root
        cornerRadius: root.focusRingRadius
    }
}
