import QtQuick
import Vuruvizid.Design

// The thumbnail of a threat's file, at the size the row gives it: the
// file's own picture filling the frame once the shared thumbnail service
// has made one, the placeholder fitted in the frame until then and
// whenever it makes none (no such file, not a picture, refused as too
// large). The path goes to that service as plain text and nowhere else.
Item {
    id: root

    property string filePath
    property real cornerRadius: 3
    readonly property bool hasImage: thumbnail.hasImage

    width: 32
    height: 32

    // The placeholder's own drawing keeps clear of the corners, so it needs
    // no clip.
    Image {
        objectName: "threatThumbnailPlaceholder"
        anchors.fill: parent
        visible: !thumbnail.hasImage
        sourceSize.width: root.width
        sourceSize.height: root.height
        fillMode: Image.PreserveAspectFit
        source: "assets/security_thumbnail_placeholder.svg"
    }
    FileThumbnail {
        id: thumbnail
        objectName: "threatThumbnail"
        anchors.fill: parent
        path: root.filePath
        cornerRadius: root.cornerRadius
    }
}
