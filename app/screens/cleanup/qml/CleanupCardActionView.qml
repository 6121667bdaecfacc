import QtQuick
import Qt5Compat.GraphicalEffects
import Vuruvizid.Design
import Vuruvizid.Cleanup

// The large card on the left: the ring with the state's picture in it, the
// headline figure under it and, while nothing runs, the last scan's date.
Item {
    id: card

    required property CleanupCardActionViewModel model

    width: 290
    height: 430

    Component.onCompleted: card.model.requestDiskSpace()

    Item {
        id: background
        anchors.fill: parent
        visible: false

        Image {
            anchors.fill: parent
            source: "assets/cleanup_card_bg.svg"
            fillMode: Image.Stretch
        }
    }
    ContinuousShape {
        id: backgroundShape
        anchors.fill: parent
        radius: 16
        color: "white"
        visible: false
    }
    // The background, clipped to the card's rounded shape.
    OpacityMask {
        anchors.fill: parent
        source: background
        maskSource: backgroundShape
    }
    VisualEffectView {
        anchors.fill: parent
        material: VisualEffectMaterial.HudWindow
        blendingMode: VisualEffectMaterial.WithinWindow
        radius: 16
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item { width: 1; height: 60 }

        CleanupCardActionCircleGradient {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 156
            height: 156

            GradientProgressRing {
                objectName: "cleanupRing"
                anchors.centerIn: parent
                progress: card.model.ringProgress
                ringStyle: GradientProgressRingPresets.preset156
                spin: false
                spinPeriod: 1
            }
            Image {
                objectName: "cleanupRingImage"
                anchors.centerIn: parent
                width: 90
                height: 90
                sourceSize.width: 180
                sourceSize.height: 180
                fillMode: Image.PreserveAspectFit
                source: "assets/" + card.model.imageName + ".svg"
            }
        }

        Item { width: 1; height: 65 }

        CleanupCardActionStatText {
            width: parent.width
            number: card.model.statNumber
            unit: card.model.statUnit
            hasValue: card.model.hasStatValue
            description: card.model.statDescription
            descriptionColor: card.model.statColorRole
        }

        Item { width: 1; height: 28; visible: lastScan.visible }

        DSText {
            id: lastScan
            objectName: "cleanupLastScan"
            visible: card.model.lastScanLine.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.model.lastScanLine
            fontWeight: DSFontWeight.Medium
            fontSize: 12
            colorRole: DSColor.Subheader
        }
    }
}
