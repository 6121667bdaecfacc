pragma ComponentBehavior: Bound

import QtQuick
import Vuruvizid.Design

// The text view of every screen: the type scale, a colour role or a gradient,
// line spacing from a wanted line height, and truncation that moves to the
// middle once the view is wider than a threshold. Options left undefined are absent.
Text {
    id: root

    property var fontStyle: undefined           // DSFont.Heading
    property var fontWeight: undefined          // DSFontWeight
    property var fontSize: undefined            // points
    property var colorRole: undefined           // DSColor.Text
    property real colorOpacity: 1               // applied to the role's colour, not to a gradient
    property int alignment: Text.AlignLeft
    property var lineLimit: undefined
    property var lineSpacing: undefined
    property var targetLineHeight: undefined    // with fontSize gives the line spacing
    property int truncationMode: DSFont.Tail
    property var gradient: undefined            // DSColor.Gradient; wins over the colour role
    property bool allowsTightening: false
    property var minimumScaleFactor: undefined
    property var widthCap: undefined
    property var middleIfWiderThan: undefined
    property int colorScheme: DSColor.Dark

    readonly property real resolvedLineSpacing: DSFont.spacing(targetLineHeight, fontSize, lineSpacing)
    readonly property int resolvedTruncation: DSFont.truncationFor(truncationMode, middleIfWiderThan, width)

    // A screen reader reads every text of a screen as it is drawn.
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    font: DSFont.resolve(fontSize, fontStyle, fontWeight)
    color: DSColor.textFillFor(colorRole, colorOpacity, gradient !== undefined, colorScheme)
    horizontalAlignment: alignment
    width: widthCap === undefined ? implicitWidth : widthCap
    wrapMode: lineLimit === 1 ? Text.NoWrap : Text.Wrap
    maximumLineCount: lineLimit === undefined ? 2147483647 : lineLimit
    elide: resolvedTruncation === DSFont.Head ? Text.ElideLeft
         : resolvedTruncation === DSFont.Middle ? Text.ElideMiddle : Text.ElideRight
    // Extra spacing goes between lines only, so a single line keeps its own
    // height. Whether the text wraps is known after layout; it is taken up
    // after the layout pass, since the spacing itself changes the layout.
    readonly property bool wrapsOverLines: wrapping.value
    DeferredFlag {
        id: wrapping
        source: root.lineCount > 1
    }
    lineHeightMode: resolvedLineSpacing > 0 && wrapsOverLines ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: resolvedLineSpacing > 0 && wrapsOverLines ? DSFont.fixedLineHeight(font, resolvedLineSpacing) : 1
    fontSizeMode: minimumScaleFactor === undefined ? Text.FixedSize : Text.HorizontalFit
    minimumPixelSize: minimumScaleFactor === undefined ? 1 : Math.max(1, Math.floor(font.pixelSize * minimumScaleFactor))

    layer.enabled: gradient !== undefined
    layer.smooth: true
    layer.effect: TextGradientFill {
        gradientValue: DSColor.gradientFor(root.gradient === undefined ? DSColor.MgrText1 : root.gradient)
    }
}
