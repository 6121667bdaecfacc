import QtQuick
import Vuruvizid.Design

// The intro's description: 15 points medium, subheader colour, 40-point lines.
DSText {
    fontSize: 15
    fontWeight: DSFontWeight.Medium
    colorRole: DSColor.Subheader
    targetLineHeight: 40
}
