import QtQuick

// The three bands of every popover page: a header 60 high, the content and a
// footer 72 high, 20 in from each side. A detail page's header sits at the
// leading edge; the dashboard's is centred.
Item {
    id: root

    property Component header
    property Component content
    property Component footer
    property bool headerAtLeadingEdge: false

    implicitWidth: 480
    implicitHeight: 60 + contentLoader.implicitHeight + 72

    Item {
        x: 20
        width: root.width - 40
        height: 60
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            x: root.headerAtLeadingEdge ? 0 : (parent.width - width) / 2
            sourceComponent: root.header
        }
    }
    Loader {
        id: contentLoader
        x: 20
        y: 60
        width: root.width - 40
        height: implicitHeight
        sourceComponent: root.content
    }
    Loader {
        x: 20
        y: 60 + contentLoader.height
        width: root.width - 40
        height: 72
        sourceComponent: root.footer
    }
}
