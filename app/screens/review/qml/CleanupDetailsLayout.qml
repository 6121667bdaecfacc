import QtQuick

// The frame of every review page: the header on top, the filter chips below
// it and the list taking the rest, 40 points from the top and 60 from the
// sides.
Item {
    id: root

    property Component header: null
    property Component filterPanel: null
    property Component list: null

    Loader {
        id: headerSlot
        objectName: "reviewHeaderSlot"
        anchors.top: parent.top
        anchors.topMargin: 40 + 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 60
        anchors.rightMargin: 60
        sourceComponent: root.header
    }
    Loader {
        id: filterSlot
        objectName: "reviewFilterSlot"
        anchors.top: headerSlot.bottom
        anchors.topMargin: 12 + 25
        anchors.left: headerSlot.left
        anchors.right: headerSlot.right
        sourceComponent: root.filterPanel
    }
    Loader {
        objectName: "reviewListSlot"
        anchors.top: filterSlot.bottom
        anchors.topMargin: 10 + 12
        anchors.left: headerSlot.left
        anchors.right: headerSlot.right
        anchors.bottom: parent.bottom
        sourceComponent: root.list
    }
}
