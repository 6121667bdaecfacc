import QtQuick
import Vuruvizid.Design

// The base of every control a person presses: it takes its turn in the Tab
// chain, presses on Space, Return and Enter, and draws the focus ring while
// focused. Controls set `pressable` (a disabled control is skipped by Tab)
// and answer `keyboardPressed` as they answer a click.
Item {
    id: root

    property bool pressable: true
    property real focusRingRadius: 6

    signal keyboardPressed()

    activeFocusOnTab: pressable
    Keys.onSpacePressed: event => root.pressFromKeyboard(event)
    Keys.onReturnPressed: event => root.pressFromKeyboard(event)
    Keys.onEnterPressed: event => root.pressFromKeyboard(event)

    function pressFromKeyboard(event: KeyEvent) {
        event.accepted = root.pressable
        if (root.pressable)
            root.keyboardPressed()
    }

    FocusRing {
        control: root
        cornerRadius: root.focusRingRadius
    }
}
