import QtQuick
import Vuruvizid.Design
import Vuruvizid.Dashboard

// The one button under the results: "Fix All Now", "Scan Again" or "Try Again".
ActionButton {
    id: root

    required property DashboardFixPresenter presenter

    signal tapped()

    objectName: "fixFooterButton"
    title: root.presenter.footerTitle
    buttonState: root.presenter.footerEnabled ? ActionButtonState.Normal : ActionButtonState.Disabled
    style: ActionButtonStyle.Normal
    onClicked: root.tapped()
}
