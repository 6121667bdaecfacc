import QtQuick

// The frame of every review page: the header on top, the filter chips below
// it and the list taking the rest down to the feedback button, 60 points from
// the sides. The header
// starts below the window's account row (which every page has at its top
// right) rather than 40 points from the top, so the remove button stays
// clear. The page makes the three parts itself (so they see its ids) and the
// layout places them.
Item {
    id: root

    property Item header: null
    property Item filterPanel: null
    property Item list: null

    function place(part: Item, slot: Item) {
        if (!part)
            return
        part.parent = slot
        part.width = Qt.binding(() => slot.width)
        if (slot === listSlot)
            part.height = Qt.binding(() => slot.height)
    }
    onHeaderChanged: place(header, headerSlot)
    onFilterPanelChanged: place(filterPanel, filterSlot)
    onListChanged: place(list, listSlot)
    Component.onCompleted: {
        place(header, headerSlot)
        place(filterPanel, filterSlot)
        place(list, listSlot)
    }

    Item {
        id: headerSlot
        objectName: "reviewHeaderSlot"
        anchors.top: parent.top
        anchors.topMargin: 76 + 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 60
        anchors.rightMargin: 60
        height: root.header ? root.header.implicitHeight : 0
    }
    Item {
        id: filterSlot
        objectName: "reviewFilterSlot"
        anchors.top: headerSlot.bottom
        anchors.topMargin: 12 + 25
        anchors.left: headerSlot.left
        anchors.right: headerSlot.right
        height: root.filterPanel ? root.filterPanel.implicitHeight : 0
    }
    Item {
        id: listSlot
        objectName: "reviewListSlot"
        anchors.top: filterSlot.bottom
        anchors.topMargin: 10 + 12
        anchors.left: headerSlot.left
        anchors.right: headerSlot.right
        anchors.bottom: parent.bottom
        // The window's "Feedback" button covers the bottom 80 points of every
        // page at the right (40 high, 40 above the bottom): the list ends
        // above it, so its last row and that row's badge stay in sight.
        anchors.bottomMargin: 80 + 12
    }
}
