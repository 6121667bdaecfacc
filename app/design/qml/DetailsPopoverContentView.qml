import QtQuick
import Vuruvizid.Design

// The body of a details popover: the screen's highlighted title above its
// message in a tinted box. The title is built again whenever the colour scheme
// changes, so its highlight follows the scheme.
Column {
    id: root

    required property DetailsPopoverVM viewModel
    property int colorScheme: DSColor.Dark

    spacing: 16

    Text {
        id: title
        // As in DSText: taken up after the layout pass.
        readonly property bool wrapsOverLines: titleWrapping.value
        DeferredFlag {
            id: titleWrapping
            source: title.lineCount > 1
        }
        width: root.width
        text: root.viewModel ? root.viewModel.title(root.colorScheme) : ""
        textFormat: Text.StyledText
        font: DSFont.font(13, DSFontWeight.Medium)
        color: DSColor.textColor(DSColor.Text100, root.colorScheme)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        lineHeightMode: wrapsOverLines ? Text.FixedHeight : Text.ProportionalHeight
        lineHeight: wrapsOverLines ? DSFont.fixedLineHeight(font, 7) : 1
    }

    ContinuousRectangle {
        width: root.width
        height: message.implicitHeight + 16
        radius: 10
        color: DSColor.currentThemeShade20()

        DSText {
            id: message
            x: 14
            y: 8
            width: parent.width - 28
            text: root.viewModel ? root.viewModel.message : ""
            fontSize: 13
            fontWeight: DSFontWeight.Medium
            colorRole: DSColor.Subheader
            targetLineHeight: 20
            colorScheme: root.colorScheme
        }
    }
}
