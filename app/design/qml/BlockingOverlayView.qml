import QtQuick
import Vuruvizid.Design

// Covers its parent while the application waits for something it cannot go on
// without: the area is dimmed and takes every click, and a small frosted card
// shows an optional spinner, the title and "Cancel". The screen decides when
// it shows; the overlay only reports the cancel request.
Item {
    id: root

    property string title
    property bool isLoading: false
    // Pointer over the cancel button; settable for previews.
    property alias cancelHovered: cancelButton.isHovered

    signal cancelRequested()

    anchors.fill: parent

    // The window background of the dark appearance, at 0.4.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.196, 0.196, 0.196, 0.4)
    }
    // Nothing beneath the overlay can be clicked, hovered or scrolled.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: card
        anchors.centerIn: parent
        width: Math.min(320, column.implicitWidth + 60)
        height: column.implicitHeight + 60

        RectangularGlowEffect {
            anchors.fill: parent
            glowRadius: 12
            spread: 0
            cornerRadius: 12 + glowRadius
            color: Qt.rgba(0, 0, 0, 0.33)
        }
        VisualEffectView {
            anchors.fill: parent
            material: VisualEffectMaterial.Popover
            radius: 12
        }

        Column {
            id: column
            anchors.centerIn: parent
            width: Math.min(implicitWidth, 320 - 60)
            spacing: 20

            Item {
                visible: root.isLoading
                width: 32 * 1.5
                height: 32 * 1.5
                anchors.horizontalCenter: parent.horizontalCenter
                GradientProgressRing {
                    anchors.centerIn: parent
                    progress: 0.3
                    ringStyle: GradientProgressRingPresets.style(32 * 1.5, 4)
                    spin: root.isLoading && root.visible
                    spinPeriod: 1
                }
            }
            Text {
                width: Math.min(implicitWidth, 320 - 60)
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.title
                font: DSFont.font(13, DSFontWeight.Bold)
                color: Qt.rgba(1, 1, 1, 0.85)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: cancelButton.implicitWidth + 48
                implicitHeight: cancelButton.implicitHeight + 16
                width: implicitWidth
                height: implicitHeight
                BlockingOverlayCancelButton {
                    id: cancelButton
                    anchors.centerIn: parent
                    width: implicitWidth
                    height: implicitHeight
                    onCancelRequested: root.cancelRequested()
                }
            }
        }
    }
}
