import QtQuick
import Vuruvizid.Design

// The card while nothing is known yet, and the overlay while sign-in work
// goes on: a spinning ring around the avatar.
MainLoginView {
    id: root

    Item {
        anchors.centerIn: parent
        width: 100
        height: 100

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: DSColor.currentThemeShade20()
        }
        GradientProgressRing {
            anchors.centerIn: parent
            progress: 0.5
            ringStyle: GradientProgressRingPresets.preset100
            spin: true
            spinPeriod: 2
        }
        Image {
            anchors.centerIn: parent
            width: 60
            height: 60
            sourceSize.width: 120
            sourceSize.height: 120
            fillMode: Image.PreserveAspectFit
            source: Assets.image("Loader Avatar")
        }
    }
}
