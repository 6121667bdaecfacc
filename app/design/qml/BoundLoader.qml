import QtQuick
import QtQml.Models

// A Loader that also takes the components of a file under
// `pragma ComponentBehavior: Bound`, whose items read that file's ids. Qt
// 6.4's Loader makes its item in a context of its own, which a bound component
// refuses ("Cannot instantiate bound component outside its creation
// context"); a delegate model makes it in the context the component was
// declared in. As with a Loader, there is one item of the current component,
// made afresh when the component changes (the old one goes first, and its
// bindings with it), and none while inactive or without a component. The
// item fills the loader; a loader given no size takes the item's implicit one.
Item {
    id: root

    property Component sourceComponent: null
    property bool active: true
    readonly property Item item: made.item

    implicitWidth: item ? item.implicitWidth : 0
    implicitHeight: item ? item.implicitHeight : 0

    QtObject {
        id: made
        property Item item: null
    }

    Repeater {
        // One row whose delegate changes: the Repeater's own delegate,
        // changed, would make the new item twice.
        model: DelegateModel {
            model: 1
            delegate: root.active ? root.sourceComponent : null
        }
        onItemAdded: (index, added) => {
            added.width = Qt.binding(() => root.width)
            added.height = Qt.binding(() => root.height)
            made.item = added
        }
        onItemRemoved: (index, removed) => {
            if (made.item === removed)
                made.item = null
        }
    }
}
