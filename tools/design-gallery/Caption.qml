import QtQuick
import Vuruvizid.Design

// A small grey label under a sample.
DSText {
    fontSize: 10
    colorRole: DSColor.Text50
    lineLimit: 1
}
