import QtQuick
import Vuruvizid.Design

// The terms sheet over the main window until the terms are accepted: three
// documents to read and check, Agree, or Decline and then Close (quits).
Item {
    id: root
    objectName: "termsGate"

    property QtObject model

    visible: model && model.isPresented
    focus: visible

    // The sheet cannot be dismissed by clicking outside or by Escape.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }
    Keys.onEscapePressed: {}
    Keys.onReturnPressed: root.model.mode === "review" ? root.model.accept() : root.model.back()
    Keys.onEnterPressed: root.model.mode === "review" ? root.model.accept() : root.model.back()

    Item {
        id: sheet
        objectName: "termsSheet"
        width: 600
        height: 420
        anchors.centerIn: parent
        clip: true

        Image {
            anchors.fill: parent
            source: "assets/terms_gate_bg.svg"
            sourceSize: Qt.size(600, 420)
            fillMode: Image.PreserveAspectCrop
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            radius: 12
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }

        Column {
            anchors.fill: parent
            anchors.topMargin: 33
            anchors.leftMargin: 40
            anchors.rightMargin: 26
            anchors.bottomMargin: 30
            spacing: 0

            DSText {
                text: qsTr("Vuruvizid account")
                fontSize: 15
                fontWeight: DSFontWeight.Semibold
                colorRole: DSColor.SubheaderDark
            }
            Item { width: 1; height: 28 }
            DSText {
                text: qsTr("Terms and Conditions")
                fontSize: 20
                fontWeight: DSFontWeight.Medium
                colorRole: DSColor.Text100
            }
            Item { width: 1; height: 23 }
            DSText {
                text: root.model ? root.model.explanation : ""
                fontSize: 14
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Text90
                targetLineHeight: 20
            }
            Item { width: 1; height: 28 }
            Column {
                visible: root.model && root.model.mode === "review"
                leftPadding: 29
                spacing: 0
                Repeater {
                    model: root.model ? root.model.items : []
                    delegate: Row {
                        required property var modelData
                        required property int index
                        height: 32
                        spacing: 12
                        DSCheckbox {
                            objectName: "termsCheckbox" + index
                            anchors.verticalCenter: parent.verticalCenter
                            isOn: modelData.checked
                            size: 14
                            onToggled: isOn => root.model.setChecked(index, isOn)
                        }
                        DSText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.title
                            fontSize: 13
                            fontWeight: DSFontWeight.Regular
                            colorRole: DSColor.Text90
                            targetLineHeight: 26
                            TapHandler { onTapped: root.model.openDocument(index) }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            // A solid underline in the text colour.
                            Rectangle {
                                x: 0
                                y: parent.baselineOffset + 2
                                width: parent.contentWidth
                                height: 1
                                color: parent.color
                            }
                        }
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 26 + 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 30
            spacing: 20

            ActionButton {
                objectName: "termsLeftButton"
                title: root.model && root.model.mode === "review" ? qsTr("Decline") : qsTr("Close")
                style: root.model && root.model.mode === "review" ? ActionButtonStyle.Cta : ActionButtonStyle.Normal
                customMinWidth: 140
                customHeight: 50
                onClicked: root.model.mode === "review" ? root.model.decline() : root.model.closeApplication()
            }
            ActionButton {
                objectName: "termsRightButton"
                title: root.model && root.model.mode === "review" ? qsTr("Agree") : qsTr("Back")
                style: ActionButtonStyle.CtaShadow
                buttonState: root.model && (root.model.mode !== "review" || root.model.canAgree)
                             ? ActionButtonState.Normal : ActionButtonState.Disabled
                customMinWidth: 140
                customHeight: 50
                onClicked: root.model.mode === "review" ? root.model.accept() : root.model.back()
            }
        }
    }
}
