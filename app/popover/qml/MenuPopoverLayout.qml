import QtQuick

// The three bands of every popover page: a header 60 high, the content and a
// footer 72 high, 20 in from each side. A detail page's header sits at the
// leading edge; the dashboard's is centred. The page makes the three items
// (so they bind to the page itself) and the layout places them.
Item {
    id: root

    property Item header
    property Item content
    property Item footer
    property bool headerAtLeadingEdge: false

    implicitWidth: 480
    implicitHeight: 60 + contentBand.height + 72

    onHeaderChanged: place()
    onContentChanged: place()
    onFooterChanged: place()
    Component.onCompleted: place()

    function place() {
        if (header) {
            const placed = header
            placed.parent = headerBand
            placed.x = Qt.binding(() => root.headerAtLeadingEdge ? 0 : (headerBand.width - placed.width) / 2)
            placed.y = Qt.binding(() => (headerBand.height - placed.height) / 2)
        }
        if (content)
            content.parent = contentBand
        if (footer) {
            footer.parent = footerBand
            footer.anchors.fill = footerBand
        }
    }

    Item {
        id: headerBand
        x: 20
        width: root.width - 40
        height: 60
    }
    Item {
        id: contentBand
        x: 20
        y: 60
        width: root.width - 40
        height: root.content ? root.content.implicitHeight : 0
    }
    Item {
        id: footerBand
        x: 20
        y: 60 + contentBand.height
        width: root.width - 40
        height: 72
    }
}
