pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Review

// The review page's header: back button and title, the subtitle with the
// size of the selection, and the remove button, which shows the host's fix
// with a small ring while it runs.
Item {
    id: root

    property string title
    property string subtitle
    property int selectedCount: 0
    property string selectedSize
    property bool isFixing: false
    property real fixProgress: 0

    signal tapRemove()
    signal back()

    implicitHeight: Math.max(60, titles.implicitHeight)

    CleanupDetailsHeaderLook {
        id: look
        selectedCount: root.selectedCount
        isFixing: root.isFixing
        fixProgress: root.fixProgress
    }

    Column {
        id: titles
        anchors.left: parent.left
        anchors.top: parent.top
        spacing: 0
        Row {
            spacing: 10
            RootBackMiniButton {
                objectName: "reviewBackButton"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.back()
            }
            DSText {
                objectName: "reviewTitle"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.title
                fontWeight: DSFontWeight.Medium
                fontSize: 20
                colorRole: DSColor.Text90
                targetLineHeight: 40
            }
        }
        Row {
            x: 43
            spacing: 8
            transform: Translate { y: 4 }
            DSText {
                objectName: "reviewSubtitle"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.subtitle
                fontWeight: DSFontWeight.Regular
                fontSize: 15
                colorRole: DSColor.Text80
                targetLineHeight: 30
            }
            DSText {
                objectName: "reviewSelectedSize"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.selectedSize
                fontWeight: DSFontWeight.Regular
                fontSize: 15
                colorRole: DSColor.Warning
                targetLineHeight: 30
            }
        }
    }

    ActionButton {
        objectName: "reviewRemoveButton"
        anchors.right: parent.right
        anchors.top: parent.top
        title: look.removeTitle
        buttonState: look.buttonState
        style: look.buttonStyle
        customHeight: look.buttonHeight
        loader: look.showsRing ? ring : null
        onClicked: if (look.removes) root.tapRemove()
    }
    // The button makes the ring in its own place; the ids resolve in this file.
    Component {
        id: ring
        GradientProgressRing {
            progress: root.fixProgress
            ringStyle: GradientProgressRingPresets.style(24, 3)
            theme: GradientProgressRingPresets.standardTheme
            spin: look.ringSpins
            spinPeriod: 1
        }
    }
}
