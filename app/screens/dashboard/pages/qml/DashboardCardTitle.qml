import QtQuick
import Vuruvizid.Design

// A result card's heading.
DSText {
    fontSize: 14
    fontWeight: DSFontWeight.Semibold
    colorRole: DSColor.Text90
    targetLineHeight: 20
}
