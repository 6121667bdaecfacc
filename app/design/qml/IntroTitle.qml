import QtQuick
import Vuruvizid.Design

// The intro's title: 30 points in the mgrText1 gradient, centred over the full width.
DSText {
    property string title

    text: title
    fontSize: 30
    fontWeight: DSFontWeight.Regular
    gradient: DSColor.MgrText1
    alignment: Text.AlignHCenter
    lineSpacing: 0
}
