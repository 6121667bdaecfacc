import QtQuick
import Vuruvizid.Design
import Vuruvizid.Shell
import Vuruvizid.Account

// The page area: the page of the current route (from the route → page
// table, loaded when first due and kept while the route stays within it),
// with the account header on top and the feedback button at the bottom
// right of every page.
Item {
    id: root

    required property MainWindowViewModel model
    required property AccountViewModel account
    property bool hasTray: true

    // `beside`: the asking button, in scene coordinates.
    signal openPopover(rect beside)

    focus: true
    Keys.onEscapePressed: root.model.dismissLogin()

    // A page replaced, a row made anew, an alert closed: the keyboard's focus
    // goes on from a control of the page rather than the top of the window.
    FocusKeeper {
        id: focusKeeper
        area: root
        page: pageLoader
    }
    // A route taken from outside the page (a sidebar button) hands the
    // focus on to the new page.
    Connections {
        target: root.model
        function onRouteChanged() { focusKeeper.enter() }
    }

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.fill: parent
        asynchronous: true
        // A page being made is already in the window, its layout not yet
        // done (on a loaded machine for seconds): a click there would reach
        // whatever lies under the pointer, several cards at once. It takes
        // input once it is whole.
        enabled: status === Loader.Ready

        readonly property url pageComponent: root.model.page.component
        function showPage() {
            if (source !== pageComponent)
                setSource(pageComponent, { page: root.model.page })
        }
        onPageComponentChanged: showPage()
        Component.onCompleted: showPage()
    }

    // While the login panel is open, a click outside the header closes it.
    MouseArea {
        anchors.fill: parent
        enabled: root.model.presentLoginView
        onClicked: root.model.dismissLogin()
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20

        // The account avatar with its card, beside the popover's entry.
        Row {
            objectName: "accountHeader"
            anchors.top: parent.top
            anchors.topMargin: 20
            anchors.right: parent.right
            spacing: 12

            ExpendableButton {
                id: quickView
                objectName: "quickViewButton"
                visible: !root.hasTray
                label: qsTr("Quick View")
                iconName: "menu_popover_dashboard_logo"
                forceExpand: true
                onClicked: root.openPopover(quickView.mapToItem(null, 0, 0, quickView.width, quickView.height))
            }
            AccountView {
                viewModel: root.account
                presentLoginView: root.model.presentLoginView
                onToggleRequested: root.model.toggleLoginView()
                onCancelRequested: root.model.dismissLogin()
            }
        }

        ExpendableButton {
            objectName: "feedbackButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            label: qsTr("Feedback")
            iconName: "feedback"
            hoverIconName: "feedback"
            collapsedSize: 40
            forceExpand: true
            onClicked: root.model.openFeedback()
        }
        DSText {
            objectName: "feedbackProblem"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40 + 40 + 8
            visible: root.model.feedbackProblem !== ""
            textFormat: Text.PlainText
            text: root.model.feedbackProblem
            fontSize: 11
            colorRole: DSColor.Warning
        }
    }
}
