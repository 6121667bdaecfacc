import QtQuick
import Vuruvizid.Design

// A result card's one-line verdict in its status colour.
DSText {
    fontSize: 14
    fontWeight: DSFontWeight.Medium
    lineSpacing: 20
}
