import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design
import Vuruvizid.Security

// "Library Diagnostics": the scanning engine's state, its three libraries,
// its folders, and the reports that can be copied for support. Every path and
// report is shown as plain text.
Item {
    id: root

    required property SecurityDiagnosticsViewModel viewModel

    Component.onCompleted: root.viewModel.loadDiagnostics()

    component Caption: DSText {
        textFormat: Text.PlainText
        fontSize: 12
        colorRole: DSColor.Text60
    }
    component StatusRow: Row {
        id: statusRow
        property string title
        property bool status
        property string detail
        spacing: 8
        DSText {
            anchors.verticalCenter: parent.verticalCenter
            text: statusRow.status ? "✔" : "✖"
            textFormat: Text.PlainText
            fontSize: 16
            color: statusRow.status ? DSColor.paintColor(DSColor.DiagnosticPass) : DSColor.paintColor(DSColor.DiagnosticFail)
        }
        Column {
            spacing: 2
            DSText { text: statusRow.title; textFormat: Text.PlainText; fontSize: 14; colorRole: DSColor.Text90 }
            Caption { text: statusRow.detail }
        }
    }
    component LibraryFileRow: Column {
        id: fileRow
        property string name
        property bool exists
        property string path
        property string size
        property bool isQuarantined
        width: parent ? parent.width : 0
        spacing: 4
        Item {
            width: fileRow.width
            height: 20
            DSText { text: fileRow.name; textFormat: Text.PlainText; fontSize: 14; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text90 }
            DSText {
                anchors.right: parent.right
                text: fileRow.exists ? "✔" : "✖"
                textFormat: Text.PlainText
                fontSize: 16
                color: fileRow.exists ? DSColor.paintColor(DSColor.DiagnosticPass) : DSColor.paintColor(DSColor.DiagnosticFail)
            }
        }
        Caption { width: fileRow.width; text: fileRow.path; wrapMode: Text.WrapAnywhere; lineLimit: 2 }
        Caption { visible: fileRow.size !== ""; text: qsTr("Size: %1").arg(fileRow.size); fontSize: 11 }
        DSText {
            visible: fileRow.isQuarantined
            text: qsTr("⚠ Quarantined by the desktop")
            textFormat: Text.PlainText
            fontSize: 12
            color: DSColor.paintColor(DSColor.DiagnosticNotice)
        }
    }
    component PathRow: Column {
        id: pathRow
        property string title
        property string path
        spacing: 2
        Caption { text: pathRow.title }
        DSText { text: pathRow.path; textFormat: Text.PlainText; fontSize: 12; fontWeight: DSFontWeight.Medium; colorRole: DSColor.Text90 }
    }
    component Group: Rectangle {
        id: group
        property string title
        default property alias content: body.data
        width: parent ? parent.width : 0
        height: body.implicitHeight + 48
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.04)
        border.color: DSColor.white10
        DSText {
            x: 14; y: 10
            text: group.title
            textFormat: Text.PlainText
            fontSize: 13
            fontWeight: DSFontWeight.Semibold
            colorRole: DSColor.Text80
        }
        Column {
            id: body
            x: 14; y: 36
            width: group.width - 28
            spacing: 8
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 40
        anchors.topMargin: 70
        contentHeight: page.implicitHeight
        clip: true
        ScrollBar.vertical: DSScrollBar {}

        Column {
            id: page
            width: parent.width - 16
            spacing: 20

            Column {
                spacing: 8
                bottomPadding: 10
                DSText { text: qsTr("Library Diagnostics"); textFormat: Text.PlainText; fontSize: 24; fontWeight: DSFontWeight.Bold; colorRole: DSColor.Text100 }
                Caption { text: qsTr("Use this to debug why libraries fail to load in package distribution") }
            }
            Group {
                objectName: "statusGroup"
                title: qsTr("Status")
                StatusRow {
                    title: qsTr("Scanner Initialized"); status: root.viewModel.isInitialized
                    detail: root.viewModel.isInitialized ? qsTr("Ready") : qsTr("Not initialized")
                }
                StatusRow {
                    title: qsTr("Quarantine Initialized"); status: root.viewModel.isQuarantineInitialized
                    detail: root.viewModel.isQuarantineInitialized ? qsTr("Ready") : qsTr("Not initialized")
                }
                StatusRow {
                    title: qsTr("All Libraries Present"); status: root.viewModel.allLibrariesExist
                    detail: root.viewModel.allLibrariesExist ? qsTr("All found") : qsTr("Missing libraries")
                }
            }
            Group {
                title: qsTr("Library Files")
                LibraryFileRow {
                    name: "libkwscan.dylib"; exists: root.viewModel.libKwScanExists; path: root.viewModel.libKwScanPath
                    size: root.viewModel.libKwScanSize; isQuarantined: root.viewModel.libKwScanQuarantined
                }
                LibraryFileRow {
                    name: "libkwquar.dylib"; exists: root.viewModel.libKwQuarExists; path: root.viewModel.libKwQuarPath
                    size: root.viewModel.libKwQuarSize; isQuarantined: root.viewModel.libKwQuarQuarantined
                }
                LibraryFileRow {
                    name: "libkwupdatesdk.dylib"; exists: root.viewModel.libKwUpdateExists; path: root.viewModel.libKwUpdatePath
                    size: root.viewModel.libKwUpdateSize; isQuarantined: root.viewModel.libKwUpdateQuarantined
                }
            }
            Group {
                title: qsTr("Paths")
                PathRow { title: qsTr("Bundle Path"); path: root.viewModel.bundlePath }
                PathRow { title: qsTr("Frameworks Path"); path: root.viewModel.frameworksPath }
                PathRow { title: qsTr("KW SDK Directory"); path: root.viewModel.kwSdkDir }
                PathRow { title: qsTr("Definitions Directory"); path: root.viewModel.definitionsDir }
                PathRow { title: qsTr("Quarantine Directory"); path: root.viewModel.quarantineDir }
            }
            Row {
                spacing: 12
                ActionButton { title: qsTr("Refresh"); style: ActionButtonStyle.Normal; onClicked: root.viewModel.loadDiagnostics() }
                ActionButton { title: qsTr("Copy All Details"); style: ActionButtonStyle.Normal; onClicked: root.viewModel.copyToClipboard() }
                ActionButton {
                    objectName: "codeSigningButton"
                    visible: root.viewModel.hasCodeSigningInfo
                    title: qsTr("Code Signing")
                    style: ActionButtonStyle.Normal
                    onClicked: root.viewModel.showCodeSigningInfo()
                }
            }
            Group {
                visible: root.viewModel.showRawData
                title: qsTr("Raw Diagnostics")
                Flickable {
                    width: parent.width
                    height: Math.min(300, raw.implicitHeight)
                    contentHeight: raw.implicitHeight
                    clip: true
                    ScrollBar.vertical: DSScrollBar {}
                    TextEdit {
                        id: raw
                        objectName: "rawDiagnostics"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.WrapAnywhere
                        text: root.viewModel.rawDiagnosticsText
                        font.family: "monospace"
                        font.pixelSize: 11
                        color: DSColor.textColor(DSColor.Text80)
                    }
                }
            }
            DSLink {
                text: root.viewModel.showRawData ? qsTr("Hide Raw Data") : qsTr("Show Raw Data")
                textFormat: Text.PlainText
                fontSize: 13
                isAction: true
                onActivated: root.viewModel.toggleRawData()
                TapHandler { onTapped: root.viewModel.toggleRawData() }
            }
        }
    }

    AlertDialog {
        objectName: "codeSigningAlert"
        isPresented: root.viewModel.showCodeSigningAlert
        title: qsTr("Code Signing Information")
        message: qsTr("Diagnostics copied to clipboard")
        primaryTitle: qsTr("OK")
        secondaryTitle: ""
        onDismissed: root.viewModel.dismissCodeSigningAlert()
    }
}
