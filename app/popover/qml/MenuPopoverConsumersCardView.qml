pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// "Top Consumers": the heaviest processes, each with its figure and Quit.
MenuPopoverDetailsCardContainer {
    id: root

    property string title: qsTr("Top Consumers")
    property MenuPopoverConsumerListModel items
    signal quit(int pid)

    cardHeight: 236

    Column {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 15
        anchors.bottomMargin: 20
        spacing: 22

        DSText { text: root.title; fontSize: 14; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Text90; lineLimit: 1 }
        ListView {
            objectName: "consumerList"
            width: parent.width
            height: 160
            clip: true
            spacing: 10
            model: root.items
            boundsBehavior: Flickable.StopAtBounds
            delegate: Item {
                id: row
                required property string name
                required property string percentText
                required property int percentColor
                required property int pid
                width: ListView.view.width
                height: 24
                DSText {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 260
                    text: row.name
                    textFormat: Text.PlainText
                    fontSize: 13
                    fontWeight: DSFontWeight.Medium
                    colorRole: DSColor.Text90
                    lineLimit: 1
                }
                DSText {
                    anchors.right: quitButton.left
                    anchors.rightMargin: 27.5
                    anchors.verticalCenter: parent.verticalCenter
                    width: 60
                    alignment: Text.AlignRight
                    text: row.percentText
                    fontSize: 13
                    fontWeight: DSFontWeight.Semibold
                    colorRole: row.percentColor
                    lineLimit: 1
                }
                MenuPopoverQuitButton {
                    id: quitButton
                    objectName: "quit-" + row.pid
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.quit(row.pid)
                }
            }
        }
    }
}
