pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell

// The terms sheet over the main window until the terms are accepted: three
// documents to read and check, Agree, or Decline and then Close (quits).
// What each page of the sheet shows comes from TermsGateModel. The window
// makes no page until then: behind the sheet lies the page's background
// alone, and Tab walks the sheet's own controls round and round.
Item {
    id: root
    objectName: "termsGate"

    required property TermsGateModel model
    // The background of the first page, drawn behind the sheet.
    required property string backgroundName

    focus: true

    WindowBackground {
        anchors.fill: parent
        name: root.backgroundName
    }
    // The sheet cannot be dismissed by clicking outside or by Escape.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }
    Keys.onEscapePressed: {}
    // A held key's repeats are not presses of their own.
    Keys.onReturnPressed: event => root.pressDefault(event)
    Keys.onEnterPressed: event => root.pressDefault(event)

    function pressDefault(event: KeyEvent) {
        if (!event.isAutoRepeat)
            root.model.pressRightButton()
    }

    Item {
        id: sheet
        objectName: "termsSheet"
        width: 600
        height: 420
        anchors.centerIn: parent

        // The picture fills the sheet and is clipped to its rounded border.
        Image {
            id: picture
            anchors.fill: parent
            source: "assets/terms_gate_bg.svg"
            sourceSize.width: 600
            sourceSize.height: 420
            fillMode: Image.PreserveAspectCrop
            layer.enabled: true
            layer.effect: AlphaMask {
                id: mask
                maskSource: ContinuousShape {
                    width: mask.width
                    height: mask.height
                    radius: 12
                }
            }
        }
        ContinuousRectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            borderColor: Qt.rgba(1, 1, 1, 0.1)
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
                objectName: "termsExplanation"
                text: root.model.explanation
                fontSize: 14
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Text90
                targetLineHeight: 20
            }
            Item { width: 1; height: 28 }
            Column {
                objectName: "termsDocuments"
                visible: root.model.showsDocuments
                leftPadding: 29
                spacing: 0
                Repeater {
                    model: root.model.documents
                    delegate: Row {
                        id: documentRow
                        required property string title
                        required property bool checked
                        required property int index
                        height: 32
                        spacing: 12
                        DSCheckbox {
                            objectName: "termsCheckbox" + documentRow.index
                            anchors.verticalCenter: parent.verticalCenter
                            isOn: documentRow.checked
                            accessibleName: documentRow.title
                            size: 14
                            onToggled: isOn => root.model.setChecked(documentRow.index, isOn)
                        }
                        DSText {
                            id: documentLink
                            anchors.verticalCenter: parent.verticalCenter
                            text: documentRow.title
                            fontSize: 13
                            fontWeight: DSFontWeight.Regular
                            colorRole: DSColor.Text90
                            targetLineHeight: 26
                            Accessible.role: Accessible.Link
                            Accessible.focusable: true
                            Accessible.onPressAction: root.model.openDocument(documentRow.index)
                            KeyboardPress.onActivated: root.model.openDocument(documentRow.index)
                            FocusRing { control: documentLink; cornerRadius: 3 }
                            TapHandler { onTapped: root.model.openDocument(documentRow.index) }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            // A solid underline in the text colour.
                            Rectangle {
                                x: 0
                                y: documentLink.baselineOffset + 2
                                width: documentLink.contentWidth
                                height: 1
                                color: documentLink.color
                            }
                        }
                    }
                }
            }
            DSText {
                objectName: "termsLinkProblem"
                leftPadding: 29
                visible: root.model.showsDocuments && root.model.linkProblem !== ""
                textFormat: Text.PlainText
                text: root.model.linkProblem
                fontSize: 12
                fontWeight: DSFontWeight.Regular
                colorRole: DSColor.Warning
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
                title: root.model.leftButtonTitle
                style: root.model.leftButtonStyle
                customMinWidth: 140
                customHeight: 50
                onClicked: root.model.pressLeftButton()
            }
            ActionButton {
                objectName: "termsRightButton"
                title: root.model.rightButtonTitle
                style: ActionButtonStyle.CtaShadow
                buttonState: root.model.rightButtonState
                customMinWidth: 140
                customHeight: 50
                onClicked: root.model.pressRightButton()
            }
        }
    }
}
