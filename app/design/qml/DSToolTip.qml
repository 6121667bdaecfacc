import QtQuick
import QtQuick.Controls.Basic
import Vuruvizid.Design

// The product's tooltip: plain text on the dark tooltip material, in place
// of the light bubble of the controls' style, which stands out of a dark
// window. Shown like any ToolTip (`visible`, `delay`, `text`).
ToolTip {
    id: root

    // Closed with its page, its delay cannot run out after the page left.
    CloseOnWindowLoss {
        popup: root
    }

    padding: 8
    leftPadding: 10
    rightPadding: 10

    contentItem: DSText {
        objectName: "toolTipText"
        text: root.text
        textFormat: Text.PlainText
        fontSize: 12
        fontWeight: DSFontWeight.Regular
        colorRole: DSColor.Text80
    }
    background: Item {
        objectName: "toolTipBackground"
        VisualEffectView {
            anchors.fill: parent
            material: VisualEffectMaterial.ToolTip
            radius: 6
        }
        ContinuousRectangle {
            anchors.fill: parent
            radius: 6
            color: "transparent"
            borderColor: VisualEffectMaterial.rim(VisualEffectMaterial.ToolTip)
        }
    }
}
