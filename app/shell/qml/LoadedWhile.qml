import QtQuick

// Makes the QML file `file`, with the initial `properties`, only while `when`
// holds, and drops it afterwards: what is not on screen costs nothing at
// start-up. (A file rather than an inline component: Qt 6.4's Loader cannot
// make a component bound to its file's ids.)
Loader {
    id: root

    property bool when: false
    property url file
    property var properties: ({})

    // Made asynchronously, what is made is in the window before it is
    // whole: it takes no click or key until it is.
    enabled: status === Loader.Ready

    function follow() {
        if (root.when)
            root.setSource(root.file, root.properties)
        else
            root.source = ""
    }
    onWhenChanged: follow()
    Component.onCompleted: follow()
}
