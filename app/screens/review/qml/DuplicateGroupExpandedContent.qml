pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Review

// The files of an open set on a dark panel, beside a preview of the first
// one for a set of images.
Item {
    id: root

    property var files: []
    property bool isImageSet: false
    property string firstFilePath: ""
    property size previewMaxSize: Qt.size(152, 112)
    property real previewCorner: 6
    property real listCorner: 10
    property string showInFolderTitle: qsTr("Show in Folder")

    signal fileToggled(int fileIndex)
    signal revealRequested(string path)

    readonly property real listHeight: Math.min(fileList.contentHeight, 10 * 52)
    implicitHeight: Math.max(listHeight, isImageSet ? previewMaxSize.height + 20 : 0) + 20

    Rectangle {
        anchors.fill: parent
        radius: root.listCorner
        color: DSColor.shade40
    }

    Item {
        id: preview
        visible: root.isImageSet
        x: 24
        y: 20
        width: root.previewMaxSize.width
        height: root.previewMaxSize.height
        Rectangle {
            anchors.fill: parent
            radius: root.previewCorner
            color: DSColor.white10
        }
        // Made only while the preview shows: a closed set's preview would
        // still read its picture, paint it and keep it.
        BoundLoader {
            anchors.fill: parent
            anchors.margins: 6
            active: preview.visible
            sourceComponent: FileThumbnail {
                objectName: "duplicatePreview"
                path: root.firstFilePath
            }
        }
    }

    ListView {
        id: fileList
        objectName: "duplicateFileList"
        anchors.left: root.isImageSet ? preview.right : parent.left
        anchors.leftMargin: root.isImageSet ? 16 : 24
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: 10
        height: root.listHeight
        clip: true
        spacing: 10
        model: root.files
        ScrollBar.vertical: DSScrollBar {}
        delegate: CleanupDuplicatesDetailListRow {
            required property var modelData
            required property int index
            width: fileList.width
            fileName: modelData.fileName
            location: modelData.location
            accessibleName: modelData.accessibleName
            formattedSize: modelData.formattedSize
            isRecommendedToKeep: modelData.isRecommendedToKeep
            isSelected: modelData.isSelected
            fullWidth: !root.isImageSet
            showInFolderTitle: root.showInFolderTitle
            onToggled: root.fileToggled(index)
            onRevealRequested: root.revealRequested(modelData.path)
        }
    }
}
